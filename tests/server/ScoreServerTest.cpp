// The score server as players and cheaters meet it: the real binary on SQLite and on a throw-away
// PostgreSQL, real games recorded by the headless game, HTTP from outside.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <set>

#include "engine/input/KeyCode.h"
#include "host/replay/Replay.h"
#include "rapidjson/document.h"
#include "replay/RecordedGames.h"
#include "server/ScoreServerSupport.h"
#include "server/Server.h"
#include "server/Submission.h"

namespace {

using zen::test::gameA;
using zen::test::gameB;

// The JSON is glued together without escaping, so `name` must not hold a quote or a backslash. The
// replay's raw bytes travel as base64.
std::string submission(const std::string& name, int64_t score, const std::string& replay) {
    return "{\"name\":\"" + name + "\",\"score\":" + std::to_string(score) + ",\"replay\":\"" +
           scores::encodeBase64(replay) + "\"}";
}

// A request that got no answer leaves the document null, as does a body that is not JSON. Test
// IsObject() before indexing wherever the answer may be missing, since rapidjson asserts on a
// member lookup in a non-object.
rapidjson::Document json(const httplib::Result& r) {
    rapidjson::Document d;
    if (r) d.Parse(r->body.c_str());
    return d;
}

// The store a test runs on: a SQLite file, or a PostgreSQL cluster of its own.
class ScoreServer : public ::testing::TestWithParam<const char*> {
protected:
    // Runs before each test with a new fixture, so every test begins on an empty store. A failed
    // ASSERT or a skip in here also keeps the test's body from running.
    void SetUp() override {
        ASSERT_FALSE(gameA().replay.empty()) << "the headless game did not record a game";
        ASSERT_FALSE(gameB().replay.empty());
        // The ranking tests need a clear winner: with equal scores the expected ranks would be
        // undefined.
        ASSERT_NE(gameA().score, gameB().score);
        // The parameter is a plain char pointer; the std::string makes this compare the text and
        // not the address.
        if (std::string(GetParam()) == "postgresql") {
            if (!zen::test::PostgresCluster::installed())
                GTEST_SKIP() << "PostgreSQL is not installed (no /usr/lib/postgresql/15/bin/initdb): skipped";
            postgres_ = std::make_unique<zen::test::PostgresCluster>();
            // The cluster's constructor reports nothing itself. running() is true only when both
            // initdb and pg_ctl succeeded, and the log tells which one did not.
            ASSERT_TRUE(postgres_->running()) << postgres_->log();
            store_ = postgres_->connection();
        } else {
            // Must come before the server starts: it may run as another user, and SQLite creates
            // the database and its journal files in this folder.
            zen::test::handToServerUser(dir_.path());
            store_ = "sqlite:" + dir_.file("scores.db");
        }
    }
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed start the test therefore goes on, and its own checks of the first answers
    // stop it. The server is a local of the test, so it is killed before the fixture takes the
    // store away.
    std::unique_ptr<zen::test::ScoreServerProcess> startServer(std::vector<std::string> extra = {}) {
        auto server = std::make_unique<zen::test::ScoreServerProcess>(store_, std::move(extra));
        EXPECT_TRUE(server->start()) << server->output();
        return server;
    }
    static httplib::Result submit(httplib::Client& c, const std::string& body) {
        return c.Post("/v1/scores", body, "application/json");
    }
    // Holds the SQLite file only; a PostgreSQL cluster keeps its data in a folder of its own.
    zen::test::TempDir dir_;
    std::unique_ptr<zen::test::PostgresCluster> postgres_;
    std::string store_;
};

TEST_P(ScoreServer, TwoRealGamesAreCheckedStoredAndRanked) {
    auto server = startServer();
    httplib::Client c("127.0.0.1", server->port());
    const auto a = submit(c, submission("Ada", gameA().score, gameA().replay));
    ASSERT_TRUE(a);
    ASSERT_EQ(a->status, 200) << a->body;
    const auto b = submit(c, submission("Bob", gameB().score, gameB().replay));
    ASSERT_TRUE(b);
    ASSERT_EQ(b->status, 200) << b->body;
    // Ada is already stored when Bob's game arrives, so his rank depends on which game scored
    // more. With 500 for A and 300 for B he comes second and gets 2; the other way round he gets
    // 1.
    const bool aLeads = gameA().score > gameB().score;
    EXPECT_EQ(json(b)["rank"].GetInt(), aLeads ? 2 : 1);
    EXPECT_EQ(json(b)["best"].GetInt(), gameB().score);
    EXPECT_EQ(json(b)["ranks"]["board"]["today"].GetInt(), aLeads ? 2 : 1);

    const auto top = json(c.Get("/v1/top?board=all&period=today&n=10"));
    ASSERT_TRUE(top.IsObject());
    ASSERT_EQ(top["entries"].Size(), 2u);
    EXPECT_STREQ(top["entries"][0]["name"].GetString(), aLeads ? "Ada" : "Bob");
    EXPECT_EQ(top["entries"][1]["rank"].GetInt(), 2);
    // Five neighbours are asked for but only two players exist, so both come back. That also shows
    // that both games count for board 1 and for this week.
    const auto around = json(c.Get("/v1/around?name=Bob&board=1&period=week&n=5"));
    ASSERT_EQ(around["entries"].Size(), 2u);
    EXPECT_EQ(json(c.Get("/v1/health"))["scores"].GetInt(), 2);

    // The same game again is answered, not counted twice; under another name it is refused.
    const auto again = submit(c, submission("Ada", gameA().score, gameA().replay));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 200);
    EXPECT_TRUE(json(again)["duplicate"].GetBool());
    const auto stolen = submit(c, submission("Eve", gameA().score, gameA().replay));
    ASSERT_TRUE(stolen);
    EXPECT_EQ(stolen->status, 409);
    // Still 2 after four submissions: neither the repeat nor the refused one added a row.
    EXPECT_EQ(json(c.Get("/v1/health"))["scores"].GetInt(), 2);
}

