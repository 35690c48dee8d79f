// Input routing on a real offscreen view: pixels to design points, keys holding the screen halves,
// and touches that keep their history from began to ended.
#include <SDL.h>
#include <gtest/gtest.h>

#include "driver/AppDriver.h"
#include "engine/input/EventDispatcher.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"

namespace zen::test {
namespace {

// A bare app: a view and an empty scene whose all-at-once listener writes down what it hears.
class RecordingApp : public Application {
public:
    // Plain values taken while the listener runs, so a later move of the same touch cannot change
    // an entry already written.
    struct Heard {
        char phase;
        int id;
        Vec2 location, previous, start;
    };
    bool onLaunched() override {
        Director* director = Director::getInstance();
        GLView* view = GLView::create("test");
        if (!view) return false;
        director->setOpenGLView(view);
        view->setDesignResolutionSize(2048, 1536);
        Scene* scene = Scene::create();
        auto* listener = EventListenerTouchAllAtOnce::create();
        // Builds one handler for each phase, with the letter copied into it. A call that carries
        // several touches adds an entry for each, so sizes below count touches, not calls.
        auto note = [this](char phase) {
            return [this, phase](const std::vector<Touch*>& touches) {
                for (Touch* t : touches)
                    heard.push_back(
                        {phase, t->getID(), t->getLocation(), t->getPreviousLocation(), t->getStartLocation()});
            };
        };
        listener->onTouchesBegan = note('b');
        listener->onTouchesMoved = note('m');
        listener->onTouchesEnded = note('e');
        listener->onTouchesCancelled = note('c');
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, scene);
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyPressed = [this](KeyCode k) { pressed.push_back(k); };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        director->runWithScene(scene);
        return true;
    }
    // All four phases share this list, so an index tells the order across phases as well as within
    // one.
    std::vector<Heard> heard;
    std::vector<KeyCode> pressed;
};

class InputRouterTest : public ::testing::Test {
protected:
    void SetUp() override {
        DriverOptions o;
        // Half the design size on both axes, so one pixel is two design points and no border is
        // needed. The numbers expected in the tests below depend on this ratio.
        o.frameWidth = 1024;
        o.frameHeight = 768;
        driver = std::make_unique<AppDriver>(app, o);
        ASSERT_TRUE(driver->booted());
        router = Director::getInstance()->getOpenGLView()->getInputRouter();
    }
    void TearDown() override { driver.reset(); }
    RecordingApp app;
    std::unique_ptr<AppDriver> driver;
    // Borrowed from the view, so it must not be used once the driver is gone.
    InputRouter* router = nullptr;
};

TEST_F(InputRouterTest, BackendPixelsBecomeDesignPointsWithYUp) {
    GLView* view = Director::getInstance()->getOpenGLView();
    EXPECT_EQ(view->getVisibleSize(), Size(2048, 1536));
    struct Case {
        Vec2 pixel, point;
    };
    // Pixels count down from the top and points up from the bottom: pixel (256, 192) gives x = 256
    // * 2 = 512 and y = 1536 - 192 * 2 = 1152.
    for (const Case& c : {Case{{0, 0}, {0, 1536}}, Case{{1024, 768}, {2048, 0}}, Case{{256, 192}, {512, 1152}}}) {
        const Vec2 p = view->pixelToPoint(c.pixel.x, c.pixel.y);
        EXPECT_FLOAT_EQ(p.x, c.point.x);
        EXPECT_FLOAT_EQ(p.y, c.point.y);
    }
    // These calls take pixels, so the move to (512, 384) is heard at (1024, 768).
    router->touchesBegan({0}, {{256, 192}});
    router->touchesMoved({0}, {{512, 384}});
    router->touchesEnded({0}, {{512, 384}});
    ASSERT_EQ(app.heard.size(), 3u);
    EXPECT_EQ(app.heard[1].location, Vec2(1024, 768));
    // The previous location is where the touch began, since this is its first move; the start
    // location still holds that point when the touch ends.
    EXPECT_EQ(app.heard[1].previous, Vec2(512, 1152));
    EXPECT_EQ(app.heard[2].start, Vec2(512, 1152));
    EXPECT_TRUE(router->activeTouches().empty());
}

TEST_F(InputRouterTest, ArrowAndLetterKeysHoldTouchesOnTheScreenHalves) {
    const float midY = 1536 / 2.0f;
    router->keyEvent(KeyCode::Left, true);
    router->keyEvent(KeyCode::A, true);  // the same side again: still one touch
    router->keyEvent(KeyCode::D, true);
    // Three keys went down but two touches began, one for each side; they sit in the middle of
    // their halves, at a quarter and three quarters of the 2048 width.
    ASSERT_EQ(app.heard.size(), 2u);
    EXPECT_EQ(app.heard[0].phase, 'b');
    EXPECT_EQ(app.heard[0].id, InputRouter::kLeftKeyTouch);
    EXPECT_EQ(app.heard[0].location, Vec2(512, midY));
    EXPECT_EQ(app.heard[1].id, InputRouter::kRightKeyTouch);
    EXPECT_EQ(app.heard[1].location, Vec2(1536, midY));
    EXPECT_EQ(router->activeTouches().size(), 2u);

    router->keyEvent(KeyCode::Left, false);  // A still holds the left side
    // A side is let go when its last key comes up, so releasing Left while A is down sends
    // nothing.
    EXPECT_EQ(app.heard.size(), 2u);
    router->keyEvent(KeyCode::A, false);
    router->keyEvent(KeyCode::D, false);
    ASSERT_EQ(app.heard.size(), 4u);
    EXPECT_EQ(app.heard[2].phase, 'e');
    EXPECT_EQ(app.heard[2].id, InputRouter::kLeftKeyTouch);
    EXPECT_EQ(app.heard[3].id, InputRouter::kRightKeyTouch);
    // The keys themselves reach keyboard listeners too.
    EXPECT_EQ(app.pressed, (std::vector<KeyCode>{KeyCode::Left, KeyCode::A, KeyCode::D}));
}

TEST_F(InputRouterTest, LosingFocusEndsHeldTouchesAndKeys) {
    router->keyEvent(KeyCode::Right, true);
    router->touchesBegan({0}, {{10, 10}});
    router->focusLost();
    // Two begans and then two cancels: the touch held by a key and the finger's touch are both
    // dropped, and neither is reported as ended.
    ASSERT_EQ(app.heard.size(), 4u);
    EXPECT_EQ(app.heard[2].phase, 'c');
    EXPECT_EQ(app.heard[3].phase, 'c');
    EXPECT_TRUE(router->activeTouches().empty());
    // The key-up that follows the return of focus starts nothing new.
    router->focusGained();
    // The key stopped counting as held when the focus went, so this release finds no touch to end
    // and the count stays at 4.
    router->keyEvent(KeyCode::Right, false);
    EXPECT_EQ(app.heard.size(), 4u);
}

TEST_F(InputRouterTest, StrayMovesAndEndsAreIgnoredAndARepeatedDownRestarts) {
    // Id 5 was never put down, so there is no touch to move or end.
    router->touchMoveTo(5, {1, 1});
    router->touchUpAt(5, {1, 1});
    EXPECT_TRUE(app.heard.empty());
    // A second down on a live id gives three entries: began, a cancel of the old touch, and a new
    // began whose start is the new point. Unlike touchesBegan, these calls take design points.
    router->touchDownAt(3, {10, 10});
    router->touchDownAt(3, {20, 20});
    ASSERT_EQ(app.heard.size(), 3u);
    EXPECT_EQ(app.heard[1].phase, 'c');
    EXPECT_EQ(app.heard[2].start, Vec2(20, 20));
}

TEST_F(InputRouterTest, WindowEventsBecomeTouchesAndKeys) {
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 256;
    e.button.y = 192;
    SDL_PushEvent(&e);
    // SDL_PushEvent copies the event, so the variable can be used again; it is zeroed because the
    // event is a union and old fields would otherwise be read as part of the next kind.
    e = {};
    e.type = SDL_MOUSEMOTION;
    // No button state is set on the motion, so it counts as a move because of the button press
    // before it.
    e.motion.x = 300;
    e.motion.y = 192;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_FINGERDOWN;
    // The system's finger id is not passed on: the mouse holds id 0, so this finger becomes 1. SDL
    // gives finger positions as fractions of the window, so 0.75 * 2048 = 1536 and 0.5 * 1536 =
    // 768.
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.75f;
    e.tfinger.y = 0.5f;
    SDL_PushEvent(&e);
    for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_BACKSPACE}) {
        e = {};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        SDL_PushEvent(&e);
        e.key.repeat = 1;  // auto-repeat is not a new press
        SDL_PushEvent(&e);
    }
    // The pushed events wait in SDL's queue until a frame is run, so nothing can be heard before
    // this call.
    driver->advance();
    ASSERT_EQ(app.heard.size(), 3u);
    EXPECT_EQ(app.heard[0].id, 0);
    EXPECT_EQ(app.heard[0].location, Vec2(512, 1152));
    EXPECT_EQ(app.heard[1].phase, 'm');
    EXPECT_EQ(app.heard[2].id, 1);
    EXPECT_EQ(app.heard[2].location, Vec2(1536, 768));
    // Four key-downs were queued, and the two marked as repeats are dropped; Escape and Backspace
    // both arrive as Back.
    EXPECT_EQ(app.pressed, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back}));
}

