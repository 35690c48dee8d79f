// Every button of every menu page, pressed once by a finger and once by the keyboard focus (Tab to
// it, Enter): while held it shows its pressed look, on release it does its own thing. The buttons
// Tab can reach on a page are exactly the page's buttons: pictures without an action are skipped,
// and while an alert is open only its "Yes" and "No".
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Credit.h"
#include "EquipmentUpgrade.h"
#include "GameApp.h"
#include "HelloWorldScene.h"
#include "Inventory.h"
#include "MenuScene.h"
#include "PluginServices.h"
#include "Settings.h"
#include "driver/AppDriver.h"
#include "engine/input/FocusNavigator.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/platform/HostBridge.h"
#include "engine/scene/Button.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "engine/storage/SettingsStore.h"
#include "host/HostMethods.h"

namespace {

using zen::KeyCode;
using zen::test::runningLayer;

constexpr float kFrame = 1.0f / 60.0f;

// Declared ahead because the callbacks in ButtonCase and Page take the fixture, while the fixture
// is itself parameterised on Page.
class MenuButtonsTest;

// The test calls acted twice for each way of pressing: with the button held it must be false, one
// frame after the release it must be true. A condition that already holds on the freshly opened
// page therefore fails.
struct ButtonCase {
    const char* name;
    /// True once the press has done the button's action.
    std::function<bool(MenuButtonsTest&)> acted;
    /// Normal and pressed picture are one and the same by design.
    bool samePicture = false;
};

// A page is rebuilt from these fields before every press, so open must work on a newly booted app
// and may not rely on an earlier case.
struct Page {
    const char* name;
    const char* startScene;
    /// Steps from the start scene to the page (may be empty).
    std::function<void(MenuButtonsTest&)> open;
    // Has to be the complete set: the names are compared with everything Tab can reach, so a
    // button added to the page needs a row here too.
    std::vector<ButtonCase> buttons;
};

enum class Way { Touch, Keys };

class MenuButtonsTest : public ::testing::TestWithParam<Page> {
public:
    // The driver goes first because it was built on a reference to the app. The rest is
    // process-wide state that would leak into the next boot. It also runs before the first boot,
    // when both pointers are still empty and reset does nothing.
    void TearDown() override {
        driver_.reset();
        app_.reset();
        zen::HostBridge::instance().unregisterAll();
        PluginServices::resetAll();
        GameApp::selectStartScene("default");
    }

    // Returns false when the driver could not start. On success the page is open, has run at least
    // one frame, and the records are empty.
    bool boot(const Page& page) {
        // One test boots many times, so the previous app is taken down here and not only at the
        // end of the test.
        TearDown();
        GameApp::selectStartScene(page.startScene);
        host::registerHostMethods();
        app_ = std::make_unique<GameApp>();
        zen::test::DriverOptions o;
        o.render = true;  // the share button captures the screen
        o.beforeLaunch = [] {
            auto& s = zen::SettingsStore::instance();
            s.setIntegerForKey("LastYear", 9999);  // no daily box
            s.setIntegerForKey("FirstLaunch", 1);  // and no first-launch grant over these keys
            s.setIntegerForKey("Ball_1", 1);
            s.setIntegerForKey("Board_1", 1);
            // Coins for the unlock and the power-up packs, whose cases expect a purchase to go
            // through.
            s.setIntegerForKey("TotalEarnedCoins", 100000);
            s.setIntegerForKey("SelectedBall", 2);  // a locked ball: the unlock button shows
            s.setStringForKey("equipmentType", "ball");
        };
        driver_ = std::make_unique<zen::test::AppDriver>(*app_, o);
        if (!driver_->booted()) return false;
        // The start scene has to be running before open, which looks up the running layer and uses
        // it without a null check.
        step();
        if (page.open) page.open(*this);
        // Whatever opening the page logged is dropped, so a check such as the invite log line can
        // only be met by the press under test.
        driver_->clearRecords();
        return true;
    }