TEST_P(ScoreServer, ForgedScoresAreRefusedWithAReason) {
    auto server = startServer();
    httplib::Client c("127.0.0.1", server->port());
    host::replay::Replay r;
    std::string error;
    ASSERT_TRUE(host::replay::decode(gameA().replay, r, error)) << error;
    // Each edit works on a fresh copy of the decoded game, so the cases do not build on one
    // another. Encoding it again changes one chosen field instead of damaging bytes at random.
    auto forged = [&](const std::function<void(host::replay::Replay&)>& edit) {
        host::replay::Replay copy = r;
        edit(copy);
        return host::replay::encode(copy);
    };
    const int score = gameA().score;
    // The cases go from easy to hard to notice. In the first, the request's score differs from the
    // one inside the replay; in the second both claims agree, so comparing them finds nothing. The
    // last two keep the true score and change what the game was played from.
    const struct {
        const char* what;
        std::string body;
    } cases[] = {
        {"the claimed score edited", submission("Mal", score + 1000, gameA().replay)},
        {"the replay's own claim edited too",
         submission("Mal", score + 1000, forged([&](auto& x) { x.claimedScore = score + 1000; }))},
        {"a frame's input edited", submission("Mal", score, forged([](auto& x) {
                                                  // Only the first key event after frame 600 is
                                                  // changed. With key events at frames 590, 612 and
                                                  // 640, the one at 612 becomes Up and the others stay
                                                  // as recorded.
                                                  for (auto& e : x.events)
                                                      if (e.frame > 600 && e.input.op == zen::InputRecord::Op::Key) {
                                                          e.input.code = static_cast<int>(zen::KeyCode::Up);
                                                          break;
                                                      }
                                              }))},
        {"a replay from another seed", submission("Mal", score, forged([](auto& x) {
                                                      // The same inputs now meet other random numbers, so
                                                      // the recorded moves no longer belong to the game
                                                      // they are played in.
                                                      x.randomState = {7, 7, 7};
                                                  }))},
    };
    for (const auto& f : cases) {
        // This test posts seven times from one address under the default limit, and the flood test
        // expects at most 11 of 25 posts to get through. Many more cases here could start to get
        // 429 instead of 422.
        const auto res = submit(c, f.body);
        ASSERT_TRUE(res) << f.what;
        EXPECT_EQ(res->status, 422) << f.what << ": " << res->body;
        const auto d = json(res);
        // IsObject() comes first so that a body that is not JSON fails the expectation instead of
        // tripping rapidjson's assert.
        EXPECT_TRUE(d.IsObject() && d.HasMember("reason")) << f.what;
    }
    const auto top = json(c.Get("/v1/top"));
    EXPECT_EQ(top["entries"].Size(), 0u) << "a forged score was stored";

    // Not games at all: refused before any check.
    for (const std::string& bad :
         {std::string("not json"), std::string("{\"name\":\"<b>x</b>\",\"score\":1,\"replay\":\"AAAA\"}"),
          submission("Mal", 1, "ZRPL garbage")}) {
        const auto res = submit(c, bad);
        ASSERT_TRUE(res);
        // Either status will do, as these inputs fail at different depths: one is not JSON, one
        // has markup in the name, and one is valid JSON and base64 around something that is no
        // replay.
        EXPECT_TRUE(res->status == 400 || res->status == 422) << bad.substr(0, 60) << " -> " << res->status;
    }
}