// A field that writes down what typing did to it.
struct FieldLog : TextInputTarget {
    std::string typed;
    int deletes = 0, submits = 0;
    void insertText(const std::string& utf8) override { typed += utf8; }
    void deleteBackward() override { ++deletes; }
    void submit() override { ++submits; }
};

void pushKey(SDL_Keycode key, bool down, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&e);
}
void pushText(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    SDL_strlcpy(e.text.text, text, sizeof e.text.text);
    SDL_PushEvent(&e);
}

// Through the real SDL window: typed text reaches the attached field only, the letters and Space
// that type it neither steer nor reach a listener, Backspace (held too) deletes and Enter submits;
// detached, keys are keys again and Backspace is the back key.
TEST_F(InputRouterTest, AnAttachedFieldTakesTheKeyboardsTyping) {
    FieldLog field;
    pushText("x");  // nothing types yet
    driver->advance();
    EXPECT_FALSE(SDL_IsTextInputActive());
    router->attachTextInput(&field);
    EXPECT_TRUE(SDL_IsTextInputActive());
    for (auto [key, text] : {std::pair{SDLK_a, "a"}, {SDLK_SPACE, " "}, {SDLK_d, "\xC3\xA9"}}) {
        pushKey(key, true);
        pushText(text);
        pushKey(key, false);
    }
    pushKey(SDLK_BACKSPACE, true);
    pushKey(SDLK_BACKSPACE, true, true);
    pushKey(SDLK_BACKSPACE, false);
    pushKey(SDLK_RETURN, true);
    pushKey(SDLK_RETURN, false);
    pushKey(SDLK_ESCAPE, true);
    driver->advance();
    router->text("\x1b[2J");  // control bytes and broken UTF-8 are no text
    router->text("\xC3");
    EXPECT_EQ(field.typed, "a \xC3\xA9");
    EXPECT_EQ(field.deletes, 2);
    EXPECT_EQ(field.submits, 1);
    EXPECT_TRUE(app.heard.empty());                                 // A and D held no half
    EXPECT_EQ(app.pressed, (std::vector<KeyCode>{KeyCode::Back}));  // Escape still closes the field

    router->detachTextInput(&field);
    EXPECT_FALSE(SDL_IsTextInputActive());
    pushKey(SDLK_BACKSPACE, true);
    pushText("b");
    pushKey(SDLK_a, true);
    driver->advance();
    EXPECT_EQ(field.typed, "a \xC3\xA9");
    EXPECT_EQ(field.deletes, 2);
    EXPECT_EQ(app.pressed, (std::vector<KeyCode>{KeyCode::Back, KeyCode::Back, KeyCode::A}));
    EXPECT_EQ(app.heard.size(), 1u);  // A holds the left half again
}

