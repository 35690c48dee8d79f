// MenuScene — the hub every other scene returns to. Scene changes replace the running scene at once.
#include "MenuScene.h"

#include <memory>

#include "GameApp.h"
#include "GameScenes.h"
#include "MenuHelpers.h"
#include "OnlineScores.h"
#include "PluginServices.h"
#include "ReachabilityHelper.h"
#include "StoredKeys.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/input/EventDispatcher.h"
#include "engine/particle/ParticleSystem.h"
#include "engine/platform/Director.h"
#include "engine/platform/MessageBox.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"

using namespace zen;
using MenuHelpers::bucketName;
using MenuHelpers::playClickSound;
using MenuHelpers::visiblePoint;

namespace {
// Builds the main menu layer, wires it to the plugin services and the back key, and swaps in the
// next scene when a button is pressed. init() connects the services, then loads the sheet and
// background, then creates the buttons, which take their pictures from that sheet. An open exit
// alert is simply a child named "alert", and the button handlers test for it before they act. The
// two sound toggles keep their state twice, in the button's name and in the stored key, and change
// both together. Service events end in a log line, some also in a message box.
constexpr const char* kTag = "MenuScene";
constexpr const char* kFont = "american-typewriter-bold.ttf";

}  // namespace

// If the layer cannot be created the scene is still returned, just without a menu in it.
Scene* MenuScene::createScene() {
    Scene* scene = Scene::create();
    if (MenuScene* layer = MenuScene::create()) scene->addChild(layer);
    return scene;
}

MenuScene* MenuScene::create() {
    return Layer::createLayer<MenuScene>();
}

// Each listener is removed only if it is still this menu. The next scene may have registered
// itself before this one is destroyed, and an unconditional removal would cut that scene off.
MenuScene::~MenuScene() {
    // Whatever way the menu went, no service may keep calling a destroyed scene.
    if (PluginServices::facebook().getListener() == this) PluginServices::facebook().removeListener();
    if (PluginServices::vungle().getListener() == this) PluginServices::vungle().removeListener();
}

bool MenuScene::init() {
    if (!Layer::init()) return false;
    connectServices();
    addBackgroundAndTitle();
    addButtons();
    // The rating prompt again, then the music.
    PluginServices::rating().init();
    auto& audio = AudioEngine::instance();
    // Leaving through leaveFor() does not stop the loop, so on return it may still be playing and
    // must not be restarted. play() does stop it, and then this line starts it again if music is
    // on.
    if (!audio.isBackgroundMusicPlaying() && Keys::Music.isOn()) audio.playBackgroundMusic("BackgroundLoop.mp3", true);
    // Volumes are set whether or not the music was started here, so a level changed by another
    // scene does not carry over into the menu.
    audio.setBackgroundMusicVolume(1.0f);
    audio.setEffectsVolume(1.0f);
    GameApp::showDeferredDailyBox();
    return true;
}

void MenuScene::connectServices() {
    PluginServices::facebook().init();
    PluginServices::facebook().setListener(this);
    auto& rating = PluginServices::rating();
    // The service receives its own listener object rather than a pointer to this menu, which is
    // why the destructor has nothing to undo for rating.
    rating.setListener(std::make_unique<RatingPromptListener>());
    rating.init();
    rating.show(false);
    PluginServices::vungle().init();
    PluginServices::vungle().setListener(this);

    // The back key.
    auto* keys = EventListenerKeyboard::create();
    // The lambda holds a bare pointer to this layer, so the listener is registered with the layer
    // as its node two lines below and must not be shared with anything that outlives it.
    keys->onKeyReleased = [this](KeyCode code) { onKeyReleased(code); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
}

void MenuScene::addBackgroundAndTitle() {
    // The order matters: old frames and textures go first, then the menu's sheet is loaded, and
    // only then are pictures requested. Loading the sheet before the clean-up would let the
    // clean-up drop what was just loaded.
    SpriteFrameCache::instance().removeUnusedSpriteFrames();
    TextureCache::instance().removeAllTextures();
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("GameMenu_%s.plist"));

    // Background and the title under the top row. The sky is cut at its top on screens shorter
    // than 4:3, so the hills stay behind the bottom row; every piece shrinks with the height, so the
    // layout keeps its gaps.
    Sprite* background = MenuHelpers::picture("Menu.PNG");
    background->setName("background");
    MenuHelpers::placeBackground(background, MenuHelpers::Align::Bottom);
    addChild(background);
    const float k = MenuHelpers::contentScale();
    Sprite* title = MenuHelpers::picture("MenuTitle.PNG");
    title->setName("title");
    title->setScale(k);
    // The offset scales with the title, so the gap to the top edge shrinks in step: 338 points at
    // full size, 253.5 at k = 0.75.
    title->setPosition(visiblePoint(0.5f, 1, Vec2(0, -338 * k)));
    addChild(title);
}

