// One whole scripted round through the desktop binary (tests/fixtures/game/scripted/full-round.txt):
// steering, a pause, every ball lost, game over, Home, the menu, and play again. The run's trace and
// final dump must tell that story; the same script is the before/after reference of code changes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/services/ServicesTestSupport.h"
#include "rapidjson/document.h"

namespace {

std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.push_back(line);
    return out;
}

TEST(ScriptedRound, SteerPauseLoseEveryBallGoHomeAndPlayAgain) {
    zen::test::TempDir dir;
    const std::string script = std::string(ZORVANE_FIXTURE_DIR) + "/game/scripted/full-round.txt";
    const std::string cmd = "cd '" + dir.path() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy timeout 120 '" +
                            ZORVANE_BINARY +
                            "' --headless --dt 0.0166667 --frames 2650 --scene game --set LastYear=9999 "
                            "--set FirstGame=1 --input '" +
                            script + "' --trace t.jsonl --dump d.json --data-dir data > log.txt 2>&1";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed; see " << dir.file("log.txt");

    std::vector<std::string> scenes;
    int submitted = -1, gameOvers = 0, pauseFrame = -1, resumeFrame = -1;
    for (const std::string& line : lines(dir.file("t.jsonl"))) {
        rapidjson::Document e;
        ASSERT_FALSE(e.Parse(line.c_str()).HasParseError()) << line;
        const std::string type = e["type"].GetString();
        const int frame = e["frame"].GetInt();
        if (type == "scene") scenes.push_back(e["layer"].GetString());
        if (type == "host" && std::string(e["method"].GetString()) == "submitScoreToLeaderboard")
            submitted = e["args"][0].GetInt();
        if (type == "audio" && e.HasMember("file") && std::string(e["file"].GetString()) == "Gameover.mp3") ++gameOvers;
        if (type == "audio" && std::string(e["op"].GetString()) == "pauseMusic" && pauseFrame < 0) pauseFrame = frame;
        if (type == "audio" && std::string(e["op"].GetString()) == "resumeMusic" && pauseFrame >= 0 && resumeFrame < 0)
            resumeFrame = frame;
    }
    EXPECT_EQ(scenes, (std::vector<std::string>{"HelloWorld", "MenuScene", "HelloWorld"}));
    EXPECT_EQ(gameOvers, 1);
    // The back key paused at frame 540 (the music holds) and resumed at 600 (it goes on).
    EXPECT_EQ(pauseFrame, 540);
    EXPECT_EQ(resumeFrame, 600);

    std::ifstream in(dir.file("d.json"));
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document dump;
    ASSERT_FALSE(dump.Parse(text.str().c_str()).HasParseError());
    const auto& settings = dump["settings"];
    // The climb scored, the score went to the leaderboard and became the best.
    ASSERT_TRUE(settings.HasMember("PreviousBest"));
    const double best = settings["PreviousBest"].GetDouble();
    EXPECT_GT(best, 0);
    EXPECT_EQ(submitted, static_cast<int>(best));
    // Nothing was bought or picked up: the first-launch stock is whole.
    EXPECT_EQ(settings["TotalEarnedCoins"].GetInt(), 5000);
    EXPECT_EQ(settings["TotalEarnedRevivals"].GetInt(), 3);
}

}  // namespace
