// bench_scores — what the score server costs, for the figures in docs/scores.md.
//
//   replay check   a real recorded game (the scripted round, 60 frames a second) played back
//                  in-process N times: ms per check, ms of it for the launch (a 30-frame replay),
//                  and ms per minute of play beyond the launch.
//   boards         each store filled with 10^4, 10^5 and 10^6 players' bests (bulk SQL, counts
//                  tables built the same way the server keeps them), then the top 100 and 1,000
//                  players' ranks: p50 / p99 in ms at each size (the rank must not grow with N).
//   submissions    zorvane-scores itself, SQLite and PostgreSQL, with 4 checks at once: distinct
//                  real replays (the round under other random states, cut at their game over)
//                  sent by 8 clients; accepted submissions per second.
// PostgreSQL parts run on a throw-away cluster when /usr/lib/postgresql/15/bin is there.
//   bench_scores [--max-players N] [--games N]
#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/replay/ReplayCheck.h"
#include "server/Sql.h"
#include "server/Store.h"
#include "server/Wire.h"

#ifndef ZORVANE_BENCH_BINARY_DIR
// Without a build definition the binaries are looked for as /zorvane, /zorvane-scores and
// /zorvane-replay-check. The source and asset directories have no fallback and must come from the
// build as string literals, since they are joined to other literals.
#define ZORVANE_BENCH_BINARY_DIR ""
#endif

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double msSince(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

// Takes the vector by value, so sorting leaves the caller's sample order alone. The index is p
// times the size, rounded down and capped at the last element: 5 samples at 0.5 give index 2, the
// median, and 200 samples at 0.99 give index 198, the second largest. An empty vector gives 0.
double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())))];
}

std::string tempDir(const char* what) {
    std::string pattern = (fs::temp_directory_path() / (std::string("zorvane-bench-") + what + "-XXXXXX")).string();
    // mkdtemp writes the generated name over the XXXXXX in place, so pattern holds the real path
    // afterwards. On failure the caller gets an empty string.
    if (!mkdtemp(pattern.data())) return {};
    // When the bench runs as root, the score server and PostgreSQL are started as nobody, and they
    // must still be able to write in here.
    if (geteuid() == 0) fs::permissions(pattern, fs::perms::all);
    return pattern;
}

// Binary mode keeps replay bytes unchanged. A file that cannot be opened reads as an empty string,
// which the port polling and the recording step both rely on.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The scripted round played by the binary, recorded.
std::string recordRound(const std::string& dir) {
    const std::string bin = std::string(ZORVANE_BENCH_BINARY_DIR) + "/zorvane";
    // The cd makes the relative paths (data, round.zrpl, round.log) land in the temporary
    // directory. The game's output goes to round.log so that it does not mix with the figures.
    const std::string cmd = "cd '" + dir + "' && SDL_VIDEODRIVER=offscreen '" + bin +
                            "' --headless --dt 0.0166667 --frames 2000 --scene game --set LastYear=9999 --set "
                            "FirstGame=1 --input '" ZORVANE_SOURCE_DIR
                            "/tests/fixtures/game/scripted/full-round.txt' --data-dir data --replay-out round.zrpl "
                            "> round.log 2>&1";
    // A failed run and a missing replay file both end up as an empty string, and main tests only
    // for that.
    if (std::system(cmd.c_str()) != 0) return {};
    return readFile(dir + "/round.zrpl");
}

// Median ms of checking `r` cut to its first `frames` frames (refused when cut, played all the same).
double checkMs(const host::replay::Replay& r, size_t frames) {
    host::replay::Replay cut = r;
    // Events are dropped from the back, so they must be ordered by frame. A cut to 30 frames keeps
    // an event at frame 30 and drops one at frame 31.
    cut.dts.resize(std::min(frames, r.dts.size()));
    while (!cut.events.empty() && cut.events.back().frame > cut.dts.size()) cut.events.pop_back();
    std::vector<double> ms;
    for (int i = 0; i < 5; ++i) {
        const auto t = Clock::now();
        const auto result = host::replay::check(cut, {ZORVANE_ASSET_DIR});
        ms.push_back(msSince(t));
        // A cut replay is expected to be refused, so a refusal is reported only when the whole
        // recording was played.
        if (frames >= r.dts.size() && !result.accepted)
            std::printf("replay check refused: %s\n", result.reason.c_str());
    }
    return percentile(ms, 0.5);
}

