// The game's side of the score server: a finished game waits on disk while the server cannot be
// reached, goes as soon as it can, and is counted once even when it is sent twice.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "Classes/OnlineScores.h"
#include "engine/base/MainThreadQueue.h"
#include "host/scores/ScoresClient.h"
#include "rapidjson/document.h"
#include "replay/RecordedGames.h"
#include "server/ScoreServerSupport.h"

namespace {

namespace fs = std::filesystem;

// Runs the main thread's queue until `done` holds (or the time is up).
bool waitFor(const std::function<bool()>& done, int seconds = 60) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        zen::MainThreadQueue::instance().drain();
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

int storedScores(int port) {
    httplib::Client c("127.0.0.1", port);
    const auto res = c.Get("/v1/health");
    rapidjson::Document d;
    if (!res) return -1;
    d.Parse(res->body.c_str());
    return d.IsObject() && d.HasMember("scores") ? d["scores"].GetInt() : -1;
}

TEST(ScoresClient, AGameWaitsOfflineAndIsCountedOnceWhenSent) {
    const auto& game = zen::test::gameA();
    ASSERT_FALSE(game.replay.empty());
    zen::test::TempDir dir;
    const std::string queue = dir.file("queue");
    std::vector<OnlineScores::Standing> answers;
    OnlineScores::setStandingListener([&](const OnlineScores::Standing& s) { answers.push_back(s); });

    {  // No server: the game is kept, and the game over hears that it waits.
        host::scores::ScoresClient offline("http://127.0.0.1:9", queue, "Ada");
        offline.submit(game.replay, game.score, "Ada");
        ASSERT_TRUE(waitFor([&] { return !answers.empty(); }));
        EXPECT_TRUE(answers.back().queued);
        EXPECT_EQ(offline.queuedGames(), 1u);
    }
    std::vector<fs::path> kept;
    for (const auto& e : fs::directory_iterator(queue)) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "the unsent game is on disk after the game closed";
    const std::string copy = dir.read("queue/" + kept[0].filename().string());

    zen::test::handToServerUser(dir.path());
    zen::test::ScoreServerProcess server("sqlite:" + dir.file("scores.db"));
    ASSERT_TRUE(server.start()) << server.output();
    const std::string url = "http://127.0.0.1:" + std::to_string(server.port());
    {  // The next run sends it by itself.
        host::scores::ScoresClient online(url, queue, "Ada");
        ASSERT_TRUE(waitFor([&] { return online.queuedGames() == 0; }));
    }
    EXPECT_EQ(storedScores(server.port()), 1);

    // Sent again (as after a crash between the server's answer and the deletion): still one score.
    dir.write("queue/" + kept[0].filename().string(), copy);
    {
        host::scores::ScoresClient again(url, queue, "Ada");
        ASSERT_TRUE(waitFor([&] { return again.queuedGames() == 0; }));
        // And the board comes back from the same thread.
        bool fetched = false;
        OnlineScores::Board board;
        again.fetchBoard({0, "today"}, [&](const OnlineScores::Board& b) {
            board = b;
            fetched = true;
        });
        ASSERT_TRUE(waitFor([&] { return fetched; }));
        EXPECT_TRUE(board.online);
        ASSERT_EQ(board.top.size(), 1u);
        EXPECT_EQ(board.top[0].name, "Ada");
        EXPECT_EQ(board.top[0].score, game.score);
        ASSERT_EQ(board.around.size(), 1u);
    }
    EXPECT_EQ(storedScores(server.port()), 1);
    OnlineScores::setStandingListener(nullptr);
}

TEST(ScoresClient, AnUnreachableServerGivesTheLocalBoardAndOneLine) {
    zen::test::TempDir dir;
    host::scores::ScoresClient client("http://127.0.0.1:9", dir.file("queue"), "Ada");
    client.setLocalBoard([] { return std::vector<OnlineScores::Entry>{{1, "This computer", 321}}; });
    bool fetched = false;
    OnlineScores::Board board;
    client.fetchBoard({0, "all"}, [&](const OnlineScores::Board& b) {
        board = b;
        fetched = true;
    });
    ASSERT_TRUE(waitFor([&] { return fetched; }));
    EXPECT_FALSE(board.online);
    EXPECT_NE(board.why.find("cannot be reached"), std::string::npos) << board.why;
    ASSERT_EQ(board.top.size(), 1u);
    EXPECT_EQ(board.top[0].score, 321);
}

}  // namespace