void MenuScene::addLeaderboardButton() {
    // Only with a score server: without one the menu is as it always was.
    if (!OnlineScores::backend()) return;
    // The scale goes into the font size here, so the label needs no setScale, unlike the captions
    // in addButtons().
    Label* caption = Label::createWithTTF("Leaderboard", kFont, 70 * MenuHelpers::contentScale());
    if (!caption) return;
    caption->setTextColor(Color4(255, 214, 90, 255));
    auto* open = MenuItemLabel::create(caption, [this](Ref*) {
        if (getChildByName("alert")) return;
        MenuHelpers::playClickSound();
        // This route does not go through leaveFor(), so the Facebook listener stays set until the
        // destructor removes it.
        Director::getInstance()->replaceScene(GameScenes::leaderboard());
    });
    open->setName("leaderboard");
    open->setPosition(visiblePoint(0.13f, 0.74f));  // under the invite button
    Menu* menu = Menu::create({open});
    menu->setName("onlineMenu");
    menu->setPosition(0, 0);
    addChild(menu, 1);
}

void MenuScene::addButtons() {
    const float k = MenuHelpers::contentScale();
    // Shared recipe for the image buttons: picture pair, position in layer coordinates, menu
    // scale, callback. The callback is taken by value and moved into the item.
    auto button = [k](const char* normal, const char* pressed, Vec2 at, MenuItem::Callback cb) {
        MenuItemImage* item = MenuItemImage::create(normal, pressed, std::move(cb));
        item->setPosition(at);
        item->setScale(k);
        return item;
    };
    // The top row hangs from the upper edge (fy = 1), 100 points down at full size and 75 at k =
    // 0.75.
    const Vec2 topRow(0, -100 * k);
    const bool musicOn = Keys::Music.isOn();
    const bool ballSoundOn = Keys::BallSound.isOn();
    MenuItemImage* settings = button("Settings.PNG", "Settings_Pressed.PNG", visiblePoint(0.92f, 1, topRow),
                                     [this](Ref*) { onAboutPressed(); });
    // When music is off the two pictures trade places, so the resting button shows the off look
    // and the press previews the on look. toggleMusicOption() swaps them in the same way.
    MenuItemImage* music =
        button(musicOn ? "Music.PNG" : "Music_Pressed.PNG", musicOn ? "Music_Pressed.PNG" : "Music.PNG",
               visiblePoint(0.72f, 1, topRow), [this](Ref* s) { toggleMusicOption(s); });
    // The name is the button's state: toggleMusicOption() reads it to decide which way to switch,
    // so it must agree with the stored key from the start.
    music->setName(Keys::Music.wordFor(musicOn));
    MenuItemImage* ballSound = button(ballSoundOn ? "Ball_Sound.PNG" : "Ball_Sound_Pressed.PNG",
                                      ballSoundOn ? "Ball_Sound_Pressed.PNG" : "Ball_Sound.PNG",
                                      visiblePoint(0.82f, 1, topRow), [this](Ref* s) { toggleBallSoundOption(s); });
    ballSound->setName(Keys::BallSound.wordFor(ballSoundOn));
    MenuItemImage* playButton =
        button("Play.PNG", "Play_Pressed.PNG", visiblePoint(0.5f, 0.5f), [this](Ref* s) { play(s); });
    MenuItemImage* invite =
        button("Invite.PNG", "Invite_Pressed.PNG", visiblePoint(0.07f, 0.87f), [this](Ref* s) { onInviteFriends(s); });
    MenuItemImage* ball =
        button("Ball.PNG", "Ball_Pressed.PNG", visiblePoint(0.2f, 0.22f), [this](Ref*) { onBallPressed(); });
    MenuItemImage* board =
        button("Board.PNG", "Board_Pressed.PNG", visiblePoint(0.505f, 0.22f), [this](Ref*) { onBoardPressed(); });
    MenuItemImage* powerUps = button("Powerups.PNG", "Powerups_Pressed.PNG", visiblePoint(0.8f, 0.22f),
                                     [this](Ref*) { onInventoryPressed(); });

    // Effects behind the buttons.
    const std::pair<const char*, MenuItemImage*> effects[] = {{"behind play button 3.plist", playButton},
                                                              {"behind ball.plist", ball},
                                                              {"behind board.plist", board},
                                                              {"behind shop.plist", powerUps}};
    // Effects are added at the default z-order 0 and the menu at 1, which keeps them behind the
    // buttons. A file that fails to load costs only its effect.
    for (const auto& [file, item] : effects) {
        if (ParticleSystem* effect = ParticleSystem::create(file)) {
            // An item's position can be used directly as a layer position only because the menu
            // itself is placed at (0, 0) below. Moving the menu would separate the effects from
            // their buttons.
            effect->setPosition(item->getPosition());
            effect->setScale(k);
            addChild(effect);
        }
    }

    // The menu and the captions.
    Menu* menu = Menu::create({settings, music, ballSound, playButton, invite, ball, board, powerUps});
    menu->setName("Menu");
    menu->setPosition(0, 0);
    addChild(menu, 1);
    addLeaderboardButton();
    const std::pair<const char*, Vec2> captions[] = {{"Ball", visiblePoint(0.2f, 0.07f)},
                                                     {"Board", visiblePoint(0.5f, 0.07f)},
                                                     {"PowerUps", visiblePoint(0.8f, 0.07f)}};
    for (const auto& [text, at] : captions) {
        if (Label* caption = Label::createWithTTF(text, kFont, 70)) {
            caption->setPosition(at);
            caption->setScale(k);
            addChild(caption, 1);
        }
    }
}

