// Replays: the format's strict reader, and playback that reaches the recorded game's score, the
// same every time, while an edited replay does not.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <iterator>

#include "host/replay/Replay.h"
#include "host/replay/ReplayCheck.h"
#include "replay/RecordedGames.h"

namespace {

using host::replay::Replay;

// Four steps make four frames, and frame numbers run up to 4: the last event and the last reward
// sit on the final frame, which the reader must still accept. The refusal tests change one field
// of this replay at a time, so it has to stay valid as a whole.
Replay smallReplay() {
    Replay r;
    r.build = host::replay::currentBuild();
    r.randomState = {1, 2, 3};
    r.board = 4;
    r.ball = 2;
    r.magnets = 3;
    r.claimedScore = 77;
    r.dts = {0.016f, 0.016f, 0.02f, 0.016f};
    zen::InputRecord touch;
    touch.ids = {0, 1};
    touch.points = {{10, 20}, {30, 40}};
    zen::InputRecord key;
    key.op = zen::InputRecord::Op::Key;
    key.code = 5;
    key.pressed = true;
    zen::InputRecord axis;
    axis.op = zen::InputRecord::Op::PadAxis;
    axis.code = 1;
    axis.value = -0.5f;
    r.events = {{1, touch}, {3, key}, {4, axis}};
    // The last point differs from the first two, so a location mixed up with another point of the
    // touch shows in the round trip.
    r.held.touches = {{101, {1536, 768}, {1536, 768}, {1540, 770}}};
    r.held.rightHolds = {27};
    r.held.stickX = 0.75f;
    r.boxes = {{"You just earned 100000 coins of the day.", "Daily Coins"}};
    r.rewardFrames = {2, 4};
    return r;
}

TEST(ReplayFormat, ReadsBackWhatItWrote) {
    const Replay r = smallReplay();
    Replay back;
    std::string error;
    // Stops the test here on failure, since the checks below would read an unfilled replay. The
    // size assertions further down likewise guard the indexing that follows them.
    ASSERT_TRUE(host::replay::decode(host::replay::encode(r), back, error)) << error;
    EXPECT_EQ(back.build, r.build);
    EXPECT_EQ(back.randomState, r.randomState);
    EXPECT_EQ(back.board, 4);
    EXPECT_EQ(back.magnets, 3);
    EXPECT_EQ(back.claimedScore, 77);
    // Compared exactly, not nearly: playback repeats the game from these steps, so the format must
    // give back the very same floats.
    EXPECT_EQ(back.dts, r.dts);
    ASSERT_EQ(back.events.size(), 3u);
    EXPECT_EQ(back.events[0].input.points[1].y, 40);
    EXPECT_EQ(back.events[1].input.code, 5);
    EXPECT_EQ(back.events[2].input.value, -0.5f);
    ASSERT_EQ(back.held.touches.size(), 1u);
    EXPECT_EQ(back.held.touches[0].id, 101);
    EXPECT_EQ(back.held.touches[0].location, zen::Vec2(1540, 770));
    EXPECT_EQ(back.held.rightHolds, std::vector<int>{27});
    EXPECT_EQ(back.held.stickX, 0.75f);
    ASSERT_EQ(back.boxes.size(), 1u);
    EXPECT_EQ(back.boxes[0].title, "Daily Coins");
    // The extra parentheses keep the comma between the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(back.rewardFrames, (std::vector<uint32_t>{2, 4}));
}

// Replays written before held input, boxes and rewards were kept (version 1) still read, with none.
TEST(ReplayFormat, ReadsTheFirstVersionToo) {
    // The newer sections are emptied first so that each takes its smallest size, which makes the
    // tail to cut off a fixed length.
    Replay r = smallReplay();
    r.held = {};
    r.boxes.clear();
    r.rewardFrames.clear();
    std::string bytes = host::replay::encode(r);
    bytes.resize(bytes.size() - 14);  // the empty held-input, box and reward sections
    // The byte right after the four-byte mark holds the version. Without this change the reader
    // would expect the sections just cut off.
    bytes[4] = 1;
    Replay back;
    std::string error;
    ASSERT_TRUE(host::replay::decode(bytes, back, error)) << error;
    EXPECT_EQ(back.events.size(), 3u);
    EXPECT_TRUE(back.held.empty());
    EXPECT_TRUE(back.boxes.empty());
}

TEST(ReplayFormat, RefusesMalformedReplaysBeforePlaying) {
    // The cuts run from 0 to one byte short of the whole, so empty input is covered as well.
    const std::string good = host::replay::encode(smallReplay());
    Replay out;
    std::string error;
    // Every cut is refused, never read past its end.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(host::replay::decode(good.substr(0, n), out, error)) << "cut at " << n;

    // Relies on encode writing bad values as they stand: the refusal has to come from decode,
    // which is what is tested here.
    auto edited = [&](const std::function<void(Replay&)>& edit) {
        Replay r = smallReplay();
        edit(r);
        return host::replay::encode(r);
    };
    // NaN compares false with everything, so a range test such as "below the least or above the
    // most" would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The reasons also pin down which rule speaks. The oversized bytes are all 'Z' and no replay
    // either, yet must be called too big, so size is judged first. 20000 steps of 1.0 s are about
    // 5.6 hours: each step passes alone and only their sum is refused, while a single step of 10 s
    // fails as a step.
    const struct {
        const char* what;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"not a replay", "ZRPX" + good.substr(4), "not a replay"},
        {"a byte left over", good + "x", "bytes after"},
        {"too big", std::string(host::replay::kMaxBytes + 1, 'Z'), "too big"},
        {"a step that is not a number", edited([&](Replay& r) { r.dts[1] = nan; }), "time step"},
        {"a step of ten seconds", edited([](Replay& r) { r.dts[0] = 10; }), "time step"},
        {"hours of play", edited([](Replay& r) { r.dts.assign(20000, 1.0f); }), "too long"},
        {"an event after the last frame", edited([](Replay& r) { r.events[2].frame = 9; }), "out of order"},
        {"events out of order", edited([](Replay& r) { r.events[0].frame = 4; }), "out of order"},
        {"a touch far outside", edited([](Replay& r) { r.events[0].input.points[0].x = 1e9f; }), "out of range"},
        {"no such board", edited([](Replay& r) { r.board = 12; }), "board"},
        {"a held touch far outside", edited([](Replay& r) { r.held.touches[0].start.y = -1e9f; }), "held touch"},
        {"a stick past its end", edited([](Replay& r) { r.held.stickY = 3; }), "stick"},
        {"a reward after the last frame", edited([](Replay& r) {
             r.rewardFrames = {2, 9};
         }),
         "ad reward"},
        {"rewards out of order", edited([](Replay& r) {
             r.rewardFrames = {4, 2};
         }),
         "ad reward"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(host::replay::decode(c.bytes, out, error)) << c.what;
        // Matching the reason shows that the intended rule refused the bytes, not some other one
        // that happened to fail.
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    }
}

class ReplayPlayback : public ::testing::Test {
protected:
    host::replay::CheckResult check(const std::string& bytes) {
        return host::replay::checkBytes(bytes, {ZORVANE_ASSET_DIR});
    }
    // Decodes afresh on each call, so a caller may edit its copy without touching the shared
    // recording. It uses EXPECT because ASSERT cannot be used in a function that returns a value;
    // callers check first that the recording is not empty.
    Replay recorded() {
        Replay r;
        std::string error;
        EXPECT_TRUE(host::replay::decode(zen::test::gameA().replay, r, error)) << error;
        return r;
    }
};

TEST_F(ReplayPlayback, ARecordedGameReachesItsScoreEveryTime) {
    const zen::test::RecordedGame& game = zen::test::gameA();
    ASSERT_FALSE(game.replay.empty()) << "the recorded run failed";
    // The score stays -1 when the log held no score line, so this also catches a run that ended
    // well but submitted nothing.
    ASSERT_GT(game.score, 0);
    const auto first = check(game.replay);
    EXPECT_TRUE(first.accepted) << first.reason;
    EXPECT_EQ(first.reachedScore, game.score);
    // Run again in the same process, so anything the first playback left behind would show as a
    // different score or frame count.
    const auto second = check(game.replay);
    EXPECT_TRUE(second.accepted) << second.reason;
    EXPECT_EQ(second.reachedScore, first.reachedScore);
    EXPECT_EQ(second.frames, first.frames);
}

TEST_F(ReplayPlayback, AnEditedReplayIsRefused) {
    ASSERT_FALSE(zen::test::gameA().replay.empty());
    const struct {
        const char* what;
        std::function<void(Replay&)> edit;
    } forgeries[] = {
        {"a higher claimed score", [](Replay& r) { r.claimedScore += 500; }},
        {"another random state",
         [](Replay& r) {
             r.randomState = {0x1234, 0x5678, 0x9abc};
         }},
        {"a frame's input dropped (the ball lost later)",
         [](Replay& r) {
             // Drops only the first key press after frame 600, about 10 s in at 60 frames a
             // second. The return must follow the erase at once, because erase invalidates the
             // iterator. If no such press existed, the replay would stay unedited and the test
             // would fail.
             for (auto it = r.events.begin(); it != r.events.end(); ++it)
                 if (it->input.op == zen::InputRecord::Op::Key && it->input.pressed && it->frame > 600) {
                     r.events.erase(it);
                     return;
                 }
         }},
        {"the frames after game over cut", [](Replay& r) { r.dts.resize(r.dts.size() - 30); }},
        {"another build", [](Replay& r) { r.build = "web-1.0.0-wasm32"; }},
    };
    for (const auto& f : forgeries) {
        // Each forgery starts from a fresh copy, so a refusal is down to that one edit.
        Replay r = recorded();
        f.edit(r);
        const auto result = check(host::replay::encode(r));
        EXPECT_FALSE(result.accepted) << f.what;
        EXPECT_FALSE(result.reason.empty()) << f.what;
    }
}

// A game the binary records from its own script and settings (headless, drawn).
zen::test::RecordedGame recordWith(const std::string& name, const std::string& script, const std::string& settings,
                                   int frames = 2000) {
    zen::test::TempDir dir;
    // The temporary stream closes at the end of this statement, so the script is fully on disk
    // before the binary starts.
    std::ofstream(dir.file(name + ".txt")) << script;
    // The run works inside the temporary folder, so the script, data, replay and log can go by
    // relative names. The settings go in unquoted for the shell to split into separate options.
    const std::string cmd = "cd '" + dir.path() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 300 '" +
                            ZORVANE_BINARY + "' --headless --dt 0.0166667 --frames " + std::to_string(frames) +
                            " --scene game " + settings + " --input " + name + ".txt --data-dir data --replay-out " +
                            name + ".zrpl > " + name + ".log 2>&1";
    zen::test::RecordedGame game;
    const int status = std::system(cmd.c_str());
    // A crash, a non-zero exit or the 300 s timeout all return an empty replay and a score of -1,
    // which callers must check for.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return game;
    game.replay = dir.read(name + ".zrpl");
    const std::string log = dir.read(name + ".log"), stored = "leaderboard 0: score ";
    // Takes the last score line, as the shared recordings do. The number needs no cutting out,
    // since atoi stops at the first character that is not a digit.
    if (size_t at = log.rfind(stored); at != std::string::npos)
        game.score = std::atoi(log.c_str() + at + stored.size());
    return game;
}

// A fixture that cannot be opened gives an empty string, not an error.
std::string script(const std::string& name = "full-round.txt") {
    std::ifstream in(std::string(ZORVANE_FIXTURE_DIR) + "/game/scripted/" + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Honest games that depend on more than the input during play verify: a key held since before the
// game (it steers from "Go" on, and its release reaches the game), the daily-coins box a launch
// straight into a game shows (it takes the first tap), and a revival paid by the demo video ad
// (its reward comes from another thread). Without what the replay keeps of each, the same game
// plays differently and is refused.
TEST_F(ReplayPlayback, GamesWithHeldInputABoxOrAnAdRewardVerify) {
    // Each case pairs a test that the recording kept the extra input with an edit that removes
    // just that. The box case is the one that leaves out LastYear=9999. The ad case gets 4000
    // frames, about 67 s of play against 33 s for the others.
    const struct {
        const char* what;
        std::string script, settings;
        int frames;
        std::function<bool(const Replay&)> kept;
        std::function<void(Replay&)> forget;
    } cases[] = {
        {"a key held from before the game", "1 key down right\n239 key up right\n" + script(),
         "--set LastYear=9999 --set FirstGame=1", 2000,
         [](const Replay& r) { return !r.held.rightHolds.empty() && !r.held.touches.empty(); },
         [](Replay& r) { r.held = {}; }},
        {"the launch's daily box over the game", script(), "--set FirstGame=1", 2000,
         [](const Replay& r) { return r.boxes.size() == 1 && r.boxes[0].title == "Daily Coins"; },
         [](Replay& r) { r.boxes.clear(); }},
        {"a revival paid by the demo ad", script("ad-revival.txt"), "--set LastYear=9999 --set FirstGame=1 --demo-ads",
         4000, [](const Replay& r) { return r.demoAds && r.rewardFrames.size() == 1; },
         [](Replay& r) { r.rewardFrames.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const zen::test::RecordedGame game = recordWith("game", c.script, c.settings, c.frames);
        ASSERT_FALSE(game.replay.empty()) << "the recorded run failed";
        Replay r;
        std::string error;
        ASSERT_TRUE(host::replay::decode(game.replay, r, error)) << error;
        // If the recording lacked the extra input, removing it below would change nothing and the
        // last check would prove nothing.
        EXPECT_TRUE(c.kept(r));
        const auto result = check(game.replay);
        EXPECT_TRUE(result.accepted) << result.reason;
        EXPECT_EQ(result.reachedScore, game.score);
        // Edits the decoded copy; the recorded bytes that were just accepted stay as they are.
        c.forget(r);
        EXPECT_FALSE(check(host::replay::encode(r)).accepted) << "the same game plays the same without it";
    }
}

}  // namespace