TEST_P(ScoreServer, AFloodFromOneAddressIsSlowedDown) {
    auto server = startServer();
    httplib::Client c("127.0.0.1", server->port());
    int slowed = 0, served = 0;
    std::string retryAfter;
    for (int i = 0; i < 25; ++i) {
        const auto res = submit(c, "{}");
        ASSERT_TRUE(res);
        if (res->status == 429) {
            ++slowed;
            retryAfter = res->get_header_value("Retry-After");
        } else {
            // Served means any answer but 429. An empty object is no valid submission, so these
            // are refusals too, yet they still use up the address's allowance.
            ++served;
        }
    }
    // The two counts add up to 25, so at most 11 served already means at least 14 slowed; the
    // second bound is the stricter one.
    EXPECT_GE(slowed, 10);
    EXPECT_LE(served, 11);
    // If no 429 came, the string is still empty, atoi gives 0 and this fails as well.
    EXPECT_GE(std::atoi(retryAfter.c_str()), 1);
    // Reading the board is not held up by the flood of submissions.
    const auto top = c.Get("/v1/top");
    ASSERT_TRUE(top);
    EXPECT_EQ(top->status, 200);
}

TEST_P(ScoreServer, AKillDuringSubmissionsLosesNoAcceptedScore) {
    // The raised limit keeps 429 out of this test. The process object keeps its options, so the
    // restart below runs with the same limit.
    auto server = startServer({"--submits-per-minute", "1000"});
    // Accepted games: the two real ones under several names (a replay belongs to its first name,
    // so the others are refused; what counts is that every 200 survives).
    std::atomic<int> accepted{0};
    std::set<std::string> acceptedNames;
    std::mutex m;
    std::vector<std::thread> senders;
    for (int t = 0; t < 2; ++t)
        senders.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", server->port());
            const auto& g = t == 0 ? gameA() : gameB();
            const auto res = submit(c, submission(t == 0 ? "Ada" : "Bob", g.score, g.replay));
            // A request cut off by the kill has no result and is not counted, although its score
            // may have been committed.
            if (res && res->status == 200) {
                std::lock_guard<std::mutex> lock(m);
                acceptedNames.insert(t == 0 ? "Ada" : "Bob");
                ++accepted;
            }
        });
    // Kill it while the second game may still be in its check or its transaction.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // kill() also waits for the process to end, so the port and the store are free again before
    // the restart.
    server->kill(SIGKILL);
    // The joins must come before acceptedNames is read without the lock. The server's death breaks
    // any open connection, so a waiting sender returns.
    for (auto& s : senders) s.join();

    // The second start listens on the same port as the first and opens the same store.
    ASSERT_TRUE(server->start()) << server->output();
    httplib::Client c("127.0.0.1", server->port());
    const auto health = json(c.Get("/v1/health"));
    ASSERT_TRUE(health.IsObject());
    // At least, not exactly: if Ada got her 200 and Bob's score was committed but his answer was
    // lost, accepted is 1 while the store holds 2.
    EXPECT_GE(health["scores"].GetInt(), accepted.load());
    const auto top = json(c.Get("/v1/top?n=100"));
    std::set<std::string> listed;
    for (const auto& e : top["entries"].GetArray()) listed.insert(e["name"].GetString());
    for (const std::string& name : acceptedNames) EXPECT_TRUE(listed.count(name)) << name << " was lost";
    // Nothing half-written: each listed player's rank agrees with the board's order.
    for (const auto& e : top["entries"].GetArray()) {
        // The name goes into the URL unescaped, which works because the names used here are plain
        // letters.
        const auto me = json(c.Get(std::string("/v1/around?n=1&name=") + e["name"].GetString()));
        bool found = false;
        for (const auto& x : me["entries"].GetArray())
            if (std::string(x["name"].GetString()) == e["name"].GetString()) {
                EXPECT_EQ(x["rank"].GetInt(), e["rank"].GetInt());
                found = true;
            }
        EXPECT_TRUE(found);
    }
    // And it takes new games as before.
    const auto more = submit(c, submission("Cyd", gameB().score, gameB().replay));
    ASSERT_TRUE(more);
    // Depends on when the kill struck: 409 if game B was already stored for Bob, 200 if it was
    // not.
    EXPECT_TRUE(more->status == 200 || more->status == 409) << more->body;
}

