// HostMethods — leaderboard, quit and external-path methods for the desktop host.
#include "host/HostMethods.h"

#include <sqlite3.h>

#include <ctime>
#include <filesystem>
#include <iomanip>

#include "Classes/GameApp.h"
#include "Classes/GameSharing.h"
#include "Classes/ReachabilityHelper.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/platform/Application.h"
#include "engine/platform/Director.h"
#include "engine/platform/HostBridge.h"
#include "engine/storage/FileUtils.h"
#include "engine/storage/SettingsStore.h"

namespace host {

namespace {

// Answers the game's calls to its host for a leaderboard, an exit and an external folder, and
// keeps scores in an SQLite table inside the settings database. The board chosen by
// openLeaderboard is shared state: later submissions and score queries use it, so that call must
// come first for any board but 0. A submitted score goes to the listener, then to the table, and a
// successful store queues the game's callback. Each operation builds a short-lived
// LocalLeaderboard around the store's current database handle, and a null handle makes it refuse
// writes and return no scores.
constexpr const char* kTag = "Host";

/// Leaderboard the last openLeaderboard call chose; scores go there.
int currentBoard = 0;

/// Finalises a prepared statement on every path.
struct Statement {
    // Stays null when there is no database or the SQL does not compile, so callers test the object
    // before they bind. Finalising a null statement does nothing, so the destructor needs no
    // check.
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
            ZLOG_ERROR(kTag, "leaderboard: %s", sqlite3_errmsg(db));
            stmt = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

// Built anew each time so that no handle outlives a close or reopen of the store. The price is one
// CREATE TABLE IF NOT EXISTS per call, which does nothing once the table exists.
LocalLeaderboard leaderboard() {
    return LocalLeaderboard(zen::SettingsStore::instance().database());
}

// A missing argument or one of another type counts as 0, so openLeaderboard then selects board 0
// and a submission records a score of 0.
int argInt(const std::vector<zen::HostValue>& args) {
    if (args.empty()) return 0;
    if (const int* v = std::get_if<int>(&args[0])) return *v;
    return 0;
}

}  // namespace

LocalLeaderboard::LocalLeaderboard(sqlite3* db) : db_(db) {
    if (!db_) return;
    char* error = nullptr;
    const char* sql =
        "CREATE TABLE IF NOT EXISTS leaderboard ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " board INTEGER NOT NULL,"
        " score INTEGER NOT NULL,"
        " achieved_at INTEGER NOT NULL)";
    // SQLite allocates the error text, so it has to go back through sqlite3_free. ready_ stays
    // false on this path, which makes submit refuse and best return nothing.
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        ZLOG_ERROR(kTag, "leaderboard table: %s", error ? error : "unknown error");
        sqlite3_free(error);
        return;
    }
    ready_ = true;
}

bool LocalLeaderboard::submit(int board, int64_t score, int64_t achievedAt) {
    if (!ready_) return false;
    Statement st(db_, "INSERT INTO leaderboard (board, score, achieved_at) VALUES (?1, ?2, ?3)");
    if (!st) return false;
    // Bind positions start at 1, while the column positions read in best() start at 0. Each
    // submission adds a row, so equal scores are all kept.
    sqlite3_bind_int(st.stmt, 1, board);
    sqlite3_bind_int64(st.stmt, 2, score);
    sqlite3_bind_int64(st.stmt, 3, achievedAt);
    if (sqlite3_step(st.stmt) != SQLITE_DONE) {
        ZLOG_ERROR(kTag, "leaderboard: could not store a score: %s", sqlite3_errmsg(db_));
        return false;
    }
    return true;
}

// The growing id settles ties: with 50, 80 and 80 stored in that order and a limit of 2, the
// result is the second row, then the third. A negative limit means no limit to SQLite. A read
// error ends the loop, and the rows read so far are returned.
std::vector<LocalLeaderboard::Entry> LocalLeaderboard::best(int board, int limit) const {
    std::vector<Entry> out;
    if (!ready_) return out;
    Statement st(db_,
                 "SELECT score, achieved_at FROM leaderboard WHERE board = ?1 "
                 "ORDER BY score DESC, id ASC LIMIT ?2");
    if (!st) return out;
    sqlite3_bind_int(st.stmt, 1, board);
    sqlite3_bind_int(st.stmt, 2, limit);
    while (sqlite3_step(st.stmt) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(st.stmt, 0), sqlite3_column_int64(st.stmt, 1)});
    return out;
}

// A result of 0 can mean an empty board, an unreadable table or a real best of 0.
int64_t LocalLeaderboard::bestScore(int board) const {
    const auto top = best(board, 1);
    return top.empty() ? 0 : top.front().score;
}

std::vector<LocalLeaderboard::Entry> localBestScores(int limit) {
    // Fixed to board 0, whatever board openLeaderboard last selected.
    return leaderboard().best(0, limit);
}