// A side held when a field starts typing still lets go when its key comes up; a pad keeps playing
// the on-screen keys through the focus ring (its A is Enter for the focus, not the field's submit).
TEST_F(InputRouterTest, KeysHeldBeforeTypingStillLetGoAndThePadIsNotTheFields) {
    FieldLog field;
    router->keyEvent(KeyCode::Left, true);
    router->attachTextInput(&field);
    router->keyEvent(KeyCode::Left, false);
    router->keyEvent(KeyCode::A, true);
    router->keyEvent(KeyCode::A, false);
    ASSERT_EQ(app.heard.size(), 2u);
    EXPECT_EQ(app.heard[1].phase, 'e');
    EXPECT_TRUE(router->activeTouches().empty());
    router->padButton(PadButton::A, true);
    router->padButton(PadButton::A, false);
    EXPECT_EQ(field.submits, 0);
    router->detachTextInput(&field);
}

TEST(KeyNames, ScriptNamesMapToEngineKeys) {
    EXPECT_EQ(keyCodeFromName("left"), KeyCode::Left);
    EXPECT_EQ(keyCodeFromName("D"), KeyCode::D);
    EXPECT_EQ(keyCodeFromName("escape"), KeyCode::Back);
    EXPECT_EQ(keyCodeFromName("backspace"), KeyCode::Backspace);
    EXPECT_EQ(static_cast<int>(keyCodeFromName("back")), 6);
    EXPECT_EQ(keyCodeFromName("space"), KeyCode::Space);
    EXPECT_EQ(keyCodeFromName("hyperdrive"), KeyCode::None);
}

}  // namespace
}  // namespace zen::test
