// A whole game without a pointer: once with the keyboard only, once with a gamepad only. Each run
// leaves the splash, finds Play with the focus ring, starts a game, pauses and resumes it, loses
// every ball and goes home from the game-over screen.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "HelloWorldScene.h"
#include "MenuScene.h"
#include "Splash.h"
#include "WholeAppFixture.h"
#include "engine/input/InputRouter.h"
#include "engine/platform/Director.h"
#include "engine/platform/GLView.h"
#include "engine/storage/SettingsStore.h"

namespace {

using zen::KeyCode;
using zen::PadButton;
using zen::test::runningLayer;

// What a player presses: keys, or the pad's buttons that stand for them.
struct Controls {
    const char* name;
    std::vector<std::function<void(zen::InputRouter&, bool)>> toPlay;  // focus moves that reach Play
    std::function<void(zen::InputRouter&, bool)> press;                // press the focused button
    std::function<void(zen::InputRouter&, bool)> pause;                // pause / resume in play
    std::function<void(zen::InputRouter&, bool)> steer;                // hold one side
    std::function<void(zen::InputRouter&, bool)> back;                 // the back key
};

const Controls kKeyboard{
    "keyboard",
    {5, [](zen::InputRouter& r, bool down) { r.keyEvent(KeyCode::Tab, down); }},  // the top row, Invite, then Play
    [](zen::InputRouter& r, bool down) { r.keyEvent(KeyCode::Enter, down); },
    [](zen::InputRouter& r, bool down) { r.keyEvent(KeyCode::Back, down); },
    [](zen::InputRouter& r, bool down) { r.keyEvent(KeyCode::Left, down); },
    [](zen::InputRouter& r, bool down) { r.keyEvent(KeyCode::Back, down); },
};

const Controls kPad{
    "pad",
    // the ring comes up on the first button, down to the bottom row, along to Board, up to Play
    {[](zen::InputRouter& r, bool down) { r.padButton(PadButton::DpadDown, down); },
     [](zen::InputRouter& r, bool down) { r.padButton(PadButton::DpadDown, down); },
     [](zen::InputRouter& r, bool down) { r.padButton(PadButton::DpadLeft, down); },
     [](zen::InputRouter& r, bool down) { r.padButton(PadButton::DpadUp, down); }},
    [](zen::InputRouter& r, bool down) { r.padButton(PadButton::A, down); },
    [](zen::InputRouter& r, bool down) { r.padButton(PadButton::Start, down); },
    [](zen::InputRouter& r, bool down) { r.padButton(PadButton::LeftShoulder, down); },
    [](zen::InputRouter& r, bool down) { r.padButton(PadButton::B, down); },
};

class KeyboardPadPlayTest : public ::testing::TestWithParam<Controls> {
protected:
    void TearDown() override { whole.shutDown(); }
    bool boot() {
        return whole.boot([] {
            auto& s = zen::SettingsStore::instance();
            s.setIntegerForKey("LastYear", 9999);  // no daily box over the menus
            s.setIntegerForKey("FirstGame", 1);    // the tutorial is for touch screens
        });
    }
    zen::InputRouter& router() { return *zen::Director::getInstance()->getOpenGLView()->getInputRouter(); }
    void step() { whole.step(); }
    bool runUntil(const std::function<bool()>& done, float seconds) { return whole.runUntil(done, seconds); }
    void tap(const std::function<void(zen::InputRouter&, bool)>& control) {
        control(router(), true);
        step();
        control(router(), false);
        step();
    }
    std::string focusedName() {
        zen::Node* n = router().focus().focused();
        return n ? n->getName() : "";
    }
    zen::test::WholeApp whole;
};

TEST_P(KeyboardPadPlayTest, StartPauseResumeLoseAndGoHome) {
    const Controls& c = GetParam();
    if (!boot()) GTEST_SKIP() << "no offscreen GL context";

    // The splash gives way to a key or button.
    step();
    ASSERT_NE(runningLayer<Splash>(), nullptr);
    tap(c.press);
    ASSERT_TRUE(runUntil([] { return runningLayer<MenuScene>() != nullptr; }, 2));

    // The focus ring walks to Play.
    for (const auto& move : c.toPlay) tap(move);
    ASSERT_EQ(focusedName(), "Play.PNG");
    tap(c.press);
    HelloWorld* game = nullptr;
    ASSERT_TRUE(runUntil(
        [&] {
            game = runningLayer<HelloWorld>();
            return game && game->world && !game->inputLocked;
        },
        10));

    // Pause and resume.
    tap(c.pause);
    ASSERT_TRUE(runUntil([&] { return whole.driver().findNode("pauseMenu") != nullptr; }, 3));
    tap(c.pause);
    ASSERT_TRUE(runUntil([&] { return whole.driver().findNode("pauseMenu") == nullptr && !game->inputLocked; }, 3));

    // Held to one side, the board tilts until the ball rolls off; three times.
    for (int life = 3; life > 0; --life) {
        SCOPED_TRACE(life);
        // A lost ball waits for a touch: one press of the side goes on (and steers nothing).
        if (game->messageLabel->getString() == "Touch to Continue") tap(c.steer);
        EXPECT_EQ(game->messageLabel->getString(), "");
        c.steer(router(), true);
        ASSERT_TRUE(runUntil([&] { return game->lives < life; }, 40));
        c.steer(router(), false);
        step();
    }
    EXPECT_TRUE(game->gameStopped);

    // The revival offer gives way to the game-over page; the back key goes home from there.
    ASSERT_TRUE(runUntil([&] { return whole.driver().findNode("gameOverMenu") != nullptr; }, 10));
    tap(c.back);
    ASSERT_TRUE(runUntil([] { return runningLayer<MenuScene>() != nullptr; }, 2));
}

INSTANTIATE_TEST_SUITE_P(WithoutAPointer, KeyboardPadPlayTest, ::testing::Values(kKeyboard, kPad),
                         [](const auto& tested) { return std::string(tested.param.name); });

}  // namespace