// Only direct children are searched, so an alert must be added to this layer itself, under the
// name createAlert() gives it, to block the buttons.
bool MenuScene::alertOpen() const {
    return getChildByName("alert") != nullptr;
}

// Does its own leaving instead of calling leaveFor(), because the game also needs the menu music
// stopped.
void MenuScene::play(Ref*) {
    if (alertOpen()) return;
    PluginServices::facebook().removeListener();
    Director::getInstance()->replaceScene(GameScenes::game());
    playClickSound();
    AudioEngine::instance().stopBackgroundMusic();
}

// Takes the scene's factory rather than a finished scene, so that the next scene is built only
// after this menu's listener is gone. If it were built earlier, a listener it registered while
// being built would be removed here.
void MenuScene::leaveFor(Scene* (*next)()) {
    playClickSound();
    PluginServices::facebook().removeListener();
    Director::getInstance()->replaceScene(next());
}

void MenuScene::onInventoryPressed() {
    if (alertOpen()) return;
    leaveFor(GameScenes::powerUpShop);
}

void MenuScene::onBallPressed() {
    if (alertOpen()) return;
    // One factory serves both the ball and the board button, and only this stored word tells them
    // apart. It has to be written before leaveFor(), which builds the scene.
    Keys::EquipmentType.set("ball");
    leaveFor(GameScenes::equipment);
}

void MenuScene::onBoardPressed() {
    if (alertOpen()) return;
    Keys::EquipmentType.set("board");
    leaveFor(GameScenes::equipment);
}

void MenuScene::onAboutPressed() {
    if (alertOpen()) return;
    leaveFor(GameScenes::settings);
}

// The menu stays on screen and keeps its Facebook listener, so the answer arrives in the
// onFacebookInvite methods below.
void MenuScene::onInviteFriends(Ref*) {
    if (alertOpen()) return;
    playClickSound();
    PluginServices::facebook().inviteFriends(kAppLink, kInvitePreviewLink);
}

void MenuScene::toggleMusicOption(Ref* sender) {
    playClickSound();  // before the switch: turning music on is silent, turning it off clicks
    if (alertOpen()) return;
    auto* button = dynamic_cast<MenuItemImage*>(sender);
    if (!button) return;
    // Any name other than the on word counts as off. From "on", a press swaps the pictures,
    // renames the button, stores false and stops the loop; the next press reverses all four.
    if (button->getName() != Keys::Music.onWord) {
        MenuHelpers::setImages(button, "Music.PNG", "Music_Pressed.PNG");
        button->setName(Keys::Music.onWord);
        Keys::Music.set(true);
        AudioEngine::instance().playBackgroundMusic("BackgroundLoop.mp3", true);
    } else {
        MenuHelpers::setImages(button, "Music_Pressed.PNG", "Music.PNG");
        button->setName(Keys::Music.offWord);
        Keys::Music.set(false);
        AudioEngine::instance().stopBackgroundMusic();
    }
}

// The click follows the music switch, not the ball sound switch, so it is heard or not regardless
// of which way this toggle goes. With an alert open it may still click, but nothing changes.
void MenuScene::toggleBallSoundOption(Ref* sender) {
    playClickSound();
    if (alertOpen()) return;
    auto* button = dynamic_cast<MenuItemImage*>(sender);
    if (!button) return;
    const bool turnOn = button->getName() != Keys::BallSound.onWord;
    MenuHelpers::setImages(button, turnOn ? "Ball_Sound.PNG" : "Ball_Sound_Pressed.PNG",
                           turnOn ? "Ball_Sound_Pressed.PNG" : "Ball_Sound.PNG");
    button->setName(Keys::BallSound.wordFor(turnOn));
    Keys::BallSound.set(turnOn);
}

