// The desktop command line and input scripts.
#include <gtest/gtest.h>

#include "host/CommandLine.h"
#include "host/InputScript.h"

namespace host {
namespace {

// Takes the list by value so that the program name can go in front, as it does in main's argv; an
// empty list therefore still parses with a count of 1. Unlike main's argv, the array has no null
// pointer after its last entry, so the count is its only bound.
ParseResult parse(std::vector<const char*> args) {
    args.insert(args.begin(), "zorvane");
    return parseCommandLine(static_cast<int>(args.size()), args.data());
}

TEST(CommandLine, SetValuesAreTypedByHowTheyAreWritten) {
    struct Case {
        const char* text;
        int index;  // 0 int, 1 float, 2 string
    };
    // A decimal point is what separates a float from text: "2." and ".5" are floats, while "1e5"
    // without a point stays a string. Numbers that don't fit their type fall back to string as
    // well: 99999999999 is past a 32-bit int, and 1.0e39 is past the largest float, about
    // 3.403e38, which 3.4e38 still fits under.
    const Case cases[] = {
        {"12", 0}, {"-3", 0},          {"+7", 0},     {"0", 0},       {"1.5", 1},    {"-0.25", 1}, {".5", 1},
        {"2.", 1}, {"Music_On", 2},    {"", 2},       {"1e5", 2},     {"1.2.3", 2},  {"v1.2", 2},  {"12a", 2},
        {"-", 2},  {"99999999999", 2}, {"1.0e39", 2}, {"-1.0e39", 2}, {"3.4e38", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(static_cast<int>(parseSettingValue(c.text).index()), c.index);
    }
    // The index shows only which type was chosen, so the values are checked separately. std::get
    // throws if the variant holds another type, which also fails the test.
    EXPECT_EQ(std::get<int>(parseSettingValue("-3")), -3);
    EXPECT_FLOAT_EQ(std::get<float>(parseSettingValue("1.5")), 1.5f);
}

TEST(CommandLine, OptionsFillTheirFields) {
    ParseResult r = parse({"--headless",
                           "--frames",
                           "120",
                           "--dt",
                           "0.02",
                           "--window",
                           "1920x1080",
                           "--data-dir",
                           "/tmp/z",
                           "--set",
                           "Music=Music_Off",
                           "--set",
                           "TotalEarnedCoins=500",
                           "--set",
                           "Eq=a=b",
                           "--input",
                           "in.txt",
                           "--dump",
                           "d.json",
                           "--trace",
                           "t.jsonl",
                           "--screenshot",
                           "s.png",
                           "--scene",
                           "game",
                           "--demo-ads",
                           "--leaderboard"});
    ASSERT_TRUE(r.ok()) << r.error;
    const Options& o = r.options;
    EXPECT_EQ(o.app.view.backend, "offscreen");
    EXPECT_TRUE(o.app.recordAudio);
    EXPECT_EQ(o.app.maxFrames, 120);
    EXPECT_DOUBLE_EQ(o.app.fixedDt, 0.02);
    EXPECT_EQ(o.app.view.frameWidth, 1920);
    EXPECT_EQ(o.app.view.frameHeight, 1080);
    EXPECT_EQ(o.app.dataDir, "/tmp/z");
    // Has to be an ASSERT: the lines below index the list and would read past its end if a setting
    // were lost.
    ASSERT_EQ(o.settings.size(), 3u);
    EXPECT_EQ(o.settings[0].key, "Music");
    EXPECT_EQ(std::get<int>(o.settings[1].value), 500);
    // Only the first equals sign splits a setting, so "Eq=a=b" gives the key "Eq" and the value
    // "a=b".
    EXPECT_EQ(o.settings[2].key, "Eq");
    EXPECT_EQ(std::get<std::string>(o.settings[2].value), "a=b");
    EXPECT_EQ(o.inputFile, "in.txt");
    EXPECT_EQ(o.dumpFile, "d.json");
    EXPECT_EQ(o.traceFile, "t.jsonl");
    EXPECT_EQ(o.screenshotFile, "s.png");
    EXPECT_EQ(o.startScene, "game");
    EXPECT_TRUE(o.demoAds);
    EXPECT_TRUE(o.printLeaderboard);

    // With no options each field keeps its default. A maxFrames of 0 is such a default only;
    // "--frames 0" on the command line is refused, as the bad argument list below shows.
    const ParseResult defaults = parse({});
    ASSERT_TRUE(defaults.ok());
    EXPECT_EQ(defaults.options.app.view.backend, "sdl");
    EXPECT_EQ(defaults.options.app.view.frameWidth, 1024);
    EXPECT_EQ(defaults.options.app.view.frameHeight, 768);
    EXPECT_EQ(defaults.options.app.maxFrames, 0);
}

TEST(CommandLine, FrameRangeChoosesWhichFramesAreSavedAndWhere) {
    struct Case {
        std::vector<const char*> args;
        std::vector<long> saved;  // of frames 1..30
    };
    // A range reads first:last:step, with a step of 1 when left out and the last frame included.
    // For 10:21:5 the frames are 10, 15 and 20, since the next one, 25, is past 21. For 25:0:4
    // they run 25, 29 and on, and 33 is outside the 30 frames asked about.
    const Case cases[] = {
        {{"--frames-dir", "shots"}, {}},  // every frame (checked below)
        {{"--frames-dir", "shots", "--frame-range", "10:20:5"}, {10, 15, 20}},
        {{"--frames-dir", "shots", "--frame-range", "10:21:5"}, {10, 15, 20}},
        {{"--frames-dir", "shots", "--frame-range", "28:30"}, {28, 29, 30}},
        {{"--frame-range", "25:0:4", "--frames-dir", "shots"}, {25, 29}},  // no end; either order
        {{}, {}},                                                          // off
    };
    for (const Case& c : cases) {
        const ParseResult r = parse(c.args);
        ASSERT_TRUE(r.ok()) << r.error;
        const FrameCapture& f = r.options.frameCapture;
        std::vector<long> saved;
        for (long frame = 1; frame <= 30; ++frame)
            if (f.wants(frame)) saved.push_back(frame);
        // Two arguments mark the row that gives a folder and no range; its list is empty in the
        // table and stands for all 30 frames. Another row with two arguments would be taken for
        // the same case. The message in the other branch tests for an empty list first because
        // back() on an empty vector is undefined.
        if (c.args.size() == 2)
            EXPECT_EQ(saved.size(), 30u);
        else
            EXPECT_EQ(saved, c.saved) << (c.args.empty() ? "no options" : c.args.back());
    }
    // Frame numbers are padded to six digits but not cut, so 42 becomes 000042 and 1234567 keeps
    // its seven. A folder that already ends in a slash doesn't get a second one.
    FrameCapture f;
    f.dir = "out";
    EXPECT_EQ(f.fileFor(42), "out/frame-000042.png");
    f.dir = "out/";
    EXPECT_EQ(f.fileFor(1234567), "out/frame-1234567.png");
    EXPECT_NE(usage("zorvane", {}).find("--frame-range N:M:K"), std::string::npos);
}

TEST(CommandLine, BadArgumentsAreRejectedWithAReason) {
    // The option at fault must be the last option in its row, because the loop below looks for
    // that name in the error.
    const std::vector<std::vector<const char*>> bad = {
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-1"},
        {"--dt", "0"},
        {"--dt", "abc"},
        {"--window", "1024"},
        {"--window", "0x0"},
        {"--window", "800x"},
        {"--set", "=1"},
        {"--set", "novalue"},
        {"--input"},
        {"--scene"},
        {"--bogus"},
        {"--frames", "0"},
        {"--dt", "-1"},
        {"--dt", "nan"},
        {"--dt", "11"},
        {"--window", "16384x16384"},
        {"--window", "99999999999x768"},
        {"--window", "1024x-768"},
        {"--data-dir"},
        {"--dump"},
        {"--trace"},
        {"--screenshot"},
        {"--set"},
        {"--frames-dir"},
        {"--frame-range", "1:10"},  // a range without a folder
        {"--frames-dir", "f", "--frame-range", "0:10"},
        {"--frames-dir", "f", "--frame-range", "10:5"},
        {"--frames-dir", "f", "--frame-range", "1:10:0"},
        {"--frames-dir", "f", "--frame-range", "5"},
        {"--frames-dir", "f", "--frame-range", "1:2:3:4"},
        {"--frames-dir", "f", "--frame-range", "a:b"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0] + std::string(" ") + (args.size() > 1 ? args[1] : ""));
        const ParseResult r = parse(args);
        EXPECT_FALSE(r.ok());
        // The message names the option at fault: the last one given.
        std::string option;
        // rfind with position 0 can match only at the start, so this is a prefix test. A value
        // such as "-1" has a single dash and isn't mistaken for an option.
        for (const char* a : args)
            if (std::string(a).rfind("--", 0) == 0) option = a;
        EXPECT_NE(r.error.find(option), std::string::npos) << r.error;
        // Only an option the parser doesn't know sets this flag; a known option with a missing or
        // bad value leaves it false.
        EXPECT_EQ(r.unknownOption, std::string(args[0]) == "--bogus");
    }
    // The error states the size limit, and the next line shows that a side of exactly 8192 is
    // still accepted.
    EXPECT_NE(parse({"--window", "16384x16384"}).error.find("8192"), std::string::npos);
    EXPECT_TRUE(parse({"--window", "8192x16"}).ok());
}

TEST(InputScript, LinesBecomeTimedEventsAndBadLinesNameTheirNumber) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(
        script.parse("# steer left, then both\n"
                     "1 down 0 512 700\n"
                     "\n"
                     "3 move 0 520.5 710\n"
                     "5 up 0 520 710\n"
                     "6 key down left\n"
                     "9 key up Escape\n",
                     error))
        << error;
    const auto& e = script.events();
    // Seven lines give five events: the comment and the blank line add none.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].frame, 1);
    EXPECT_EQ(e[0].kind, InputEvent::Kind::TouchDown);
    EXPECT_EQ(e[1].point, zen::Vec2(520.5f, 710));
    EXPECT_EQ(e[3].kind, InputEvent::Kind::KeyDown);
    EXPECT_EQ(e[3].key, zen::KeyCode::Left);
    // The script's "Escape" arrives as the Back key, and key names may be written with a capital.
    EXPECT_EQ(e[4].key, zen::KeyCode::Back);

