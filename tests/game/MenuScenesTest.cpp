// The scenes around play: the splash timeline, the main menu's buttons, toggles, exit alert and music,
// the settings reset, the credits, the back key everywhere, and the start scenes of the command line.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>

#include "Credit.h"
#include "GameApp.h"
#include "GameTestSupport.h"
#include "GameplayFixture.h"
#include "HelloWorldScene.h"
#include "LeaderboardScene.h"
#include "MenuScene.h"
#include "PlayerName.h"
#include "PluginServices.h"
#include "Settings.h"
#include "Splash.h"
#include "driver/AppDriver.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Button.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/storage/SettingsStore.h"
#include "host/CommandLine.h"
#include "host/HostMethods.h"
#include "host/plugins/DesktopPlugins.h"

namespace {

using zen::KeyCode;
using zen::Vec2;

constexpr float kFrame = 1.0f / 60.0f;

// Boots the whole app on an offscreen window and drives it frame by frame. A test that boots more
// than once calls TearDown in between, because boot replaces the app before the driver that refers
// to it.
class MenuScenesTest : public ::testing::Test {
protected:
    // Ends the driver before the app it was built on, then clears the process-wide host methods
    // and start scene. Tests call it inside loops and the framework calls it once more at the end,
    // which is harmless on empty pointers.
    void TearDown() override {
        driver_.reset();
        app_.reset();
        zen::HostBridge::instance().unregisterAll();
        GameApp::selectStartScene("default");
    }

    /// Boots the app into a start scene ("" = the normal launch) on a window of that size.
    bool boot(const std::string& scene, int width = 1024, int height = 768,
              std::map<std::string, std::string> keys = {}, bool fresh = false, bool render = false) {
        // An unknown name is recorded as a failure, but the boot goes on.
        EXPECT_TRUE(GameApp::selectStartScene(scene));
        zen::HostBridge::instance().unregisterAll();
        host::registerHostMethods();
        app_ = std::make_unique<GameApp>();
        zen::test::DriverOptions o;
        o.frameWidth = width;
        o.frameHeight = height;
        o.render = render;
        // Captured by value, so the callback does not depend on boot's parameters staying alive.
        o.beforeLaunch = [keys, fresh] {
            auto& store = zen::SettingsStore::instance();
            // With fresh set, the daily box and its coins are left in play, as on a first launch.
            if (!fresh) store.setIntegerForKey("LastYear", 9999);  // no daily box over the scenes
            // Values are stored as strings, so only string settings such as "Music" can be given
            // this way. Integer settings are written through store() after the boot.
            for (const auto& [key, value] : keys) store.setStringForKey(key, value);
        };
        driver_ = std::make_unique<zen::test::AppDriver>(*app_, o);
        // False means no drawing context, and the tests answer it with a skip.
        if (!driver_->booted()) return false;
        step();  // the first scene starts running
        return true;
    }

    zen::test::AppDriver& driver() { return *driver_; }
    zen::SettingsStore& store() { return zen::SettingsStore::instance(); }
    void step() { driver_->advance(kFrame); }
    void advanceSeconds(float seconds) {
        // The half frame absorbs rounding in the summed time: 0.25 s gives exactly 15 steps, where
        // a plain comparison could add a sixteenth.
        for (float t = 0; t + kFrame / 2 < seconds; t += kFrame) step();
    }

