// Keyboard and pad play without a pointer: the focus ring's order and moves, buttons hidden under a
// picture drawn above them, presses that act like a finger, and the pad's mapping in play and in menus.
#include <gtest/gtest.h>

#include "driver/AppDriver.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/scene/Menu.h"
#include "engine/scene/Sprite.h"
#include "host/InputScript.h"

namespace zen::test {
namespace {

// Boots an app with a menu scene for each fixture test, feeds key and pad events straight into the
// view's InputRouter, then compares three records: the name of the focused node, the buttons that
// fired, and the keys the scene's own listener heard. ButtonsApp keeps the last two and the
// fixture asks the router for the first. The app's two flags shape the scene while it launches, so
// boot sets them before it builds the driver. Results are checked straight after an event, with no
// further frame in between. The closing test needs no app and parses script text alone.
ColorLayer* block(float w, float h) {
    ColorLayer* layer = ColorLayer::create(Color4(200, 60, 60, 255));
    layer->setContentSize({w, h});
    return layer;
}

// Three buttons on a top row, two below; an optional "alert" picture over the lower row with a
// button of its own. Every press is written down by name.
class ButtonsApp : public Application {
public:
    // Read once, while the scene is built at launch; changing it after boot has no effect on the
    // running scene.
    bool steering = false;
    bool withAlert = false;
    // Names in the order the buttons fired, so a button that fires twice appears twice.
    std::vector<std::string> fired;
    std::vector<KeyCode> keys;

