// The desktop binary as a player starts it: every bad start ends at once with a clear message and a
// non-zero exit, and what it writes is what it promises.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/services/ServicesTestSupport.h"
#include "engine/storage/DataFolderLock.h"
#include "rapidjson/document.h"

namespace {

using zen::test::TempDir;

struct GameRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

std::string quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the game binary with `args` (and `env` before it), at most 60 seconds.
GameRun runGame(const std::vector<std::string>& args, const std::string& env = "") {
    std::string cmd =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + env + " timeout 60 " + quoted(ZORVANE_BINARY);
    for (const std::string& a : args) cmd += " " + quoted(a);
    cmd += " 2>&1";
    GameRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), pipe)) > 0) run.output.append(buf.data(), n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    return run;
}

TEST(BinaryExit, BadStartsEndWithAReasonAndANonZeroExit) {
    TempDir dir;
    dir.write("steer.txt", "1 key down left\n");
    std::filesystem::create_directories(dir.file("folder"));
    struct Case {
        std::vector<std::string> args;
        std::string env;
        const char* says;  // part of the message
    };
    const std::string data = dir.file("data");
    const std::string played = dir.file("played");  // for the starts that get as far as playing
    const std::vector<Case> cases = {
        {{"--frames", "-1"}, "", "--frames"},
        {{"--frames", "0"}, "", "--frames"},
        {{"--dt", "0"}, "", "--dt"},
        {{"--window", "0x0"}, "", "--window"},
        {{"--window", "16384x16384"}, "", "8192"},
        {{"--frames"}, "", "--frames"},
        {{"--input", dir.file("none.txt")}, "", "none.txt"},
        {{"--input", dir.file("folder")}, "", "is a folder"},
        {{"--headless", "--frames", "2", "--dump", dir.file("no/such/folder/d.json")}, "", "cannot write"},
        {{"--headless", "--frames", "2", "--screenshot", dir.file("folder")}, "", "is a folder"},
        {{"--headless", "--frames", "2", "--trace", "/proc/no-such/t.jsonl"}, "", "cannot write"},
        {{"--headless", "--frames", "2", "--data-dir", data},
         "ZORVANE_ASSET_DIR=" + dir.file("no-assets"),
         "pictures and sounds are missing"},
        {{"--headless", "--frames", "2", "--data-dir", data},
         "ZORVANE_ASSET_DIR=" + dir.file("folder"),
         "pictures and sounds are missing"},
        {{"--scene", "nowhere", "--headless", "--frames", "2", "--data-dir", data}, "", "unknown scene"},
        // A screenshot is written beside its name and renamed over it: only a regular file may be replaced.
        {{"--headless", "--frames", "2", "--data-dir", played, "--screenshot", "/dev/full"}, "", "not a regular file"},
        {{"--headless", "--frames", "2", "--data-dir", played, "--screenshot", dir.file("fifo")},
         "",
         "not a regular file"},
        {{"--headless", "--frames", "2", "--data-dir", played, "--screenshot", dir.file("link.png")},
         "",
         "not a regular file"},
        // Outputs that cannot be written fail the run.
        {{"--headless", "--frames", "2", "--data-dir", played, "--trace", "/dev/full"}, "", "could not be written"},
        {{"--headless", "--frames", "2", "--data-dir", played, "--frames-dir", dir.file("frames")},
         "",
         "cannot save frame 1"},
    };
    mkfifo(dir.file("fifo").c_str(), 0644);
    dir.write("target.png", "keep me");
    std::filesystem::create_symlink(dir.file("target.png"), dir.file("link.png"));
    std::filesystem::create_directories(dir.file("frames/frame-000001.png"));  // no picture fits there
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& a : c.args) line += a + " ";
        SCOPED_TRACE(line);
        const GameRun r = runGame(c.args, c.env);
        EXPECT_NE(r.exitCode, 0) << r.output;
        EXPECT_NE(r.exitCode, 124) << "hung: " << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
    }
    EXPECT_EQ(dir.read("target.png"), "keep me");
    EXPECT_TRUE(std::filesystem::is_fifo(dir.file("fifo")));
    // Before any window: the missing-asset case never reached the game's launch.
    EXPECT_FALSE(std::filesystem::exists(data + "/settings.db"));
}

