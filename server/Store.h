// Store — where accepted scores live, and the boards read from them. Two kinds: SQLite (one file,
// the default) and PostgreSQL (a connection string). Both run the same statements, every value
// bound as a parameter.
//
// Boards: every board kind (0 = all boards together, 1 to 11 one board each) in every period (all
// time, this UTC week from Monday, this UTC day) keeps each player's best. A player's rank is one
// more than the number of players with a better best; ties are ranked together and listed earlier
// first. Ranks come from per-score counts (a coarse table of 256-point buckets and an exact one), so
// their cost follows the range of scores, not the number of players.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scores {

enum class Period { All = 0, Week = 1, Day = 2 };
inline constexpr int kBoards = 11;

/// The period's key for a time: 0 for all time, the UTC day number, or the week number (from Monday).
int64_t periodKey(Period period, int64_t unixSeconds);

struct Game {
    std::string name;
    int64_t score = 0;
    int board = 1, ball = 1;
    uint32_t frames = 0;
    std::string replayHash;  ///< hex SHA-256 of the replay
    std::string replay;      ///< base64 of the replay, kept for a later look
    int64_t at = 0;          ///< unix seconds
};

struct Entry {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
    int64_t at = 0;
};

struct Standing {
    bool duplicate = false;  ///< the same replay was already accepted for this name
    bool stolen = false;     ///< the same replay was accepted for another name (nothing stored)
    int64_t best = 0;        ///< the player's best of all time, all boards
    /// Ranks by [board kind: 0 all, 1 the game's board][period].
    int64_t rank[2][3] = {};
};

class Store {
public:
    virtual ~Store() = default;
    /// Stores an accepted game in one transaction and answers the player's standing.
    virtual Standing add(const Game& game) = 0;
    virtual std::vector<Entry> top(int board, Period period, int limit, int64_t now) = 0;
    /// The player's entry with up to `span` players on each side; empty when the player is not there.
    virtual std::vector<Entry> around(const std::string& name, int board, Period period, int span, int64_t now) = 0;
    virtual std::optional<int64_t> rankOf(const std::string& name, int board, Period period, int64_t now) = 0;
    virtual int64_t scoreCount() = 0;
    virtual std::string kind() const = 0;
};

/// Opens (and creates) the store named by `where`: "sqlite:PATH", a plain path (SQLite), or a
/// PostgreSQL connection string ("postgresql://..." or "host=... dbname=..."). Null with `error`.
std::unique_ptr<Store> openStore(const std::string& where, std::string& error);

}  // namespace scores