void benchReplayCheck(const std::string& replay) {
    host::replay::Replay r;
    std::string error;
    if (!host::replay::decode(replay, r, error)) return void(std::printf("replay check: %s\n", error.c_str()));
    // The launch (30 frames), play before the last ball is lost (to frame 900), and the whole game
    // with its game over (snapshot, blur, revival offer, game-over page).
    const double launch = checkMs(r, 30), play = checkMs(r, 900), whole = checkMs(r, r.dts.size());
    double playSeconds = 0;
    // Reads dts up to index 899, so the recording must hold at least 900 frames; recordRound asks
    // for 2000. At 1/60 s each, these 870 frames make 14.5 s of play.
    for (size_t i = 30; i < 900; ++i) playSeconds += r.dts[i];
    // Subtracting the launch leaves the cost of frames 30 to 899 alone. If that were 290 ms over
    // 14.5 s, the result would be 290 / 14.5 * 60 = 1200 ms per minute.
    const double perMinute = (play - launch) / playSeconds * 60;
    std::fflush(stdout);
    // The game-over figure is what remains of the whole check after the first 900 frames and the
    // later ordinary play, charged at the per-minute rate. The 0.5 is the 30 launch frames in
    // seconds: a 33.3 s game leaves 33.3 - 14.5 - 0.5 = 18.3 s of later play to take off.
    std::printf(
        "replay check: a %.1f s game of %zu frames takes %.0f ms (median of 5): launch %.0f ms, play "
        "%.0f ms per minute, game over %.0f ms\n",
        r.seconds(), r.dts.size(), whole, launch, perMinute,
        whole - play - perMinute * (r.seconds() - playSeconds - 0.5) / 60);
}

// Bulk-fills board 0 / all time with `n` players' bests and their count tables.
void fill(scores::Sql& sql, int64_t n) {
    // All three tables are emptied first, so each size starts from nothing and the counts cannot
    // include rows of the previous size.
    sql.run("DELETE FROM bests");
    sql.run("DELETE FROM score_counts");
    sql.run("DELETE FROM bucket_counts");
    // The two dialects need different row generators, but both produce names p1 to pn and whole
    // scores from 0 to 49999. benchBoards builds its lookup names on that p1 to pn pattern.
    if (sql.dialect() == "sqlite") {
        sql.run(
            "INSERT INTO bests (board, period, pkey, name, score, at) WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM s WHERE i < ?1) SELECT 0, 0, 0, 'p' || i, abs(random()) % 50000, i FROM s",
            {n});
    } else {
        sql.run(
            "INSERT INTO bests (board, period, pkey, name, score, at) SELECT 0, 0, 0, 'p' || i, "
            "floor(random() * 50000)::bigint, i FROM generate_series(1, ?1::bigint) AS i",
            {n});
    }
    // Both count tables are derived from bests, so this must follow the inserts above. With 50000
    // possible scores this table stays at 50000 rows or fewer, however large n is.
    sql.run(
        "INSERT INTO score_counts (board, period, pkey, score, n) SELECT board, period, pkey, score, COUNT(*) "
        "FROM bests GROUP BY board, period, pkey, score");
    // Integer division puts 256 neighbouring scores in one bucket: score 1000 goes to bucket 3,
    // which covers 768 to 1023. The highest score, 49999, falls in bucket 195.
    sql.run(
        "INSERT INTO bucket_counts (board, period, pkey, bucket, n) SELECT board, period, pkey, score / 256, "
        "COUNT(*) FROM bests GROUP BY board, period, pkey, score / 256");
    // The tables have just been replaced in bulk, so the planner's statistics are refreshed before
    // queries are timed.
    if (sql.dialect() == "postgresql") sql.run("ANALYZE");
}

// Opens the same database twice: the pool runs the bulk SQL of fill, and the store answers the
// timed queries. fill creates no tables, so opening has to have done that.
void benchBoards(const std::string& kind, const std::string& where, int64_t maxPlayers) {
    std::string error;
    std::unique_ptr<scores::Store> store = scores::openStore(where, error);
    // substr(7) strips the "sqlite:" prefix, because openSqlite gets the bare path while openStore
    // gets the whole string.
    std::unique_ptr<scores::SqlPool> pool =
        kind == "sqlite" ? scores::openSqlite(where.substr(7), error) : scores::openPostgres(where, 1, error);
    if (!store || !pool) return void(std::printf("%s: %s\n", kind.c_str(), error.c_str()));
    // The fixed seed makes both stores look up the same sequence of players.
    std::mt19937 random(24);
    // Sizes grow tenfold while they fit: the default limit gives 10^4, 10^5 and 10^6, a limit of
    // 50000 gives only 10^4, and one below 10000 measures nothing.
    for (int64_t n = 10000; n <= maxPlayers; n *= 10) {
        auto t = Clock::now();
        pool->use([&](scores::Sql& sql) { fill(sql, n); });
        const double fillMs = msSince(t);
        std::vector<double> top, rank;
        for (int i = 0; i < 200; ++i) {
            t = Clock::now();
            store->top(0, scores::Period::All, 100, 0);
            top.push_back(msSince(t));
        }
        for (int i = 0; i < 1000; ++i) {
            // The name is built before the clock starts, and 1 + random() % n stays within p1 to
            // pn, so each lookup is for a player that exists.
            const std::string name = "p" + std::to_string(1 + random() % n);
            t = Clock::now();
            store->rankOf(name, 0, scores::Period::All, 0);
            rank.push_back(msSince(t));
        }
        std::printf(
            "%-10s %8lld players (filled in %.1f s): top-100 p50 %.2f ms p99 %.2f ms; rank p50 %.3f ms "
            "p99 %.3f ms\n",
            kind.c_str(), static_cast<long long>(n), fillMs / 1000, percentile(top, 0.5), percentile(top, 0.99),
            percentile(rank, 0.5), percentile(rank, 0.99));
    }
}

