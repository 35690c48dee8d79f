// HostMethods — the desktop host's side of the host bridge: the static methods the game module calls
// on the host application (leaderboard, quitting, external storage), registered on zen::HostBridge,
// and the local leaderboard behind them (a table in the settings database).
#pragma once

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

struct sqlite3;

namespace host {

/// Registers every host method the module calls. Call once before the app boots (again replaces).
void registerHostMethods();

/// Told of every score the game submits (the leaderboard id and the score), before it is stored
/// locally; empty removes it.
void setScoreListener(std::function<void(int leaderboard, int score)> listener);

/// Prints the ten best scores of leaderboard 0, best first, from the open settings store, or else
/// from the store in `dataDir` (empty: the default data directory) without creating one.
/// Returns a process exit code (0 on success, 1 when the store cannot be read).
int printLeaderboard(std::ostream& out, const std::string& dataDir = "");

/// The leaderboard kept beside the settings keys. Every statement is prepared; nothing is pasted
/// into SQL text.
class LocalLeaderboard {
public:
    struct Entry {
        int64_t score = 0;
        int64_t achievedAt = 0;  ///< seconds since the epoch
    };

    /// Uses an open database (not owned); creates the table when missing.
    explicit LocalLeaderboard(sqlite3* db);
    bool isReady() const { return ready_; }
    /// Adds one score. False (logged) on a database error.
    bool submit(int board, int64_t score, int64_t achievedAt);
    /// Best scores first; ties keep the earlier entry first.
    std::vector<Entry> best(int board, int limit) const;
    /// The highest score of the board, 0 when it has none.
    int64_t bestScore(int board) const;

private:
    sqlite3* db_ = nullptr;
    bool ready_ = false;
};

/// The best local scores of leaderboard 0 from the open store (empty when it cannot be read).
std::vector<LocalLeaderboard::Entry> localBestScores(int limit);

/// Folder the host answers as its external storage root (created under the data directory).
std::string externalStoragePath();

}  // namespace host
