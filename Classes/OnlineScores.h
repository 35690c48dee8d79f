// OnlineScores — the game's view of a score server: whether one is set, the standing the server
// answered for the last finished game, and boards fetched on request. The host supplies the
// backend (its requests run off the main thread; answers come back on it). With no backend the
// game has no online board and behaves as without one.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace OnlineScores {

struct Entry {
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
};

/// What the server said about a submitted game.
struct Standing {
    bool accepted = false;
    bool queued = false;  ///< not sent yet: the server could not be reached (it is sent later)
    std::string reason;   ///< refused: the server's reason
    int64_t rank = 0, best = 0;
};

/// A board kind (0 = all boards, else a board number) in a period ("today", "week", "all").
struct BoardRequest {
    int board = 0;
    std::string period = "all";
};

struct Board {
    bool online = false;        ///< false: the local board, with `why` saying why
    std::string why;            ///< one line for the player when offline
    std::vector<Entry> top;     ///< best first
    std::vector<Entry> around;  ///< the player's page (empty when the player has no score there)
};

class Backend {
public:
    virtual ~Backend() = default;
    /// The player's name as the server knows it.
    virtual std::string playerName() const = 0;
    /// Asks for a board; `done` runs later on the main thread.
    virtual void fetchBoard(const BoardRequest& request, std::function<void(const Board&)> done) = 0;
};

/// Null when no server is set.
Backend* backend();
void setBackend(Backend* backend);

/// The host hands over the server's answer for a finished game (main thread).
void deliverStanding(const Standing& standing);
/// The last answer since the game over that asked (cleared by clearStanding).
const Standing* lastStanding();
void clearStanding();
/// Called on every answer (main thread); empty removes it.
void setStandingListener(std::function<void(const Standing&)> listener);

}  // namespace OnlineScores