    /// The running scene's layer of type T, or null.
    template <class T>
    static T* layer() {
        return zen::test::runningLayer<T>();
    }
    /// Presses a button and lets the scene change (if any) take place.
    bool press(const std::string& name) {
        // Reports only that the button was found, not that it did anything. The exit alert test
        // depends on this: blocked buttons still return true.
        const bool found = driver().pressButton(name);
        step();
        return found;
    }
    void backKey() {
        driver().pressKey(KeyCode::Back);
        step();
    }
    // An empty file counts every call of that operation; otherwise only calls with exactly that
    // file are counted.
    int count(const std::string& op, const std::string& file = "") const {
        int n = 0;
        for (const zen::AudioCall& c : driver_->audioCalls(op)) n += file.empty() || c.file == file;
        return n;
    }
    // preview.mp3 is the sound of a button click.
    int clicks() const { return count("playEffect", "preview.mp3"); }
    // Gives an empty string when the button is absent, is not a picture item or does not show a
    // sprite, so comparing with a real frame name then fails without a crash.
    std::string normalFrame(const std::string& button) {
        auto* item = driver().find<zen::MenuItemImage>(button);
        auto* sprite = item ? dynamic_cast<zen::Sprite*>(item->getNormalImage()) : nullptr;
        return sprite ? sprite->getFrameName() : "";
    }

private:
    // Members are destroyed in reverse order, so the driver below goes before the app.
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<zen::test::AppDriver> driver_;
};

// --- splash ---------------------------------------------------------------------------------

class SplashTimeline : public MenuScenesTest, public ::testing::WithParamInterface<bool> {};

// Walks one splash through its timeline and looks just before and just after each change. The boot
// has already run one frame, so every time is about a sixtieth of a second later than the sums
// suggest.
TEST_P(SplashTimeline, JingleWhenMusicIsOnTitleAtThreePointSixMenuAtSevenPointSix) {
    const bool music = GetParam();
    if (!boot("", 1024, 768, {{"Music", music ? "Music_On" : "Music_Off"}})) GTEST_SKIP() << "no offscreen GL context";
    Splash* splash = layer<Splash>();
    ASSERT_NE(splash, nullptr);
    EXPECT_FLOAT_EQ(zen::AudioEngine::instance().getEffectsVolume(), 0.3f);
    ASSERT_NE(splash->logo, nullptr);
    EXPECT_NE(driver().findNode("caption"), nullptr);

    // Brackets the start of the jingle: silent at 0.25 s, played by 0.35 s, and with music off not
    // played at either time.
    advanceSeconds(0.25f);
    EXPECT_EQ(count("playEffect", "QuillmothCompletion.mp3"), 0);
    advanceSeconds(0.1f);
    EXPECT_EQ(count("playEffect", "QuillmothCompletion.mp3"), music ? 1 : 0);

    // The cache hands out the same texture for the same file, so comparing pointers tells which
    // picture the background shows.
    zen::Texture2D* title = zen::TextureCache::instance().addImage("Zorvane_Medium.png");
    ASSERT_NE(title, nullptr);
    // 0.25 + 0.1 + 3.15 = 3.5 s, just short of the change to the title.
    advanceSeconds(3.15f);  // 3.5 s
    EXPECT_NE(splash->background->getTexture(), title);
    EXPECT_NE(driver().findNode("caption"), nullptr);
    advanceSeconds(0.2f);  // 3.7 s
    EXPECT_EQ(splash->background->getTexture(), title);
    EXPECT_EQ(driver().findNode("caption"), nullptr);
    EXPECT_TRUE(splash->background->getChildren().empty());

    // 3.7 + 3.8 = 7.5 s, so the splash must still be the very same layer; 0.2 s later the menu has
    // replaced it.
    advanceSeconds(3.8f);  // 7.5 s
    EXPECT_EQ(layer<Splash>(), splash);
    advanceSeconds(0.2f);
    EXPECT_NE(layer<MenuScene>(), nullptr);
    EXPECT_EQ(layer<Splash>(), nullptr);
    // Counted again at the end to show that the jingle did not repeat later in the timeline.
    EXPECT_EQ(count("playEffect", "QuillmothCompletion.mp3"), music ? 1 : 0);
}

// Runs the timeline with music off and with music on.
INSTANTIATE_TEST_SUITE_P(Menus, SplashTimeline, ::testing::Bool(),
                         [](const auto& tested) { return tested.param ? "MusicOn" : "MusicOff"; });

TEST_F(MenuScenesTest, SplashTitleIsTheWidePictureOnlyOnFramesWiderThanFourByThreeAndCoversTheScreen) {
    struct Case {
        int width, height;
        const char* picture;
    };
    // The ratios are 1.33, 1.78, 2.39, 1.6 and 0.75. Exactly four by three still takes the normal
    // picture, as does the upright window; the other three take the wide one.
    const Case cases[] = {{1024, 768, "Zorvane_Medium.png"},
                          {1280, 720, "Zorvane_Wide_Medium.png"},
                          {1720, 720, "Zorvane_Wide_High.png"} /* the bucket follows the width */,
                          {1280, 800, "Zorvane_Wide_Medium.png"},
                          {768, 1024, "Zorvane_Small.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        if (!boot("", c.width, c.height)) GTEST_SKIP() << "no offscreen GL context";
        Splash* splash = layer<Splash>();
        ASSERT_NE(splash, nullptr);
        // Called directly, so that the five windows need not each wait 3.6 s for the title.
        splash->changeSprite();
        EXPECT_EQ(splash->background->getTexture(), zen::TextureCache::instance().addImage(c.picture));
        // The shown part lies inside the picture, and the picture covers the whole visible area.
        const zen::SpriteFrame* frame = splash->background->getSpriteFrame();
        // The sprite shows a part of the texture, so the checks need the frame's rectangle as well
        // as the full picture size.
        ASSERT_NE(frame, nullptr);
        const zen::Size picture = frame->getTexture()->getContentSize();
        const zen::Rect shown = frame->getRect();
        // Half a unit of slack here and below allows for rounding in the scaling.
        EXPECT_LE(shown.origin.y + shown.size.height, picture.height + 0.5f);
        EXPECT_LE(shown.origin.x + shown.size.width, picture.width + 0.5f);
        const zen::Rect box = splash->background->getBoundingBox();
        const zen::Size visible = zen::Director::getInstance()->getVisibleSize();
        const Vec2 origin = zen::Director::getInstance()->getVisibleOrigin();
        // The left and bottom edges may lie outside the visible area but not inside it, and
        // likewise the right and top edges, so no bare strip can appear.
        EXPECT_LE(box.origin.x, origin.x + 0.5f);
        EXPECT_LE(box.origin.y, origin.y + 0.5f);
        EXPECT_GE(box.origin.x + box.size.width, origin.x + visible.width - 0.5f);
        EXPECT_GE(box.origin.y + box.size.height, origin.y + visible.height - 0.5f);
        // The checks above would also accept a picture hanging below the screen; this one pins the
        // bottom edge, so any surplus height is at the top.
        EXPECT_NEAR(box.origin.y, origin.y, 0.5f);  // its bottom edge on the bottom of the screen
        // The next window size needs a new app, and this one must be gone first.
        TearDown();
    }
}

TEST_F(MenuScenesTest, ATapOrAnyKeyOnTheSplashGoesStraightToTheMenuOnce) {
    for (const bool useKey : {false, true}) {
        SCOPED_TRACE(useKey ? "key" : "tap");
        if (!boot("")) GTEST_SKIP() << "no offscreen GL context";
        // One second in, well before the splash would leave by itself, so the change of scene is
        // due to the input.
        advanceSeconds(1);
        ASSERT_NE(layer<Splash>(), nullptr);
        if (useKey)
            driver().pressKey(KeyCode::Space);
        else
            driver().tap(Vec2(1024, 300));
        step();
        MenuScene* menu = layer<MenuScene>();
        ASSERT_NE(menu, nullptr);
        // 1 + 7 = 8 s is past the 7.6 s at which the splash opens the menu. A timer still alive
        // would put a second menu in place of this one, and the pointer below would differ.
        advanceSeconds(7);  // the splash's own timeline went with it
        EXPECT_EQ(layer<MenuScene>(), menu);
        TearDown();
    }
}

// --- main menu --------------------------------------------------------------------------------

TEST_F(MenuScenesTest, MenuButtonsLeadToTheirScenesWithAClick) {
    // One row for each button that leaves the menu; Invite has its own test because it stays.
    struct Case {
        const char* button;
        const char* equipmentType;  // stored before the equipment scene, else null
        std::function<bool()> arrived;
        int clicks = 1;  // the shop's first page clicks too, as every page change does
    };
    // For the equipment and shop buttons it is enough that the menu is gone; the equipment rows
    // also check the stored type.
    const Case cases[] = {
        {"Play.PNG", nullptr, [] { return layer<HelloWorld>() != nullptr; }},
        {"Settings.PNG", nullptr, [] { return layer<Settings>() != nullptr; }},
        {"Ball.PNG", "ball", [] { return layer<MenuScene>() == nullptr; }},
        {"Board.PNG", "board", [] { return layer<MenuScene>() == nullptr; }},
        {"Powerups.PNG", nullptr, [] { return layer<MenuScene>() == nullptr; }, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        if (!boot("menu")) GTEST_SKIP() << "no offscreen GL context";
        // Held as the listener base types, because with several bases the address of a base can
        // differ from the object's own. After the press these pointers are only compared, never
        // followed, since the menu may be destroyed.
        FacebookListener* menu = layer<MenuScene>();
        VungleListener* menuAds = layer<MenuScene>();
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(PluginServices::facebook().getListener(), menu);
        // Forgets the calls made while the menu opened, such as the start of its music, so the
        // counts belong to this press.
        driver().clearRecords();
        ASSERT_TRUE(press(c.button));
        EXPECT_TRUE(c.arrived());
        EXPECT_EQ(clicks(), c.clicks);
        if (c.equipmentType) {
            EXPECT_EQ(store().getStringForKey("equipmentType"), c.equipmentType);
        }
        EXPECT_NE(PluginServices::facebook().getListener(), menu);
        EXPECT_NE(PluginServices::vungle().getListener(), menuAds);  // no service calls a destroyed menu
        // Of these buttons, Play is the one checked for stopping the menu music, and it must do so
        // exactly once.
        if (std::string(c.button) == "Play.PNG") {
            EXPECT_EQ(count("stopMusic"), 1);
        }
        TearDown();
    }
}

// The rating prompt is logged while the menu opens, so it has to be checked before the records are
// cleared for the invite.
TEST_F(MenuScenesTest, InviteOpensTheInviteDialogAndRatingPromptIsAskedFor) {
    if (!boot("menu")) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_TRUE(driver().logged("rating prompt: show (force 0)"));
    EXPECT_NE(PluginServices::rating().getListener(), nullptr);
    driver().clearRecords();
    ASSERT_TRUE(press("Invite.PNG"));
    EXPECT_TRUE(driver().logged(std::string("##FB invite friends: ") + MenuScene::kAppLink));
    EXPECT_EQ(clicks(), 1);
    // Inviting does not leave the menu.
    EXPECT_NE(layer<MenuScene>(), nullptr);

    // On a desktop, which cannot invite, the player is told so.
    host::installPlugins(false);
    // Boxes are collected across calls, so earlier ones are dropped before the press.
    zen::clearMessageBoxes();
    ASSERT_TRUE(press("Invite.PNG"));
    // The answer reaches the game through the main-thread queue, so that is emptied by hand before
    // the boxes are read.
    zen::MainThreadQueue::instance().drain();
    step();
    // One matching box among several is enough.
    bool answered = false;
    for (const auto& box : zen::getMessageBoxes())
        answered |= box.title == "Invite" && box.text == "The Facebook app is not installed on this computer.";
    EXPECT_TRUE(answered);
}

// Each row launches with one stored setting and presses its toggle once. The press must rename the
// button, swap its picture, store the new name and start or stop the music as the row says.
TEST_F(MenuScenesTest, SoundTogglesReadTheirOwnNamesStoreTheKeyAndFollowTheSoundRules) {
    struct Case {
        const char* key;
        const char* stored;  // before the launch
        const char* name;    // the button's name then
        const char* flipped;
        const char* normalAfter;  // the normal picture after one press
        bool clickOnPress;        // decided by "Music" before the press
        int musicStarts, musicStops;
    };
    // Turning music off still clicks and stops the loop once. Turning it on is silent, because
    // music was off before the press, and starts the loop once. The ball sound toggles click both
    // ways and leave the music alone.
    const Case cases[] = {
        {"Music", "Music_On", "Music_On", "Music_Off", "Music_Pressed.PNG", true, 0, 1},
        {"Music", "Music_Off", "Music_Off", "Music_On", "Music.PNG", false, 1, 0},
        {"Ball_Sound", "Ball_Sound_On", "Ball_Sound_On", "Ball_Sound_Off", "Ball_Sound_Pressed.PNG", true, 0, 0},
        {"Ball_Sound", "Ball_Sound_Off", "Ball_Sound_Off", "Ball_Sound_On", "Ball_Sound.PNG", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        if (!boot("menu", 1024, 768, {{c.key, c.stored}})) GTEST_SKIP() << "no offscreen GL context";
        ASSERT_NE(driver().findNode(c.name), nullptr);
        // The button's name, not the stored key, decides what a press does ("Music" also decides the click).
        if (std::string(c.key) != "Music") store().setStringForKey(c.key, "something else");
        // Drops the music start of the launch, which would otherwise be counted in the first row.
        driver().clearRecords();
        ASSERT_TRUE(press(c.name));
        // The toggle keeps one button and changes its name, so the old name must be gone as well
        // as the new one present.
        EXPECT_EQ(driver().findNode(c.name), nullptr);
        EXPECT_NE(driver().findNode(c.flipped), nullptr);
        EXPECT_EQ(normalFrame(c.flipped), c.normalAfter);
        EXPECT_EQ(store().getStringForKey(c.key), c.flipped);
        // The Ball_Sound rows store nothing under "Music", and an unset key counts as on.
        const bool musicWasOn = std::string(c.key) == "Music" ? std::string(c.stored) == "Music_On" : true;
        EXPECT_EQ(clicks(), c.clickOnPress && musicWasOn ? 1 : 0);
        EXPECT_EQ(count("playMusic", "BackgroundLoop.mp3"), c.musicStarts);
        EXPECT_EQ(count("stopMusic"), c.musicStops);
        TearDown();
    }
}

// Goes through an invite, a toggle and a trip to the settings and back, so that returning to the
// menu is covered too: it must not start the loop either.
TEST_F(MenuScenesTest, WithMusicOffNothingSoundsAndTheMusicButtonShowsItsPressedPicture) {
    if (!boot("menu", 1024, 768, {{"Music", "Music_Off"}})) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_EQ(count("playMusic"), 0);
    EXPECT_EQ(normalFrame("Music_Off"), "Music_Pressed.PNG");
    ASSERT_TRUE(press("Invite.PNG"));
    ASSERT_TRUE(press("Ball_Sound_On"));
    ASSERT_TRUE(press("Settings.PNG"));
    ASSERT_TRUE(press("Back.PNG"));
    EXPECT_EQ(count("playEffect"), 0);
    EXPECT_EQ(count("playMusic"), 0);
}

// The loop starts once and plays on through the settings page, which lowers it to 0.25; coming
// back restores the volume without a second start.
TEST_F(MenuScenesTest, MusicAlreadyPlayingIsNotRestartedAndVolumesComeBackToFull) {
    if (!boot("menu")) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_EQ(count("playMusic", "BackgroundLoop.mp3"), 1);
    ASSERT_TRUE(press("Settings.PNG"));
    EXPECT_FLOAT_EQ(zen::AudioEngine::instance().getBackgroundMusicVolume(), 0.25f);
    ASSERT_TRUE(press("Back.PNG"));
    ASSERT_NE(layer<MenuScene>(), nullptr);
    EXPECT_EQ(count("playMusic", "BackgroundLoop.mp3"), 1);
    EXPECT_FLOAT_EQ(zen::AudioEngine::instance().getBackgroundMusicVolume(), 1.0f);
    EXPECT_FLOAT_EQ(zen::AudioEngine::instance().getEffectsVolume(), 1.0f);
}

// The menu's buttons are still found and pressed under an open alert, so the test looks at what
// they leave undone: no scene change, no click, no invite and no stored equipment type.
TEST_F(MenuScenesTest, ExitAlertBlocksTheMenuButTogglesStillClickAndEachNoClosesOne) {
    if (!boot("menu")) GTEST_SKIP() << "no offscreen GL context";
    MenuScene* menu = layer<MenuScene>();
    ASSERT_NE(menu, nullptr);
    driver().pressKey(KeyCode::Left);  // other keys do nothing
    step();
    EXPECT_FALSE(menu->alertOpen());
    backKey();
    ASSERT_TRUE(menu->alertOpen());
    // Guards the alert's place in the drawing order above the menu.
    EXPECT_EQ(menu->getChildByName("alert")->getLocalZOrder(), 2);

    // The steps above are not part of the count that must stay at zero.
    driver().clearRecords();
    for (const char* button : {"Play.PNG", "Settings.PNG", "Ball.PNG", "Board.PNG", "Powerups.PNG", "Invite.PNG"}) {
        ASSERT_TRUE(press(button)) << button;
        EXPECT_EQ(layer<MenuScene>(), menu) << button;
    }
    EXPECT_EQ(clicks(), 0);
    EXPECT_FALSE(driver().logged("##FB invite friends"));
    EXPECT_FALSE(store().hasKey("equipmentType"));
    // The two toggles click, one each, but keep their names and stored values while the alert is
    // open.
    ASSERT_TRUE(press("Music_On"));
    ASSERT_TRUE(press("Ball_Sound_On"));
    EXPECT_EQ(clicks(), 2);
    EXPECT_NE(driver().findNode("Music_On"), nullptr);
    EXPECT_EQ(store().getStringForKey("Music"), "Music_On");
    EXPECT_EQ(store().getStringForKey("Ball_Sound"), "Ball_Sound_On");

    // A second back adds a second alert; each "No" takes one away.
    backKey();
    EXPECT_EQ(driver().findNodes("alert").size(), 2u);
    // One "no" takes away one alert only, so the menu stays blocked until the second.
    ASSERT_TRUE(press("no"));
    EXPECT_EQ(driver().findNodes("alert").size(), 1u);
    ASSERT_TRUE(press("no"));
    EXPECT_FALSE(menu->alertOpen());
    // Proves that the buttons work again after the last alert has gone.
    ASSERT_TRUE(press("Settings.PNG"));
    EXPECT_NE(layer<Settings>(), nullptr);
}

// The quit goes from the game to the host as a call named "exitGame", and the host's handler is
// what sets the quit request on the Director.
TEST_F(MenuScenesTest, YesOnTheExitAlertAsksTheHostToQuitAndTheDesktopHostEndsTheLoop) {
    if (!boot("menu")) GTEST_SKIP() << "no offscreen GL context";
    backKey();
    driver().clearRecords();
    // No frame is run after the press, so the call and the quit request have to happen within it.
    ASSERT_TRUE(driver().pressButton("yes"));
    EXPECT_EQ(clicks(), 1);
    // Exactly one call since the records were cleared, so a doubled request would fail as well.
    ASSERT_EQ(driver().hostCalls().size(), 1u);
    EXPECT_EQ(driver().hostCalls()[0].method, "exitGame");
    EXPECT_TRUE(driver().hostCalls()[0].handled);
    EXPECT_TRUE(zen::Director::getInstance()->isQuitRequested());
}

// The leaderboard name: typed on the settings page's own keyboard, kept under "PlayerName" in a
// safe form, shown on the page; the back key closes the keyboard without a change.
TEST_F(MenuScenesTest, ThePlayerNameIsTypedOnTheSettingsPageAndStoredSafely) {
    if (!boot("settings")) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(layer<Settings>(), nullptr);
    ASSERT_TRUE(press("Name"));
    ASSERT_NE(driver().findNode("nameKeyboard"), nullptr);
    // Spells "ADA 77" and deletes the last character, which leaves "ADA 7".
    for (const char* key : {"key_A", "key_D", "key_A", "key_space", "key_7", "key_7", "key_delete"})
        ASSERT_TRUE(press(key)) << key;
    ASSERT_TRUE(press("key_done"));
    step();
    EXPECT_EQ(driver().findNode("nameKeyboard"), nullptr);
    EXPECT_EQ(store().getStringForKey("PlayerName"), "ADA 7");
    auto* shown = dynamic_cast<zen::Label*>(driver().findNode("playerName"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), "Player: ADA 7");

    ASSERT_TRUE(press("Name"));
    // The B is typed but not confirmed; the back key must throw it away and close only the
    // keyboard, not the page.
    ASSERT_TRUE(press("key_B"));
    backKey();
    EXPECT_EQ(driver().findNode("nameKeyboard"), nullptr);
    EXPECT_EQ(store().getStringForKey("PlayerName"), "ADA 7");
    EXPECT_NE(layer<Settings>(), nullptr);
}

// A physical keyboard types into the same field (real SDL key and text events through the offscreen
// window): only the name's characters are kept, up to its length; Backspace deletes and Enter is
// done, and while it types no key presses a button behind it. Afterwards Backspace is back again.
TEST_F(MenuScenesTest, ThePlayerNameIsTypedOnAPhysicalKeyboard) {
    if (!boot("settings")) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_TRUE(press("Name"));
    ASSERT_NE(driver().findNode("nameKeyboard"), nullptr);
    // An SDL event is a union, so either the text or the key part is filled, according to the
    // type. The rest is zero, and SDL_PushEvent copies the event, so a local variable is enough.
    auto push = [](Uint32 type, SDL_Keycode key, const char* text) {
        SDL_Event e{};
        e.type = type;
        // The event's text buffer has a fixed size; SDL_strlcpy cuts longer text and keeps the
        // terminating zero.
        if (type == SDL_TEXTINPUT)
            SDL_strlcpy(e.text.text, text, sizeof e.text.text);
        else
            e.key.keysym.sym = key;
        SDL_PushEvent(&e);
    };
    // Follows the order of a real keystroke: key down, the text it produces, key up. Keys such as
    // Return and Backspace give no text, so null is passed and no text event is sent.
    auto type = [&](SDL_Keycode key, const char* text) {
        push(SDL_KEYDOWN, key, nullptr);
        if (text) push(SDL_TEXTINPUT, key, text);
        push(SDL_KEYUP, key, nullptr);
        step();
    };
    type(SDLK_a, "ada ");
    // The allowed characters follow "ada " until 16 are reached: "ada lvbelace_the". The letter
    // inside the brackets stays, and the rest of the text no longer fits.
    type(SDLK_l, "l\xC3\xB6v<b>elace_the-1st!");  // ö and the markup's brackets are not name characters
    // Takes off the final "e", which leaves 15 characters. The space typed next makes 16 again,
    // but it is trimmed at the end when the name is stored, hence "ada lvbelace_th".
    type(SDLK_BACKSPACE, nullptr);
    type(SDLK_SPACE, " ");
    EXPECT_NE(layer<Settings>(), nullptr);  // nothing behind the keyboard was pressed
    type(SDLK_RETURN, nullptr);
    step();
    EXPECT_EQ(driver().findNode("nameKeyboard"), nullptr);
    EXPECT_EQ(store().getStringForKey("PlayerName"), "ada lvbelace_th");
    // While the field was open this key deleted a character; with the field closed it leaves the
    // page.
    type(SDLK_BACKSPACE, nullptr);
    EXPECT_EQ(layer<Settings>(), nullptr);  // back to the menu
}

// The music and sound levels: steps of 10% kept as percent and applied to the audio engine at once;
// never past 0 or 100.
TEST_F(MenuScenesTest, TheSettingsPageSetsTheMusicAndSoundLevels) {
    if (!boot("settings")) GTEST_SKIP() << "no offscreen GL context";
    auto& audio = zen::AudioEngine::instance();
    // A store without a saved level means full volume.
    EXPECT_FLOAT_EQ(audio.getPlayerMusicLevel(), 1.0f);
    ASSERT_TRUE(press("musicDown"));
    ASSERT_TRUE(press("musicDown"));
    // 100 - 2 * 10 = 80, and the engine takes the same value as a fraction, 0.8.
    EXPECT_EQ(store().getIntegerForKey("MusicVolume"), 80);
    EXPECT_FLOAT_EQ(audio.getPlayerMusicLevel(), 0.8f);
    auto* shown = dynamic_cast<zen::Label*>(driver().findNode("musicLevel"));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->getString(), "80%");
    // Ten presses reach 0 and the last two must leave it there.
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(press("soundDown"));
    EXPECT_EQ(store().getIntegerForKey("SoundVolume"), 0);
    EXPECT_FLOAT_EQ(audio.getPlayerEffectsLevel(), 0.0f);
    // One step up from 0 gives 0.1 at once; had the two extra presses been counted below zero, it
    // would still be silent.
    ASSERT_TRUE(press("soundUp"));
    EXPECT_FLOAT_EQ(audio.getPlayerEffectsLevel(), 0.1f);
}

TEST(PlayerNameTest, KeepsASafeLengthAndCharacterSet) {
    // Covers an ordinary name, outer and repeated spaces, punctuation, path and markup characters,
    // letters outside ASCII, too many characters and an empty name.
    const std::pair<std::string, std::string> cases[] = {
        {"Ada", "Ada"},
        {"  two  spaces  ", "two spaces"},
        {"Robert'); DROP TABLE--", "Robert DROP TABL"},
        {"a/../../b\\n<script>", "abnscript"},
        {"\xc3\xa9t\xc3\xa9", "t"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOP"},
        {"", ""},
    };
    // The third case shows the order of work: quote, bracket and semicolon are dropped first, and
    // only then is the rest cut to 16 characters, "Robert DROP TABL".
    for (const auto& [raw, safe] : cases) EXPECT_EQ(PlayerName::sanitize(raw), safe) << raw;
}

// Checks the two ways home out of a running game, using the gameplay fixture, which starts
// directly in play.
class MenuHomeTest : public gameplay::GameplayFixture {
protected:
    // Looks for a MenuScene among the children of the running scene; with no running scene the
    // list is empty and the answer is false.
    static bool onMainMenu() {
        zen::Scene* scene = zen::Director::getInstance()->getRunningScene();
        for (zen::Node* child : scene ? scene->getChildren() : std::vector<zen::RefPtr<zen::Node>>{})
            if (dynamic_cast<MenuScene*>(child)) return true;
        return false;
    }
    HelloWorld* startDrawnGame() {
        gameplay::GameOptions o;
        o.render = true;  // the pause and revival backdrops are blurred snapshots
        return startGame(o);
    }
};

TEST_F(MenuHomeTest, PauseHomeYesLeadsToTheMainMenu) {
    HelloWorld* g = startDrawnGame();
    // Checked before the pointer, so a machine without a drawing context skips instead of failing
    // on a null game.
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->pauseGame();
    // The pause menu does not appear at once, so up to 120 frames, or 2 s, are allowed; the
    // presses after it fail if it never comes.
    for (int i = 0; i < 120 && !driver().findNode("pauseMenu"); ++i) step();
    // Home only asks; the confirmation is there within the same frame, so "yes" can be pressed
    // without a step between.
    ASSERT_TRUE(driver().pressButton("home"));
    ASSERT_TRUE(driver().pressButton("yes"));
    step();
    EXPECT_TRUE(onMainMenu());
}

TEST_F(MenuHomeTest, GameOverHomeLeadsToTheMainMenu) {
    HelloWorld* g = startDrawnGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    // With one life left, losing it ends the game and brings up the revival offer.
    g->lives = 1;
    g->decreaseLife();
    for (int i = 0; i < 120 && !driver().findNode("revive"); ++i) step();
    // Lets the revival offer run out unanswered, so that the game-over page takes its place.
    advanceSeconds(5.1f);
    zen::Node* home = nullptr;
    // More than one node may carry the name "home", so the right one is picked by its parent.
    for (zen::Node* n : driver().findNodes("home"))
        if (n->getParent() && n->getParent()->getName() == "gameOverMenu") home = n;
    ASSERT_NE(home, nullptr);
    // A tap at the node's own position, since pressing by name could hit another "home".
    driver().tap(zen::test::AppDriver::worldCentre(*home));
    step();
    EXPECT_TRUE(onMainMenu());
}

// Plays a first launch in one go: no stored day, so the daily coins are granted, and drawing is on
// because the pause menu is used later.
TEST_F(MenuScenesTest, AFreshLaunchGoesThroughTheSplashToTheMenuIntoATutorialGameAndBackToTheMenu) {
    if (!boot("", 1280, 720, {}, true, true)) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(layer<Splash>(), nullptr);
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 105000);  // first-launch coins and the day's
    EXPECT_EQ(store().getIntegerForKey("FirstGame"), 0);
    // Just past the 7.6 s of the splash, without any input.
    advanceSeconds(7.7f);
    ASSERT_NE(layer<MenuScene>(), nullptr);
    EXPECT_EQ(count("playMusic", "BackgroundLoop.mp3"), 1);

    ASSERT_TRUE(press("Play.PNG"));
    HelloWorld* g = layer<HelloWorld>();
    ASSERT_NE(g, nullptr);
    // Waits up to 600 frames, or 10 s, for the world to exist and the input to be unlocked; before
    // that the game cannot be paused like one in play.
    for (int i = 0; i < 600 && !(g->world && !g->inputLocked); ++i) step();
    ASSERT_NE(g->world, nullptr);
    EXPECT_TRUE(g->tutorialActive);

    // A tutorial game loses no lives: leave it through the pause menu.
    g->pauseGame();
    for (int i = 0; i < 120 && !driver().findNode("pauseMenu"); ++i) step();
    ASSERT_TRUE(press("home"));
    ASSERT_TRUE(press("yes"));
    ASSERT_NE(layer<MenuScene>(), nullptr);
    // Unchanged, so neither the unfinished game nor the second visit to the menu added or took any
    // coins.
    EXPECT_EQ(store().getIntegerForKey("TotalEarnedCoins"), 105000);  // first-launch coins and the day's
    EXPECT_EQ(count("playMusic", "BackgroundLoop.mp3"), 2);           // the game stopped it; the menu starts it again
}

// --- settings and credits -------------------------------------------------------------------------

TEST_F(MenuScenesTest, ResetAsksFirstThenChangesOnlyTheTutorialFlagAndTheBestScore) {
    if (!boot("settings", 1024, 768)) GTEST_SKIP() << "no offscreen GL context";
    store().setFloatForKey("PreviousBest", 4321.6f);
    store().setIntegerForKey("FirstGame", 1);
    store().setIntegerForKey("TotalEarnedCoins", 777);
    store().setIntegerForKey("Board_3", 1);
    store().setIntegerForKey("SelectedBoard", 3);
    // The page was opened before the values above were written, so it is built anew to read them.
    zen::Director::getInstance()->replaceScene(Settings::createScene());
    step();
    Settings* settings = layer<Settings>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(settings->bestScoreLabel, nullptr);
    // The best score is shown rounded to the nearest whole number, 4321.6 as 4322, and not cut
    // off.
    EXPECT_EQ(settings->bestScoreLabel->getString(), "4322");
    // Joins the text, integer and real form of every entry into one string, so a value that
    // changes its kind is noticed as well as one that changes its amount.
    auto snapshot = [this] {
        std::map<std::string, std::string> keys;
        for (const auto& e : store().allEntries())
            keys[e.key] = e.text + "|" + std::to_string(e.integer) + "|" + std::to_string(e.real);
        return keys;
    };
    const auto before = snapshot();

    // "No" changes nothing and lets the buttons work again.
    driver().clearRecords();
    ASSERT_TRUE(press("Reset"));
    EXPECT_EQ(clicks(), 1);
    ASSERT_NE(driver().findNode("alert"), nullptr);
    // The settings buttons are switched off for as long as the alert is open, and "no" has to
    // switch every one of them on again.
    for (zen::Button* b : settings->settingsButtons) EXPECT_FALSE(b->isTouchEnabled());
    ASSERT_TRUE(press("no"));
    EXPECT_EQ(driver().findNode("alert"), nullptr);
    for (zen::Button* b : settings->settingsButtons) EXPECT_TRUE(b->isTouchEnabled());
    EXPECT_EQ(snapshot(), before);

    // "Yes", twice over.
    for (int round = 0; round < 2; ++round) {
        // The second round needs "yes" to have re-enabled Reset, and shows that resetting an
        // already reset store does no harm.
        ASSERT_TRUE(press("Reset"));
        ASSERT_TRUE(press("yes"));
        EXPECT_EQ(driver().findNode("alert"), nullptr);
        EXPECT_EQ(settings->bestScoreLabel->getString(), "0");
        EXPECT_EQ(store().getIntegerForKey("FirstGame"), 0);
        EXPECT_FLOAT_EQ(store().getFloatForKey("PreviousBest"), 0.0f);
        auto after = snapshot();
        // The two keys a reset may change are taken out on both sides, and all the rest must match
        // the snapshot from before.
        std::map<std::string, std::string> expected = before;
        expected.erase("FirstGame");
        expected.erase("PreviousBest");
        after.erase("FirstGame");
        after.erase("PreviousBest");
        EXPECT_EQ(after, expected);
    }
}

// Follows one finger through down, a small move, a move away and a release outside, and checks
// after each stage that nothing has been set off.
TEST_F(MenuScenesTest, OnlyATouchThatEndsOnASettingsButtonActs) {
    if (!boot("settings")) GTEST_SKIP() << "no offscreen GL context";
    Settings* settings = layer<Settings>();
    ASSERT_NE(settings, nullptr);
    zen::Node* reset = driver().findNode("Reset");
    ASSERT_NE(reset, nullptr);
    const Vec2 on = zen::test::AppDriver::worldCentre(*reset);
    driver().clearRecords();

    driver().touchDown(5, on);
    step();
    // A shift of 5 units each way keeps the finger on the button.
    driver().touchMove(5, on + Vec2(5, 5));
    step();
    EXPECT_EQ(clicks(), 0);  // began and moved do nothing
    driver().touchMove(5, Vec2(100, 100));
    driver().touchUp(5, Vec2(100, 100));  // let go off the button: cancelled
    step();
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(driver().findNode("alert"), nullptr);
    // Hands the cancelled event straight to the handler, so it is covered apart from the touch
    // handling that normally produces it.
    settings->buttonTouched(reset, zen::Button::TouchEventType::Cancelled);
    EXPECT_EQ(driver().findNode("alert"), nullptr);
    EXPECT_EQ(layer<Settings>(), settings);
}

// Goes from settings to credits and back twice, by button and by key, then from settings to the
// menu both ways, all in one running app.
TEST_F(MenuScenesTest, AboutLeadsToTheCreditsAndBackButtonsAndTheBackKeyLeadBack) {
    if (!boot("settings")) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_TRUE(press("About"));
    ASSERT_NE(layer<Credit>(), nullptr);
    ASSERT_TRUE(press("Back.PNG"));
    ASSERT_NE(layer<Settings>(), nullptr);
    ASSERT_TRUE(press("About"));
    backKey();
    ASSERT_NE(layer<Settings>(), nullptr);
    backKey();
    ASSERT_NE(layer<MenuScene>(), nullptr);
    ASSERT_TRUE(press("Settings.PNG"));
    ASSERT_TRUE(press("Back.PNG"));
    EXPECT_NE(layer<MenuScene>(), nullptr);
}

// The reset alert switches off the settings buttons, but Back.PNG still acts; this keeps it that
// way.
TEST_F(MenuScenesTest, TheBackButtonStillLeavesWhileTheResetAlertIsOpen) {
    if (!boot("settings")) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_TRUE(press("Reset"));
    ASSERT_NE(driver().findNode("alert"), nullptr);
    ASSERT_TRUE(press("Back.PNG"));
    EXPECT_NE(layer<MenuScene>(), nullptr);
}

// --- layout -------------------------------------------------------------------------------------

/// World boxes of the pieces a player reads or taps; none may overlap another or leave the screen.
TEST_F(MenuScenesTest, MenuPiecesStayOnScreenAndApartOnEveryWindowShape) {
    struct Shape {
        int width, height;
    };
    // Four by three, two widths beyond it and an upright window.
    const Shape shapes[] = {{1024, 768}, {1280, 720}, {1720, 720}, {768, 1024}};
    const std::vector<std::string> menuPieces = {"title",      "Settings.PNG", "Music_On",  "Ball_Sound_On", "Play.PNG",
                                                 "Invite.PNG", "Ball.PNG",     "Board.PNG", "Powerups.PNG"};
    const std::vector<std::string> settingsPieces = {"Reset", "About", "Back.PNG", "highscorePlate"};
    const std::vector<std::string> creditPieces = {"credit1", "Back.PNG"};
    // Compares the boxes within one call only, so pieces that may overlap are passed in separate
    // calls. A failed ASSERT leaves just the lambda, and the test carries on.
    auto check = [this](const std::vector<std::string>& names) {
        const zen::Size visible = zen::Director::getInstance()->getVisibleSize();
        const Vec2 o = zen::Director::getInstance()->getVisibleOrigin();
        std::vector<zen::Rect> boxes;
        for (const std::string& name : names) {
            zen::Node* node = driver().findNode(name);
            ASSERT_NE(node, nullptr) << name;
            const zen::Rect local(0, 0, node->getContentSize().width, node->getContentSize().height);
            // Takes the node's own rectangle through all its parents into world coordinates, so
            // pieces with different parents can be compared.
            const zen::Rect box = node->getNodeToWorldTransform().apply(local);
            EXPECT_GE(box.origin.x, o.x - 0.5f) << name;
            EXPECT_GE(box.origin.y, o.y - 0.5f) << name;
            EXPECT_LE(box.origin.x + box.size.width, o.x + visible.width + 0.5f) << name;
            EXPECT_LE(box.origin.y + box.size.height, o.y + visible.height + 0.5f) << name;
            // Each piece is compared with those before it, which covers every pair once. The boxes
            // are added in the order of names, so the index also gives the other piece's name.
            for (size_t i = 0; i < boxes.size(); ++i)
                EXPECT_FALSE(boxes[i].intersectsRect(box)) << name << " overlaps " << names[i];
            boxes.push_back(box);
        }
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        if (!boot("menu", s.width, s.height)) GTEST_SKIP() << "no offscreen GL context";
        check(menuPieces);
        // One boot serves all three pages of a window shape, walking from the menu through the
        // settings to the credits.
        ASSERT_TRUE(press("Settings.PNG"));
        check(settingsPieces);
        check({"highscoreCaption"});  // just under the plate; its box includes the line's spacing
        ASSERT_TRUE(press("About"));
        check(creditPieces);
        // The two credit pictures overlap by design (the second one's top is clear); both stay whole.
        check({"credit2"});
        TearDown();
    }
}

// Checks both alerts on every window shape: the box on the screen, texts and buttons inside the
// box, and nothing covering the "yes" button.
TEST_F(MenuScenesTest, AlertsStayOnScreenWithTheirTextAndButtonsInside) {
    struct Shape {
        int width, height;
    };
    const Shape shapes[] = {{1024, 768}, {1280, 720}, {1720, 720}, {768, 1024}};
    // World box of a node, so that children and alert can be compared directly.
    auto box = [](const zen::Node* node) {
        const zen::Rect local(0, 0, node->getContentSize().width, node->getContentSize().height);
        return node->getNodeToWorldTransform().apply(local);
    };
    // Allows half a unit on each side, enough for rounding but not for a visible overhang.
    auto inside = [](const zen::Rect& inner, const zen::Rect& outer) {
        return inner.getMinX() >= outer.getMinX() - 0.5f && inner.getMaxX() <= outer.getMaxX() + 0.5f &&
               inner.getMinY() >= outer.getMinY() - 0.5f && inner.getMaxY() <= outer.getMaxY() + 0.5f;
    };
    // Works on whichever alert is open at the time, so it must be called before the alert is
    // answered.
    auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        zen::Node* alert = driver().findNode("alert");
        ASSERT_NE(alert, nullptr);
        const zen::Vec2 o = zen::Director::getInstance()->getVisibleOrigin();
        const zen::Size v = zen::Director::getInstance()->getVisibleSize();
        const zen::Rect a = box(alert);
        EXPECT_TRUE(inside(a, zen::Rect(o.x, o.y, v.width, v.height)));
        zen::Node* yes = driver().findNode("yes");
        zen::Node* no = driver().findNode("no");
        ASSERT_TRUE(yes && no);
        EXPECT_TRUE(inside(box(yes), a));
        EXPECT_TRUE(inside(box(no), a));
        EXPECT_FALSE(box(yes).intersectsRect(box(no)));
        for (zen::Node* child : alert->getChildren())
            if (auto* text = dynamic_cast<zen::Label*>(child)) {
                text->getContentSize();  // brings the lazy layout up to date
                EXPECT_TRUE(inside(box(text), a)) << text->getString();
                EXPECT_FALSE(box(text).intersectsRect(box(yes)));
            }
    };
    for (const Shape& s : shapes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        if (!boot("menu", s.width, s.height)) GTEST_SKIP() << "no offscreen GL context";
        backKey();
        check("exit alert");
        // The exit alert has to be closed first, because the menu ignores Settings.PNG while it is
        // open.
        ASSERT_TRUE(press("no"));
        ASSERT_TRUE(press("Settings.PNG"));
        ASSERT_TRUE(press("Reset"));
        check("reset alert");
        TearDown();
    }
}

// --- start scenes ------------------------------------------------------------------------------------

TEST_F(MenuScenesTest, EveryStartSceneNameOpensItsScene) {
    struct Case {
        const char* name;
        std::function<bool()> opened;
        const char* equipmentType;
    };
    // The shop and equipment rows only ask for a running scene; for the two equipment names the
    // stored type tells ball from board.
    const Case cases[] = {
        {"splash", [] { return layer<Splash>() != nullptr; }, nullptr},
        {"menu", [] { return layer<MenuScene>() != nullptr; }, nullptr},
        {"settings", [] { return layer<Settings>() != nullptr; }, nullptr},
        {"credits", [] { return layer<Credit>() != nullptr; }, nullptr},
        {"leaderboard", [] { return layer<LeaderboardScene>() != nullptr; }, nullptr},
        {"game", [] { return layer<HelloWorld>() != nullptr; }, nullptr},
        {"shop", [] { return zen::Director::getInstance()->getRunningScene() != nullptr; }, nullptr},
        {"equipment-ball", [] { return zen::Director::getInstance()->getRunningScene() != nullptr; }, "ball"},
        {"equipment-board", [] { return zen::Director::getInstance()->getRunningScene() != nullptr; }, "board"},
    };
    // A start scene added to the game without a row here fails on the count.
    EXPECT_EQ(GameApp::startSceneNames().size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!boot(c.name)) GTEST_SKIP() << "no offscreen GL context";
        EXPECT_TRUE(c.opened());
        if (c.equipmentType) {
            EXPECT_EQ(store().getStringForKey("equipmentType"), c.equipmentType);
        }
        // Clears the chosen scene as well, so the next name starts from the default.
        TearDown();
    }
    if (!boot("")) GTEST_SKIP() << "no offscreen GL context";
    EXPECT_NE(layer<Splash>(), nullptr);  // the normal launch runs the splash
}

// The README lists the start scenes twice (beside the pictures and in the command-line table);
// both lists must be the table's, in its order.
TEST(MenuStartScenes, TheReadmeListsExactlyTheStartSceneTable) {
    std::ifstream in(std::string(ZORVANE_SOURCE_DIR) + "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::stringstream text;
    text << in.rdbuf();
    const std::string readme = text.str();
    // Matches lower-case words and hyphens in backquotes, starting with a letter. The option
    // `--scene NAME` itself does not match and so is not taken for a scene.
    const std::regex quotedName("`([a-z][a-z-]*)`");
    // The first marker opens a paragraph, the second a table row; each is searched for by its
    // exact wording, so rewording the text means changing it here too.
    for (const std::string marker : {"Each screen can be opened straight away with", "| `--scene NAME` |"}) {
        SCOPED_TRACE(marker);
        const size_t start = readme.find(marker);
        ASSERT_NE(start, std::string::npos);
        // A table row ends with its line, a paragraph at the next blank line. If neither is found,
        // the passage runs to the end of the text.
        const size_t end = readme.find(marker[0] == '|' ? "\n" : "\n\n", start);
        const std::string passage = readme.substr(start, end - start);
        std::vector<std::string> listed;
        // Group 1 is the name without its backquotes; the names are kept in reading order, because
        // the comparison also checks the order.
        for (std::sregex_iterator it(passage.begin(), passage.end(), quotedName), last; it != last; ++it)
            listed.push_back((*it)[1]);
        EXPECT_EQ(listed, GameApp::startSceneNames());
    }
}

TEST(MenuStartScenes, UnknownNamesAreRefusedWithTheKnownOnesAndHelpListsThemAll) {
    // Has to exist before the refused call, so that the error it logs is caught.
    gametest::LogCapture log;
    EXPECT_FALSE(GameApp::selectStartScene("options"));
    const std::vector<std::string> errors = log.errors();
    // One refusal gives one message, and that single message has to name every known scene.
    ASSERT_EQ(errors.size(), 1u);
    const std::string help = host::usage("zorvane", GameApp::startSceneNames());
    for (const std::string& name : GameApp::startSceneNames()) {
        EXPECT_NE(errors[0].find(name), std::string::npos) << name;
        EXPECT_NE(help.find(name), std::string::npos) << name;
    }
    // The start scene is process-wide and this test has no fixture to put it back.
    GameApp::selectStartScene("default");
}

}  // namespace