    zen::test::AppDriver& driver() { return *driver_; }
    zen::SettingsStore& store() { return zen::SettingsStore::instance(); }
    void step() { driver_->advance(kFrame); }
    static zen::FocusNavigator& focus() {
        return zen::Director::getInstance()->getOpenGLView()->getInputRouter()->focus();
    }
    int clicks() const {
        int n = 0;
        for (const zen::AudioCall& c : driver_->audioCalls("playEffect")) n += c.file == "preview.mp3";
        return n;
    }
    // Sorted, so the comparison ignores the order of the focus ring; repeated names are kept and
    // would show up as a difference.
    static std::vector<std::string> names(const std::vector<zen::Node*>& nodes) {
        std::vector<std::string> out;
        for (zen::Node* n : nodes) out.push_back(n->getName());
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    // Declared before the driver, so that even plain member destruction, which runs in reverse
    // order, ends the driver first.
    std::unique_ptr<GameApp> app_;
    std::unique_ptr<zen::test::AppDriver> driver_;
};

/// The pressed look of a held button: its pressed picture shown instead of the normal one.
void expectPressedLook(zen::Node* node, bool samePicture) {
    // This kind of button is judged by its highlight state alone; the picture checks further down
    // need a MenuItemImage.
    if (auto* b = dynamic_cast<zen::Button*>(node)) {
        EXPECT_TRUE(b->isHighlighted());
        return;
    }
    if (auto* text = dynamic_cast<zen::MenuItemLabel*>(node)) {  // a text button swells while held
        EXPECT_TRUE(text->isSelected());
        return;
    }
    // Anything else must be a picture item. A failed ASSERT leaves only this helper, and the
    // calling test goes on.
    auto* item = dynamic_cast<zen::MenuItemImage*>(node);
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->isSelected());
    ASSERT_NE(item->getSelectedImage(), nullptr);
    EXPECT_TRUE(item->getSelectedImage()->isVisible());
    EXPECT_FALSE(item->getNormalImage()->isVisible());
    auto* normal = dynamic_cast<zen::Sprite*>(item->getNormalImage());
    auto* pressed = dynamic_cast<zen::Sprite*>(item->getSelectedImage());
    // Frame names exist on sprites only, so both casts must succeed before the names are compared.
    ASSERT_TRUE(normal && pressed);
    if (samePicture)
        EXPECT_EQ(normal->getFrameName(), pressed->getFrameName());
    else
        EXPECT_NE(normal->getFrameName(), pressed->getFrameName());
}

TEST_P(MenuButtonsTest, EveryButtonShowsItsPressedLookAndActsByTouchAndByKeys) {
    const Page& page = GetParam();
    // Only this first boot may skip. Once it has worked, a later boot that fails is an error,
    // hence the ASSERT in the loop.
    if (!boot(page)) GTEST_SKIP() << "no offscreen GL context";

    // Tab reaches exactly the page's buttons.
    std::vector<std::string> expected;
    for (const ButtonCase& c : page.buttons) expected.push_back(c.name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(focus().candidates()), expected);

    for (const ButtonCase& c : page.buttons) {
        for (const Way way : {Way::Touch, Way::Keys}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::Touch ? " by touch" : " by keys"));
            // A press may change scene, spend coins or flip a setting, so each button and each way
            // gets its own fresh app.
            ASSERT_TRUE(boot(page));
            // Looked up after every boot, since nodes from the previous round went away with their
            // app.
            zen::Node* node = driver().findButton(c.name);
            ASSERT_NE(node, nullptr);
            // Taken before the press and used for both touch down and touch up, so a button that
            // swells while held is still released on the same spot.
            const zen::Vec2 centre = zen::test::AppDriver::worldCentre(*node);
            if (way == Way::Touch) {
                driver().touchDown(901, centre);
            } else {
                // Bounds the walk: on the main menu with its 8 buttons, at most 8 Tabs are
                // pressed. If the ring has not met the node by then, the ASSERT below reports it
                // instead of looping on.
                const size_t reachable = focus().candidates().size();
                for (size_t i = 0; i < reachable && focus().focused() != node; ++i) driver().pressKey(KeyCode::Tab);
                ASSERT_EQ(focus().focused(), node);
                driver().keyDown(KeyCode::Enter);
            }
            // The press is held over a whole frame, which separates the pressed look from the
            // action on release.
            step();
            expectPressedLook(node, c.samePicture);
            EXPECT_FALSE(c.acted(*this)) << "acted before the release";
            if (way == Way::Touch)
                driver().touchUp(901, centre);
            else
                driver().keyUp(KeyCode::Enter);
            // Lets a requested scene change take place before acted looks at the running layer.
            step();
            EXPECT_TRUE(c.acted(*this));
        }
    }
}

// --- the pages -------------------------------------------------------------------------------------

template <class T>
std::function<bool(MenuButtonsTest&)> leadsTo() {
    // Tells only the layer's type, so Ball.PNG and Board.PNG, which both open EquipmentUpgrade,
    // are not told apart here.
    return [](MenuButtonsTest&) { return runningLayer<T>() != nullptr; };
}

// Also serves as the open step of the exit alert page; the frame afterwards lets the key take
// effect.
void backKey(MenuButtonsTest& t) {
    t.driver().pressKey(KeyCode::Back);
    t.step();
}

std::function<bool(MenuButtonsTest&)> shows(const char* name) {
    // The lambda keeps the bare pointer, so name must outlive it; string literals do. For a toggle
    // this checks the renaming, as when Music_On becomes Music_Off.
    return [name](MenuButtonsTest& t) { return t.driver().findNode(name) != nullptr; };
}

std::function<bool(MenuButtonsTest&)> shopPage(Inventory::Page p) {
    return [p](MenuButtonsTest&) {
        Inventory* shop = runningLayer<Inventory>();
        // False once the shop has been left, so a press that closes the whole shop does not count
        // as a page change.
        return shop && shop->page() == p;
    };
}