    bool onLaunched() override {
        Director* director = Director::getInstance();
        GLView* view = GLView::create("test");
        if (!view) return false;
        director->setOpenGLView(view);
        view->setDesignResolutionSize(2048, 1536);
        Scene* scene = Scene::create();
        scene->setKeyboardSteering(steering);
        // The name is copied into the callback, which outlives this call, and is also set on the
        // node, so the focus and the fired list can be compared with the same strings.
        auto item = [this](const std::string& name, Vec2 at) {
            MenuItemImage* i =
                MenuItemImage::create(block(200, 120), block(200, 120), [this, name](Ref*) { fired.push_back(name); });
            i->setName(name);
            i->setPosition(at);
            return i;
        };
        // The top row is uneven on purpose of the test: sorting strictly by height would put
        // topMiddle (1210) before topLeft (1200), so the ring has to treat close heights as one
        // row.
        Menu* menu =
            Menu::create({item("topLeft", {400, 1200}), item("topMiddle", {1024, 1210}), item("topRight", {1650, 1190}),
                          item("lowLeft", {600, 400}), item("lowRight", {1450, 400})});
        scene->addChild(menu, 1);
        if (withAlert) {
            // Measured from its lower-left corner the picture spans x 224 to 1824 and y 100 to
            // 800, which takes in both lower buttons at y 400 and stays below the top row.
            ColorLayer* alert = block(1600, 700);
            alert->setPosition({224, 100});
            alert->setName("alert");
            Menu* alertMenu = Menu::create({item("yes", {800, 200})});
            alert->addChild(alertMenu);
            scene->addChild(alert, 2);
        }
        // Hears the keys that the router passes on to the game; a key used to move the focus must
        // not show up here.
        auto* listener = EventListenerKeyboard::create();
        listener->onKeyPressed = [this](KeyCode k) { keys.push_back(k); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        director->runWithScene(scene);
        return true;
    }
};

class FocusNavigatorTest : public ::testing::Test {
protected:
    void boot(bool steering, bool withAlert = false) {
        app.steering = steering;
        app.withAlert = withAlert;
        driver = std::make_unique<AppDriver>(app);
        ASSERT_TRUE(driver->booted());
        driver->advance();
        router = Director::getInstance()->getOpenGLView()->getInputRouter();
    }
    // An empty string means that nothing is focused; each button has a name, so the two cannot be
    // mixed up.
    std::string focusedName() {
        Node* n = router->focus().focused();
        return n ? n->getName() : "";
    }
    // Sends both halves of a press, because a button fires on the release and a key left down
    // would count as held.
    void press(KeyCode key) {
        router->keyEvent(key, true);
        router->keyEvent(key, false);
    }
    void TearDown() override { driver.reset(); }
    // Declared before the driver, so it is destroyed after the driver that runs it.
    ButtonsApp app;
    std::unique_ptr<AppDriver> driver;
    // Borrowed from the view, not owned; null until boot has run.
    InputRouter* router = nullptr;
};

TEST_F(FocusNavigatorTest, TabWalksRowsFromTheTopAndArrowsMoveByPlace) {
    boot(false);
    std::vector<std::string> order;
    // Six presses for five buttons: the first shows the ring on topLeft, the sixth wraps round to
    // it.
    for (int i = 0; i < 6; ++i) {
        press(KeyCode::Tab);
        order.push_back(focusedName());
    }
    EXPECT_EQ(order, (std::vector<std::string>{"topLeft", "topMiddle", "topRight", "lowLeft", "lowRight", "topLeft"}));

    struct Step {
        KeyCode key;
        const char* after;
    };
    // The ring starts on topLeft. Down from topMiddle (x 1024) is a close choice: lowLeft is 424
    // points to the side and lowRight 426, so moving a button slightly changes the expected name.
    // Up from lowRight (x 1450) prefers topRight at 200 points over topMiddle at 426.
    for (const Step& s : {Step{KeyCode::Right, "topMiddle"}, Step{KeyCode::Down, "lowLeft"},
                          Step{KeyCode::Right, "lowRight"}, Step{KeyCode::Right, "lowRight"},  // nothing further
                          Step{KeyCode::Up, "topRight"}, Step{KeyCode::Left, "topMiddle"}}) {
        press(s.key);
        EXPECT_EQ(focusedName(), s.after);
    }
    EXPECT_TRUE(app.keys.empty()) << "focus keys stay away from the game";
}

TEST_F(FocusNavigatorTest, EnterHoldsTheButtonLikeAFingerAndFiresOnRelease) {
    boot(false);
    press(KeyCode::Tab);
    auto* item = driver->find<MenuItem>("topLeft");
    ASSERT_NE(item, nullptr);
    // Down and up are sent apart here, so the state between them can be checked: the button looks
    // pressed but has not fired.
    router->keyEvent(KeyCode::Enter, true);
    EXPECT_TRUE(item->isSelected()) << "pressed look while the key is down";
    EXPECT_TRUE(app.fired.empty());
    router->keyEvent(KeyCode::Enter, false);
    EXPECT_EQ(app.fired, (std::vector<std::string>{"topLeft"}));
    // Space does the same; with nothing focused Enter is the game's own key.
    press(KeyCode::Space);
    // The ring stays on the button after Enter fired it, so Space fires it a second time.
    EXPECT_EQ(app.fired.size(), 2u);
}

TEST_F(FocusNavigatorTest, ButtonsUnderAPictureDrawnAboveThemCannotTakeTheFocus) {
    boot(false, true);
    std::vector<std::string> reachable;
    // The lower two are missing because the alert is drawn over them, while "yes" stays because it
    // is the alert's own child and drawn on top of it.
    for (Node* n : router->focus().candidates()) reachable.push_back(n->getName());
    EXPECT_EQ(reachable, (std::vector<std::string>{"topLeft", "topMiddle", "topRight", "yes"}));
    // A focused button that gets covered loses the ring.
    Director::getInstance()->getRunningScene()->getChildByName("alert")->setVisible(false);
    // The first Down shows the ring on the top row, the second moves it to the row below.
    press(KeyCode::Down);
    press(KeyCode::Down);
    EXPECT_EQ(focusedName(), "lowLeft");
    Director::getInstance()->getRunningScene()->getChildByName("alert")->setVisible(true);
    // No event or frame comes between showing the alert and this question, so the answer has to
    // follow the scene as it is now.
    EXPECT_EQ(focusedName(), "");
}

TEST_F(FocusNavigatorTest, ASteeringSceneKeepsLeftAndRightForTheHalves) {
    boot(true);
    router->keyEvent(KeyCode::Left, true);
    EXPECT_EQ(router->activeTouches().count(InputRouter::kLeftKeyTouch), 1u);
    EXPECT_EQ(focusedName(), "");
    router->keyEvent(KeyCode::Left, false);
    // Tab still belongs to the focus in a steering scene, which is why Left alone is in the list
    // of keys below.
    press(KeyCode::Tab);
    EXPECT_EQ(focusedName(), "topLeft");
    EXPECT_EQ(app.keys, (std::vector<KeyCode>{KeyCode::Left}));
}

TEST_F(FocusNavigatorTest, PadSteersInPlayAndMovesTheFocusInMenus) {
    boot(true);
    // Two different controls on opposite sides, so two touches; if both held the same half there
    // would be one.
    router->padButton(PadButton::RightShoulder, true);
    router->padAxis(PadAxis::LeftTrigger, 0.9f);
    EXPECT_EQ(router->activeTouches().size(), 2u) << "shoulder and trigger hold the two halves";
    router->padButton(PadButton::RightShoulder, false);
    router->padAxis(PadAxis::LeftTrigger, 0.0f);
    // Shoulder and trigger are let go first, so the touch found next can come from the stick
    // alone. It has the same id as the one the Left key holds.
    router->padAxis(PadAxis::LeftX, -0.8f);
    EXPECT_EQ(router->activeTouches().count(InputRouter::kLeftKeyTouch), 1u) << "the stick steers";
    router->padAxis(PadAxis::LeftX, 0.0f);
    EXPECT_TRUE(router->activeTouches().empty());
    router->padButton(PadButton::Start, true);
    router->padButton(PadButton::Start, false);
    router->padButton(PadButton::B, true);
    EXPECT_EQ(app.keys, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back})) << "Start pauses, B is back";
}

TEST_F(FocusNavigatorTest, PadDpadAndAButtonPlayAMenu) {
    boot(false);
    router->padButton(PadButton::DpadRight, true);  // first move shows the ring
    router->padButton(PadButton::DpadRight, false);
    router->padButton(PadButton::DpadRight, true);
    // Positive y is down. The ring is on topMiddle by now, so this leads to lowLeft; had the first
    // DpadRight also moved it, the ring would be on topRight and Down would lead to lowRight.
    router->padAxis(PadAxis::LeftY, 0.9f);  // stick down
    EXPECT_EQ(focusedName(), "lowLeft");
    router->padButton(PadButton::A, true);
    router->padButton(PadButton::A, false);
    EXPECT_EQ(app.fired, (std::vector<std::string>{"lowLeft"}));
    // The stick is still pushed at this point, yet it holds no touch, since this scene does not
    // steer; the touch of the A button ended with its release.
    EXPECT_TRUE(router->activeTouches().empty());
}

TEST(InputScriptPad, PadLinesParseAndBadOnesNameTheirLine) {
    host::InputScript script;
    std::string error;
    ASSERT_TRUE(script.parse("1 pad down a\n2 pad up rb\n3 pad axis leftx -0.75\n4 key down tab\n", error)) << error;
    ASSERT_EQ(script.events().size(), 4u);
    EXPECT_EQ(script.events()[0].button, PadButton::A);
    EXPECT_EQ(script.events()[1].button, PadButton::RightShoulder);
    EXPECT_EQ(script.events()[2].axis, PadAxis::LeftX);
    EXPECT_FLOAT_EQ(script.events()[2].value, -0.75f);
    EXPECT_EQ(script.events()[3].key, KeyCode::Tab);
    // Each line breaks in its own way: an unknown button, a value too large for an axis, an
    // unknown axis and an unknown pad action.
    for (const char* bad : {"1 pad down turbo", "1 pad axis leftx 3", "1 pad axis wheel 0.5", "1 pad tilt a"}) {
        EXPECT_FALSE(script.parse(bad, error)) << bad;
        // Lines are counted from 1 in the message.
        EXPECT_NE(error.find("line 1"), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace zen::test