std::string externalStoragePath() {
    const std::string& writable = zen::FileUtils::instance().getWritablePath();
    if (writable.empty()) return {};
    // Joined without a separator, so this relies on the writable path ending in a slash.
    const std::string path = writable + "external";
    if (!zen::FileUtils::createDirectories(path)) {
        ZLOG_ERROR(kTag, "could not create the external storage folder '%s'", path.c_str());
        return {};
    }
    return path;
}

// A function-local static is constructed on first use, so a listener can be set from any other
// static initialiser.
static std::function<void(int, int)>& scoreListener() {
    static std::function<void(int, int)> listener;
    return listener;
}

void setScoreListener(std::function<void(int leaderboard, int score)> listener) {
    scoreListener() = std::move(listener);
}

void registerHostMethods() {
    auto& bridge = zen::HostBridge::instance();
    const std::string app = GameSharing::kActivityClass;

    bridge.registerMethod(app, "isGPGSupported", "()Z",
                          [](const std::vector<zen::HostValue>&) -> zen::HostValue { return leaderboard().isReady(); });
    bridge.registerMethod(app, "openLeaderboard", "(I)V", [](const std::vector<zen::HostValue>& args) {
        currentBoard = argInt(args);
        ZLOG_INFO(kTag, "leaderboard %d: best score %lld", currentBoard,
                  static_cast<long long>(leaderboard().bestScore(currentBoard)));
        return zen::HostValue{};
    });
    bridge.registerMethod(app, "submitScoreToLeaderboard", "(I)V", [](const std::vector<zen::HostValue>& args) {
        const int score = argInt(args);
        // The listener hears of the score even when storing it fails or no database is open. An
        // empty std::function tests false and is skipped, since calling it would throw.
        if (scoreListener()) scoreListener()(currentBoard, score);
        if (leaderboard().submit(currentBoard, score, static_cast<int64_t>(std::time(nullptr)))) {
            ZLOG_INFO(kTag, "leaderboard %d: score %d stored", currentBoard, score);
            // A real leaderboard answers later with the player's standing; so does this one.
            zen::runOnMainThread([] { callCppCallback(); });
        }
        return zen::HostValue{};
    });
    bridge.registerMethod(app, "collectScore", "()I", [](const std::vector<zen::HostValue>&) -> zen::HostValue {
        const int64_t best = leaderboard().bestScore(currentBoard);
        // The method's signature promises a 32-bit int while scores are stored in 64 bits, so a
        // best of 3000000000 is answered as 2147483647 instead of wrapping to a negative number.
        return static_cast<int>(best > INT32_MAX ? INT32_MAX : best);
    });
    bridge.registerMethod(ReachabilityHelper::kActivityClass, "exitGame", "()V",
                          [](const std::vector<zen::HostValue>&) {
                              ZLOG_INFO(kTag, "quitting at the player's request");
                              zen::Director::getInstance()->end();
                              return zen::HostValue{};
                          });
    bridge.registerMethod(ReachabilityHelper::kMainActivityClass, "getExternalPath", "()Ljava/lang/String;",
                          [](const std::vector<zen::HostValue>&) -> zen::HostValue { return externalStoragePath(); });
}

int printLeaderboard(std::ostream& out, const std::string& dataDir) {
    auto& store = zen::SettingsStore::instance();
    bool openedHere = false;
    // A store that is already open is used as it is and `dataDir` is ignored. Only a store opened
    // here is closed at the end, so the caller's own session survives.
    if (!store.isOpen()) {
        std::string dir =
            dataDir.empty() ? zen::Application::defaultDataDir(GameApp::description().dataFolderName) : dataDir;
        if (dir.back() != '/') dir += '/';
        const std::string path = dir + "settings.db";
        // Tested before opening, so a data folder without a store is reported as having no scores,
        // with exit code 0, rather than as a failure.
        if (!std::filesystem::exists(path)) {
            out << "Zorvane - best scores\n  (no scores yet)\n";
            return 0;
        }
        if (!store.open(path)) {
            ZLOG_ERROR(kTag, "could not open the settings store '%s'", path.c_str());
            return 1;
        }
        openedHere = true;
    }
    const auto top = leaderboard().best(0, 10);
    out << "Zorvane - best scores\n";
    if (top.empty()) out << "  (no scores yet)\n";
    int rank = 1;
    for (const auto& entry : top) {
        const std::time_t when = static_cast<std::time_t>(entry.achievedAt);
        std::tm local{};
        localtime_r(&when, &local);
        // setw lasts for one output only, so each column sets its own. Ranks count rows, so tied
        // scores get different numbers.
        out << std::setw(4) << rank++ << ".  " << std::setw(10) << entry.score << "   "
            << std::put_time(&local, "%Y-%m-%d %H:%M") << "\n";
    }
    if (openedHere) store.close();
    return 0;
}

}  // namespace host