// Distinct real games: the round under other random states, each cut at its own game over.
std::vector<std::string> distinctGames(const std::string& round, int count) {
    host::replay::Replay base;
    std::string error;
    std::vector<std::string> out;
    if (!host::replay::decode(round, base, error)) return out;
    host::replay::CheckOptions options{ZORVANE_ASSET_DIR};
    // Up to three seeds are tried per wanted game, so 24 games allow seeds 1 to 71. The result may
    // hold fewer games than asked for.
    for (uint16_t seed = 1; static_cast<int>(out.size()) < count && seed < count * 3; ++seed) {
        host::replay::Replay r = base;
        // Two of the three words follow the seed and the third stays fixed: seed 5 gives 5, 35 and
        // 0x330e.
        r.randomState = {seed, static_cast<uint16_t>(seed * 7), 0x330e};
        // The first check is run for the score and frame count it reports, not for acceptance,
        // since the claimed score still belongs to the original round. A negative score means
        // there is nothing to claim.
        auto result = host::replay::check(r, options);
        if (result.reachedScore < 0) continue;
        r.dts.resize(result.frames);
        while (!r.events.empty() && r.events.back().frame > result.frames) r.events.pop_back();
        r.claimedScore = result.reachedScore;
        // The trimmed replay with its new claim is checked again, so only games the checker
        // accepts are sent to the server.
        if (host::replay::check(r, options).accepted) out.push_back(host::replay::encode(r));
    }
    return out;
}

void benchSubmissions(const std::string& kind, const std::string& store, const std::vector<std::string>& games) {
    const std::string dir = tempDir("server");
    const std::string bin = std::string(ZORVANE_BENCH_BINARY_DIR);
    const std::string out = dir + "/out.txt";
    std::fflush(stdout);  // the child must not write this process's buffered lines again
    const pid_t pid = fork();
    if (pid == 0) {
        // Port 0 lets the system choose a free port, so the parent has to learn the real one from
        // the server's output.
        std::vector<std::string> args = {bin + "/zorvane-scores",
                                         "--listen",
                                         "127.0.0.1:0",
                                         "--store",
                                         store,
                                         "--checker",
                                         bin + "/zorvane-replay-check",
                                         "--assets",
                                         ZORVANE_ASSET_DIR,
                                         "--checks",
                                         "4",
                                         "--submits-per-minute",
                                         "100000"};
        if (geteuid() == 0) args.insert(args.end(), {"--user", "nobody"});
        // The redirected stdout survives execv, which puts the server's output in the file the
        // parent polls.
        freopen(out.c_str(), "w", stdout);
        std::vector<char*> argv;
        // The pointers refer to the strings inside args, so args must not change from here to
        // execv.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only if execv failed. _exit skips the exit handlers and stream flushing that
        // belong to the parent's copy of the process.
        _exit(127);
    }
    int port = 0;
    // Polls 200 times at 50 ms, about 10 s in all. The searched text is 10 characters long, hence
    // the + 10 to reach the port digits.
    for (int i = 0; i < 200 && port == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const std::string text = readFile(out);
        if (size_t at = text.find("127.0.0.1:"); at != std::string::npos) port = std::atoi(text.c_str() + at + 10);
    }
    if (port == 0) return void(std::printf("%s: the server did not start\n", kind.c_str()));
    // The clients share this counter, so each game index goes to exactly one of them, and a slow
    // check holds up only the client that sent it.
    std::atomic<size_t> next{0};
    std::atomic<int> accepted{0};
    const auto t = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c)
        clients.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_read_timeout(120, 0);
            for (size_t i; (i = next++) < games.size();) {
                // The score is read back from the encoded replay so that the request and the
                // replay claim the same value. Names b0, b1 and so on make each submission a
                // different player.
                const std::string body = "{\"name\":\"b" + std::to_string(i) + "\",\"score\":" + std::to_string([&] {
                                             host::replay::Replay r;
                                             std::string e;
                                             host::replay::decode(games[i], r, e);
                                             return r.claimedScore;
                                         }()) +
                                         ",\"replay\":\"" + scores::encodeBase64(games[i]) + "\"}";
                const auto res = client.Post("/v1/scores", body, "application/json");
                if (res && res->status == 200) ++accepted;
            }
            (void)c;
        });
    for (auto& c : clients) c.join();
    // The clock started after the server reported its port, so start-up is not part of the rate.
    const double seconds = msSince(t) / 1000;
    std::printf("%-10s %d of %zu submissions accepted in %.1f s: %.2f per second (4 checks at once, %u cores)\n",
                kind.c_str(), accepted.load(), games.size(), seconds, accepted / seconds,
                std::thread::hardware_concurrency());
    kill(pid, SIGTERM);
    // Waiting for the exit keeps the server from still using the directory when it is removed.
    waitpid(pid, nullptr, 0);
    fs::remove_all(dir);
}

