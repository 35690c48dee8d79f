// The score server as the player sees it: the game-over page shows the server's answer when it comes
// (and nothing new without a server), and the leaderboard scene shows the board the backend gives.
#include <gtest/gtest.h>

#include "GameplayFixture.h"
#include "LeaderboardScene.h"
#include "OnlineScores.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/scene/Label.h"

namespace {

using gameplay::GameplayFixture;

// Stands in for the host's client: answers every board request at once with a fixed board.
class FixedBoards : public OnlineScores::Backend {
public:
    // The leaderboard test gives its rank 2 row this same name, and that is the row it expects
    // between > and <.
    std::string playerName() const override { return "Ada"; }
    // The request is recorded first, then done runs before this returns, so a scene has its board
    // within the same call and no frame has to pass for the answer.
    void fetchBoard(const OnlineScores::BoardRequest& request,
                    std::function<void(const OnlineScores::Board&)> done) override {
        requests.push_back(request);
        done(board);
    }
    // Read anew at each request, so a test can swap it between two button presses to play a server
    // that has gone away.
    OnlineScores::Board board;
    std::vector<OnlineScores::BoardRequest> requests;
};

class OnlineScoresTest : public GameplayFixture {
protected:
    // These three are static state that outlives a test. The backend was a local of the test body
    // and is already destroyed here, so the pointer to it is dropped before the base class takes
    // the game down.
    void TearDown() override {
        OnlineScores::setBackend(nullptr);
        OnlineScores::setStandingListener(nullptr);
        OnlineScores::clearStanding();
        GameplayFixture::TearDown();
    }
    std::string text(const std::string& name) {
        auto* label = driver().find<zen::Label>(name);
        return label ? label->getString() : "<none>";
    }
};

TEST_F(OnlineScoresTest, GameOverShowsTheServersAnswerWhenItComes) {
    FixedBoards backend;
    OnlineScores::setBackend(&backend);
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->score = 1200;
    // The end of a run is set up by hand: score and flag first, then the page is opened directly,
    // without playing.
    g->gameStopped = true;
    g->displayGameOverScreen();
    EXPECT_EQ(text("onlineStanding"), "Sending your score...");
    EXPECT_NE(driver().findButton("leaderboard"), nullptr);

    // The first flag goes with a rank, the second with a saved score. With both false the reason
    // is shown, put after "Not on the leaderboard: ".
    const struct {
        OnlineScores::Standing answer;
        const char* shown;
    } cases[] = {
        {{true, false, "", 3, 1500}, "World rank 3 - best 1500"},
        {{false, true, "", 0, 0}, "Saved: it goes to the leaderboard when the server can be reached"},
        {{false, false, "the replay reaches 900, not the claimed 1200", 0, 0},
         "Not on the leaderboard: the replay reaches 900, not the claimed 1200"},
    };
    for (const auto& c : cases) {
        // The answer goes through the main thread's queue and is shown once advance() has run. The
        // lambda holds its own copy of it. All cases use the same open page, so each answer must
        // replace the text before it.
        zen::MainThreadQueue::instance().post([a = c.answer] { OnlineScores::deliverStanding(a); });
        driver().advance();
        EXPECT_EQ(text("onlineStanding"), c.shown);
    }
}

TEST_F(OnlineScoresTest, WithoutAServerTheGameOverPageIsAsBefore) {
    // No backend is set here: the test relies on the null that the other tests put back.
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->gameStopped = true;
    g->displayGameOverScreen();
    EXPECT_EQ(driver().findNode("onlineStanding"), nullptr);
    EXPECT_EQ(driver().findNode("onlineMenu"), nullptr);
}

TEST_F(OnlineScoresTest, TheLeaderboardShowsTopAndAroundAndSaysWhyWhenOffline) {
    FixedBoards backend;
    backend.board.online = true;
    backend.board.top = {{1, "Bob", 2000}, {2, "Ada", 1500}};
    backend.board.around = {{1, "Bob", 2000}, {2, "Ada", 1500}};
    OnlineScores::setBackend(&backend);
    HelloWorld* g = startGame();
    if (!booted()) GTEST_SKIP() << "no offscreen GL context";
    ASSERT_NE(g, nullptr);
    g->gameStopped = true;
    g->displayGameOverScreen();
    ASSERT_TRUE(driver().pressButton("leaderboard"));
    driver().advanceFrames(2);
    ASSERT_NE(zen::test::runningLayer<LeaderboardScene>(), nullptr);
    EXPECT_EQ(text("topRows"), "1. Bob  2000\n> 2. Ada  1500 <\n");
    EXPECT_EQ(text("status"), "");
    // back() on an empty vector is undefined, hence the assert. No period button has been pressed
    // yet, so "today" is the scene's own first choice.
    ASSERT_FALSE(backend.requests.empty());
    EXPECT_EQ(backend.requests.back().period, "today");

    // Another period; then the server gone: this computer's scores and one line why.
    backend.board = {};
    backend.board.why = "The score server cannot be reached: showing this computer's scores";
    backend.board.top = {{1, "This computer", 700}};
    ASSERT_TRUE(driver().pressButton("week"));
    driver().advance();
    EXPECT_EQ(backend.requests.back().period, "week");
    EXPECT_EQ(text("topRows"), "1. This computer  700\n");
    EXPECT_EQ(text("status"), backend.board.why);
}

// The main menu has a leaderboard button only when there is a score server.
TEST(OnlineScoresMenu, TheMenuOffersTheLeaderboardOnlyWithAServer) {
    // There is no fixture here, so each round builds its own app and driver, and the static
    // choices are put back by hand at the end.
    FixedBoards backend;
    for (bool withServer : {false, true}) {
        SCOPED_TRACE(withServer ? "with a server" : "without one");
        // Chosen before the app is built, so the menu is created with the backend already in place
        // or absent.
        OnlineScores::setBackend(withServer ? &backend : nullptr);
        GameApp::selectStartScene("menu");
        GameApp app;
        zen::test::DriverOptions o;
        o.beforeLaunch = [] { zen::SettingsStore::instance().setIntegerForKey("LastYear", 9999); };
        zen::test::AppDriver driver(app, o);
        if (!driver.booted()) GTEST_SKIP() << "no offscreen GL context";
        driver.advance();
        EXPECT_EQ(driver.findButton("leaderboard") != nullptr, withServer);
        if (withServer) {
            ASSERT_TRUE(driver.pressButton("leaderboard"));
            driver.advanceFrames(2);
            EXPECT_NE(zen::test::runningLayer<LeaderboardScene>(), nullptr);
        }
    }
    OnlineScores::setBackend(nullptr);
    GameApp::selectStartScene("default");
}

}  // namespace