TEST(BinaryExit, AnUnknownOptionPrintsTheOptionList) {
    const GameRun r = runGame({"--fames", "10"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("unknown option --fames"), std::string::npos) << r.output;
    for (const char* option : {"--headless", "--frames N", "--window WxH", "--input FILE", "--help"})
        EXPECT_NE(r.output.find(option), std::string::npos) << option;
}

TEST(BinaryExit, TheDumpIsValidJsonWhateverWasSet) {
    TempDir dir;
    const GameRun r =
        runGame({"--headless", "--frames", "3", "--dt", "0.0166667", "--data-dir", dir.file("data"), "--set",
                 "PreviousBest=1.0e39", "--set", "LastYear=9999", "--dump", dir.file("dump.json")});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    rapidjson::Document doc;
    const std::string text = dir.read("dump.json");
    ASSERT_FALSE(doc.Parse(text.c_str()).HasParseError()) << text.substr(0, 400);
    ASSERT_TRUE(doc.HasMember("settings"));
    EXPECT_TRUE(doc["settings"].HasMember("PreviousBest"));
}

TEST(BinaryExit, ADumpThatCannotBeWrittenAtExitFailsTheRun) {
    TempDir dir;
    // A device that takes no bytes (a full disk): the dump fails at exit and the run says so.
    const GameRun r = runGame({"--headless", "--frames", "2", "--data-dir", dir.file("data"), "--set", "LastYear=9999",
                               "--dump", "/dev/full"});
    EXPECT_NE(r.exitCode, 0) << r.output;
    EXPECT_NE(r.output.find("cannot write the dump"), std::string::npos) << r.output;
}

}  // namespace

namespace {

// Pictures load on a worker thread by their full path: an asset folder given relative to the start
// folder must still find every sheet's picture.
TEST(BinaryExit, ARelativeAssetFolderFindsEverySheet) {
    TempDir dir;
    const std::string relative = std::filesystem::relative(ZORVANE_ASSET_DIR).string();
    ASSERT_FALSE(relative.empty());
    ASSERT_NE(relative[0], '/');
    const GameRun r = runGame({"--headless", "--frames", "60", "--dt", "0.0166667", "--data-dir", dir.file("data"),
                               "--set", "LastYear=9999", "--set", "FirstGame=1"},
                              "ZORVANE_ASSET_DIR=" + quoted(relative));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.find("unknown sprite frame"), std::string::npos) << r.output.substr(0, 600);
}

// A second copy on a folder another process owns: one line, a non-zero exit, and the folder as it was
// (not even a --set reaches it). Once the owner is gone the folder is free again.
TEST(BinaryExit, ASecondCopyOnTheSameDataFolderLeavesItAlone) {
    TempDir dir;
    const GameRun first = runGame({"--headless", "--frames", "2", "--data-dir", dir.path(), "--scene", "menu"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    const std::string before = dir.read("settings.db");
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) names.push_back(e.path().filename());
    {
        zen::DataFolderLock owner;  // this test process plays the copy that is already running
        ASSERT_EQ(owner.acquire(dir.path()), zen::DataFolderLock::Result::Acquired);
        const GameRun second = runGame({"--headless", "--frames", "2", "--data-dir", dir.path(), "--set",
                                        "TotalEarnedCoins=1", "--scene", "menu"});
        EXPECT_NE(second.exitCode, 0) << second.output;
        size_t said = 0;
        for (size_t at = 0; (at = second.output.find("already running with the data folder", at)) != std::string::npos;
             ++at)
            ++said;
        EXPECT_EQ(said, 1u) << second.output;
        const GameRun board = runGame({"--leaderboard", "--data-dir", dir.path()});
        EXPECT_NE(board.exitCode, 0) << board.output;
        EXPECT_NE(board.output.find("already running"), std::string::npos) << board.output;
    }
    EXPECT_EQ(dir.read("settings.db"), before);
    std::vector<std::string> after;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) after.push_back(e.path().filename());
    EXPECT_EQ(after, names);
    const GameRun third = runGame({"--headless", "--frames", "2", "--data-dir", dir.path(), "--scene", "menu"});
    EXPECT_EQ(third.exitCode, 0) << third.output;
}

}  // namespace