void MenuScene::onKeyReleased(KeyCode code) {
    if (code != KeyCode::Back) return;
    // Loaded before the alert is built, because picture() looks for registered frames first and
    // turns to image files only when it finds none.
    SpriteFrameCache::instance().addSpriteFramesWithFile(bucketName("Common_%s.plist"));
    // Both callbacks use this menu, which is also the alert's parent. "Yes" ends the app, while
    // "No" only takes the alert away and so unblocks the buttons once none is left.
    Sprite* alert = MenuHelpers::createAlert(
        this, "Are you sure you want to exit the game?", [this] { menuCloseCallback(this); },
        [this] { hideAlertView(); });
    // One level above the menus at z-order 1, so the alert covers the buttons.
    addChild(alert, 2);
}

void MenuScene::menuCloseCallback(Ref*) {
    playClickSound();
    ReachabilityHelper::closeAndroidApp();
}

void MenuScene::hideAlertView() {
    removeChildByName("alert");
}

// --- service events: only invite results can come from this menu ------------------------------

// The invite's answer is seen, not only logged: a press that shows nothing reads as broken.
void MenuScene::onFacebookInviteSuccess(const std::string& message) {
    ZLOG_INFO(kTag, "##FB invite sent: %s", message.c_str());
    showMessageBox("Your invitation was sent.", "Invite");
}
void MenuScene::onFacebookInviteFailed(const std::string& message) {
    ZLOG_INFO(kTag, "##FB invite failed: %s", message.c_str());
    // A service message gets a full stop added, so "No connection" is shown as "No connection.";
    // an empty one is replaced by a general sentence.
    showMessageBox(message.empty() ? std::string("The invitation could not be sent.") : message + ".", "Invite");
}
// A cancelled invite is only logged and, unlike success or failure, opens no message box.
void MenuScene::onFacebookInviteCancel() {
    ZLOG_INFO(kTag, "##FB invite cancelled");
}
void MenuScene::onFacebookLogin(bool success, const std::string& message) {
    ZLOG_INFO(kTag, "##FB login %s: %s", success ? "succeeded" : "failed", message.c_str());
}
void MenuScene::onFacebookSharedSuccess(const std::string& message) {
    ZLOG_INFO(kTag, "##FB shared: %s", message.c_str());
    showMessageBox("Successfully shared on facebook", "Success");
}
void MenuScene::onFacebookSharedFailed(const std::string& message) {
    ZLOG_INFO(kTag, "##FB share failed: %s", message.c_str());
    // A non-empty path taken from the message means the picture was kept, so the box is titled
    // "Saved" even though the share itself failed.
    const bool kept = !PluginServices::FacebookService::keptPicturePath(message).empty();
    showMessageBox(PluginServices::FacebookService::shareFailureText(message), kept ? "Saved" : "Failure");
}
void MenuScene::onFacebookSharedCancel() {
    ZLOG_INFO(kTag, "##FB share cancelled");
}
void MenuScene::onFacebookRequest(bool success, const std::string& message) {
    ZLOG_INFO(kTag, "##FB request %s: %s", success ? "succeeded" : "failed", message.c_str());
}
void MenuScene::onFacebookPermission(bool granted, const std::string& message) {
    ZLOG_INFO(kTag, "##FB permission %s: %s", granted ? "granted" : "refused", message.c_str());
}
void MenuScene::onFacebookFriends(bool success, const std::string& message) {
    ZLOG_INFO(kTag, "##FB friends %s: %s", success ? "fetched" : "not fetched", message.c_str());
}
void MenuScene::onFacebookAPI(const std::string& tag, const std::string& json) {
    ZLOG_INFO(kTag, "##FB %s: %s", tag.c_str(), json.c_str());
}
void MenuScene::onVungleCacheAvailable(bool available) {
    ZLOG_INFO(kTag, "video ad %s", available ? "ready" : "not ready");
}
void MenuScene::onVungleAdStarted() {
    ZLOG_INFO(kTag, "video ad started");
}
void MenuScene::onVungleAdFinished() {
    ZLOG_INFO(kTag, "video ad finished");
}
void MenuScene::onVungleAdViewed(bool completed) {
    ZLOG_INFO(kTag, "video ad viewed (%s)", completed ? "to the end" : "not to the end");
}
// Name and amount are only logged; nothing is added to the player's stock here.
void MenuScene::onVungleAdReward(const std::string& name, int amount) {
    ZLOG_INFO(kTag, "video ad reward %s x %d (no reward outside a game)", name.c_str(), amount);
}