    // A byte-order mark before the first line is not part of it.
    ASSERT_TRUE(
        script.parse("\xEF\xBB\xBF"
                     "1 key down left\n",
                     error))
        << error;
    // The same script object held five events before, so a count of 1 also shows that parse
    // replaces earlier events rather than adding to them.
    ASSERT_EQ(script.events().size(), 1u);
    EXPECT_EQ(script.events()[0].frame, 1);

    for (const char* line : {"0 down 0 1 1", "x down 0 1 1", "2 press 0 1 1", "2 down 0 1", "2 key hold left",
                             "2 key down warp", "2 up 0 1 1 extra"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(script.parse(std::string("1 down 0 1 1\n") + line + "\n", error));
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
        EXPECT_TRUE(script.events().empty());
    }
}

// Typed text: quoted, spaces kept, \" and \\ the only escapes; empty, oversized, control or broken
// UTF-8 text is refused with its line.
TEST(InputScript, TextLinesCarryTypedTextWithinBounds) {
    InputScript script;
    std::string error;
    // The first line ends in CR LF and the second in LF alone; the carriage return must not end up
    // in the text or break the line.
    ASSERT_TRUE(script.parse("2 text \"Ada L\\\"x\\\\ \"\r\n3 text \"\xC3\xB6\"\n", error)) << error;
    ASSERT_EQ(script.events().size(), 2u);
    EXPECT_EQ(script.events()[0].kind, InputEvent::Kind::Text);
    EXPECT_EQ(script.events()[0].text, "Ada L\"x\\ ");
    EXPECT_EQ(script.events()[1].text, "\xC3\xB6");
    // "\xC3" is a UTF-8 lead byte without its continuation, and "\xC0\xAF" is an overlong form of
    // a slash, which UTF-8 forbids. The 257 characters are one more than the 256 accepted at the
    // end of this test.
    const std::string bad[] = {
        "1 text Ada",      "1 text \"\"",     "1 text \"open",       "1 text \"a\\nb\"",
        "1 text \"a\tb\"", "1 text \"\xC3\"", "1 text \"\xC0\xAF\"", "1 text \"" + std::string(257, 'x') + "\"",
        "1 text \"a\" b"};
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(script.parse("1 key down tab\n" + line + "\n", error));
        EXPECT_NE(error.find("line 2"), std::string::npos) << error;
    }
    EXPECT_TRUE(script.parse("1 text \"" + std::string(256, 'x') + "\"\n", error)) << error;
}

// A script is outside input: a line or a file past any real script's size is refused with one clear
// message, and a bad line is quoted only by its start, with control bytes escaped.
TEST(InputScript, OversizedInputIsRefusedAndBadLinesAreQuotedSafely) {
    InputScript script;
    std::string error;
    struct Case {
        std::string text;
        const char* says;
        std::string mustNotSay;
    };
    // The first line would be valid but for its trailing spaces, so only its length can be at
    // fault. The second holds a raw escape sequence that must come back as visible text, and the
    // third must be cut before 100 of its 5000 letters are quoted.
    const Case cases[] = {
        {"1 down 0 1 1 " + std::string(InputScript::kMaxLineBytes, ' ') + "\n", "longer than 4096 bytes", ""},
        {"1 warp\x01\x1b[2J\n", "\\x01\\x1b[2J", "\x1b"},
        {"1 warp" + std::string(5000, 'z') + "\n", "zzz...", std::string(100, 'z')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        EXPECT_FALSE(script.parse(c.text, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // An empty search string is found at position 0 of any message, so a case with nothing to
        // forbid has to skip this check.
        if (!c.mustNotSay.empty()) {
            EXPECT_EQ(error.find(c.mustNotSay), std::string::npos) << error;
        }
        EXPECT_LT(error.size(), 200u);
    }
    // A device without end is refused at the limit, not read until memory runs out.
    EXPECT_FALSE(script.load("/dev/zero", error));
    // The error is shortened in the failure output so that a message carrying file content can't
    // flood the log.
    EXPECT_NE(error.find("larger than 64 MB"), std::string::npos) << error.substr(0, 200);
}

}  // namespace
}  // namespace host