std::function<bool(MenuButtonsTest&)> bought(const char* key, int count) {
    // Compares for equality, not growth. It serves the levels too: musicDown gives 90, one step of
    // 10 below full. musicUp at full level expects 100, which works because the key does not read
    // 100 until the press stores it.
    return [key, count](MenuButtonsTest& t) { return t.store().getIntegerForKey(key) == count; };
}

std::function<bool(MenuButtonsTest&)> showsItem(int n) {
    return [n](MenuButtonsTest&) {
        EquipmentUpgrade* e = runningLayer<EquipmentUpgrade>();
        // The boot selects ball 2, so left must show 1 and right 3.
        return e && e->currentItem() == n;
    };
}

const Page kPages[] = {
    {"Menu",
     "menu",
     nullptr,
     {{"Settings.PNG", leadsTo<Settings>()},
      {"Music_On", shows("Music_Off")},
      {"Ball_Sound_On", shows("Ball_Sound_Off")},
      {"Play.PNG", leadsTo<HelloWorld>()},
      {"Invite.PNG", [](MenuButtonsTest& t) { return t.driver().logged("##FB invite friends"); }},
      {"Ball.PNG", leadsTo<EquipmentUpgrade>()},
      {"Board.PNG", leadsTo<EquipmentUpgrade>()},
      {"Powerups.PNG", leadsTo<Inventory>()}}},
    {"MenuExitAlert",
     "menu",
     backKey,
     {{"yes", [](MenuButtonsTest&) { return zen::Director::getInstance()->isQuitRequested(); }},
      {"no", [](MenuButtonsTest& t) { return t.driver().findNode("alert") == nullptr; }}}},
    {"Shop",
     "shop",
     nullptr,
     {{"Magnet", shopPage(Inventory::Page::Magnet), true},
      {"Tezz", shopPage(Inventory::Page::Tezz), true},
      {"back", leadsTo<MenuScene>()}}},
    {"ShopMagnets",
     "shop",
     [](MenuButtonsTest& t) { runningLayer<Inventory>()->onMagnetPressed(), t.step(); },
     {{"magnets5", bought("TotalEarnedMagnets", 5)},
      {"magnets10", bought("TotalEarnedMagnets", 10)},
      {"magnets15", bought("TotalEarnedMagnets", 15)},
      {"back", shopPage(Inventory::Page::Main)}}},
    {"ShopTezz",
     "shop",
     [](MenuButtonsTest& t) { runningLayer<Inventory>()->onTezzPressed(), t.step(); },
     {{"tezz5", bought("TotalEarnedTezz", 5)},
      {"tezz10", bought("TotalEarnedTezz", 10)},
      {"tezz15", bought("TotalEarnedTezz", 15)},
      {"back", shopPage(Inventory::Page::Main)}}},
    {"Equipment",
     "equipment-ball",
     nullptr,
     {{"left", showsItem(1)},
      {"right", showsItem(3)},
      {"unlock", bought("Ball_2", 1)},
      {"share",
       [](MenuButtonsTest& t) {
           // The capture may need some frames, so up to 5 are run here. The call made while the
           // button is held runs them as well, which keeps it held longer and still expects an
           // empty path.
           for (int i = 0; i < 5 && runningLayer<EquipmentUpgrade>()->lastCapturePath().empty(); ++i) t.step();
           return !runningLayer<EquipmentUpgrade>()->lastCapturePath().empty();
       }},
      {"back", leadsTo<MenuScene>()}}},
    {"Settings",
     "settings",
     nullptr,
     {{"Reset", shows("alert")},
      {"Name", shows("nameKeyboard")},
      {"About", leadsTo<Credit>()},
      {"musicDown", bought("MusicVolume", 90)},
      {"musicUp", bought("MusicVolume", 100)},
      {"soundDown", bought("SoundVolume", 90)},
      {"soundUp", bought("SoundVolume", 100)},
      {"fullscreen", bought("Fullscreen", 1)},
      {"Back.PNG", leadsTo<MenuScene>()}}},
    {"SettingsResetAlert",
     "settings",
     [](MenuButtonsTest& t) {
         // Boot never writes FirstGame, so after the alert closes the key's presence tells "yes"
         // from "no".
         t.driver().pressButton("Reset");
         t.step();
     },
     {{"yes",
       [](MenuButtonsTest& t) { return t.driver().findNode("alert") == nullptr && t.store().hasKey("FirstGame"); }},
      {"no",
       [](MenuButtonsTest& t) { return t.driver().findNode("alert") == nullptr && !t.store().hasKey("FirstGame"); }}}},
    {"Credits", "credits", nullptr, {{"Back.PNG", leadsTo<Settings>()}}},
};

// The page name becomes part of the test name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Pages, MenuButtonsTest, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<Page>& tested) { return std::string(tested.param.name); });

}  // namespace