// Owns a temporary cluster for its own lifetime. Any failure in the constructor leaves connection
// empty, which main takes to mean that the PostgreSQL parts are skipped.
struct Postgres {
    std::string dir, connection, stop;
    Postgres() {
        const std::string bin = "/usr/lib/postgresql/15/bin";
        if (!fs::exists(bin + "/initdb")) return;
        dir = tempDir("pg");
        // initdb and pg_ctl refuse to run as root, so as root they are run as nobody.
        const std::string as = geteuid() == 0 ? "runuser -u nobody -- " : "";
        // Gives a port from 30000 to 49999: process 41234 gets 31234. With listen_addresses empty
        // there is no TCP listener, and the port only names the Unix socket in dir.
        const std::string port = std::to_string(30000 + getpid() % 20000);
        if (std::system((as + bin + "/initdb -D " + dir + "/data -U scores -A trust > /dev/null 2>&1").c_str()) != 0)
            return;
        // -w waits until the server is ready, so the connection string is usable at once. fsync
        // stays on so that commits include the cost of reaching the disk.
        if (std::system((as + bin + "/pg_ctl -D " + dir + "/data -w -l " + dir + "/pg.log -o \"-k " + dir + " -p " +
                         port + " -c listen_addresses='' -c fsync=on\" start > /dev/null 2>&1")
                            .c_str()) != 0)
            return;
        // A host that starts with a slash is taken by libpq as the directory of the Unix socket.
        connection = "host=" + dir + " port=" + port + " user=scores dbname=postgres";
        // Set only after a successful start, so the destructor does not try to stop a cluster that
        // never ran.
        stop = as + bin + "/pg_ctl -D " + dir + "/data -m fast stop > /dev/null 2>&1";
    }
    // The server is stopped before its data directory is deleted. The fast mode ends open sessions
    // instead of waiting for them.
    ~Postgres() {
        if (!stop.empty()) [[maybe_unused]]
            int rc = std::system(stop.c_str());
        if (!dir.empty()) fs::remove_all(dir);
    }
};

}  // namespace

int main(int argc, char** argv) {
    int64_t maxPlayers = 1000000;
    int games = 24;
    // Options are read in name and value pairs. Unknown names are skipped together with their
    // value, and a last name without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::string(argv[i]) == "--max-players") maxPlayers = std::atoll(argv[i + 1]);
        if (std::string(argv[i]) == "--games") games = std::atoi(argv[i + 1]);
    }
    const std::string work = tempDir("round");
    const std::string round = recordRound(work);
    if (round.empty()) {
        std::printf("could not record the scripted round\n");
        return 1;
    }
    benchReplayCheck(round);
    // The games are prepared once and sent to both stores, so the two rates compare the same work.
    // --games 0 skips this and the submissions.
    const std::vector<std::string> distinct = games > 0 ? distinctGames(round, games) : std::vector<std::string>{};

    const std::string sqliteDir = tempDir("sqlite");
    benchBoards("sqlite", "sqlite:" + sqliteDir + "/boards.db", maxPlayers);
    // Lives until main returns, so the cluster is up for both the boards and the submissions.
    Postgres pg;
    if (!pg.connection.empty())
        benchBoards("postgresql", pg.connection, maxPlayers);
    else
        std::printf("postgresql: not installed, skipped\n");

    if (!distinct.empty()) {
        // SQLite submissions get a database file of their own, while the PostgreSQL ones go to the
        // cluster that already holds the boards.
        benchSubmissions("sqlite", "sqlite:" + sqliteDir + "/submissions.db", distinct);
        if (!pg.connection.empty()) benchSubmissions("postgresql", pg.connection, distinct);
    }
    fs::remove_all(work);
    fs::remove_all(sqliteDir);
    return 0;
}