TEST_P(ScoreServer, StopsCleanlyOnSigterm) {
    auto server = startServer();
    server->kill(SIGTERM);
    // exitStatus() is the raw value from waitpid, hence the macros. A process that the signal
    // itself ended is not WIFEXITED, so this passes only if the server handled SIGTERM and exited
    // with 0.
    EXPECT_TRUE(WIFEXITED(server->exitStatus()) && WEXITSTATUS(server->exitStatus()) == 0) << server->output();
    EXPECT_NE(server->output().find("stopped"), std::string::npos);
}

// Becomes the suffix of each test's name, where GoogleTest accepts only letters, digits and
// underscores; a new store's parameter must keep to that.
std::string storeName(const ::testing::TestParamInfo<const char*>& store) {
    return store.param;
}
INSTANTIATE_TEST_SUITE_P(Stores, ScoreServer, ::testing::Values("sqlite", "postgresql"), storeName);

// Browser pages: only an origin given with --allow-origin is answered with CORS headers naming it
// (never "*", never credentials), its preflight gets a yes and any other origin's a refusal; a bad
// origin setting stops the server before it starts.
TEST(ScoreServerWeb, OnlyAnAllowedPageOriginMayReadTheAnswers) {
    zen::test::TempDir dir;
    zen::test::handToServerUser(dir.path());
    const std::string allowed = "http://127.0.0.1:5173";
    zen::test::ScoreServerProcess server("sqlite:" + dir.file("scores.db"), {"--allow-origin", allowed});
    ASSERT_TRUE(server.start()) << server.output();
    httplib::Client c("127.0.0.1", server.port());
    const auto preflight = c.Options("/v1/scores", {{"Origin", allowed},
                                                    {"Access-Control-Request-Method", "POST"},
                                                    {"Access-Control-Request-Headers", "content-type"}});
    ASSERT_TRUE(preflight);
    EXPECT_EQ(preflight->status, 204);
    EXPECT_EQ(preflight->get_header_value("Access-Control-Allow-Origin"), allowed);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Methods").find("POST"), std::string::npos);
    EXPECT_NE(preflight->get_header_value("Access-Control-Allow-Headers").find("Content-Type"), std::string::npos);
    const auto other = c.Options("/v1/scores", {{"Origin", "http://evil.example"}});
    ASSERT_TRUE(other);
    EXPECT_EQ(other->status, 403);
    EXPECT_FALSE(other->has_header("Access-Control-Allow-Origin"));

    // Pairs of the origin sent and the header value expected back, where an empty value means the
    // header is absent.
    for (const auto& [origin, expected] : {std::pair<std::string, std::string>{allowed, allowed},
                                           {"http://127.0.0.1:5174", ""},
                                           {"null", ""},
                                           {"", ""}}) {
        SCOPED_TRACE(origin);
        httplib::Headers headers;
        // The empty entry sends no Origin header at all, unlike the literal text "null", which
        // browsers send for pages without an origin of their own.
        if (!origin.empty()) headers.emplace("Origin", origin);
        const auto top = c.Get("/v1/top", headers);
        ASSERT_TRUE(top);
        // A foreign origin still gets its 200. Without the allow header it is the browser that
        // keeps the answer from the page.
        EXPECT_EQ(top->status, 200);
        EXPECT_EQ(top->get_header_value("Access-Control-Allow-Origin"), expected);
        EXPECT_FALSE(top->has_header("Access-Control-Allow-Credentials"));
        // Expected even when no Origin was sent, since a cache must not hand an answer made for
        // one origin to another.
        EXPECT_EQ(top->get_header_value("Vary"), "Origin");
    }
    // A refusal carries the header too, so the page can read why.
    const auto refused = c.Post("/v1/scores", {{"Origin", allowed}}, "{}", "application/json");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 400);
    EXPECT_EQ(refused->get_header_value("Access-Control-Allow-Origin"), allowed);

    for (const char* bad : {"*", "https://game.example/", "https://game.example/play", "ftp://game.example",
                            "https://game example", "http://game.example:99999", "https://", "game.example"}) {
        SCOPED_TRACE(bad);
        zen::test::ScoreServerProcess refusedStart("sqlite:" + dir.file("other.db"), {"--allow-origin", bad});
        EXPECT_FALSE(refusedStart.start());
        // start() is also false when the server dies for another reason or stays silent for 10 s
        // (200 waits of 50 ms). The message shows that the setting was the cause.
        EXPECT_NE(refusedStart.output().find("--allow-origin needs"), std::string::npos) << refusedStart.output();
    }
    // These are checked by calling the function directly, with no server started: a plain host, a
    // bracketed IPv6 address with a port, and a hyphenated host with a port.
    for (const char* good : {"https://game.example", "http://[::1]:8080", "https://a-b.example.org:443"})
        EXPECT_TRUE(scores::isWebOrigin(good)) << good;
}

TEST(ScoreServerStart, AsRootItNeedsAUserToBecome) {
    if (!zen::test::runningAsRoot()) GTEST_SKIP() << "not root: nothing to drop";
    zen::test::TempDir dir;
    // Runs the binary through the shell because ScoreServerProcess adds "--user nobody" when root,
    // the very option this test leaves out.
    const std::string cmd = std::string(ZORVANE_SCORES_BINARY) +
                            " --listen 127.0.0.1:0 --store sqlite:" + dir.file("s.db") + " > " + dir.file("out.txt") +
                            " 2>&1";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(dir.read("out.txt").find("--user"), std::string::npos) << dir.read("out.txt");
    // Opening a SQLite store for writing would create the file, so its absence shows that the user
    // check comes first.
    EXPECT_FALSE(std::filesystem::exists(dir.file("s.db"))) << "it touched the store before refusing";
}

}  // namespace
