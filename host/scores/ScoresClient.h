// ScoresClient — the desktop's side of the score server. A finished game becomes a file in the
// queue folder (written by the client's own thread, never in a frame); the thread sends queued
// games oldest first and deletes each one only when the server has answered it for good (stored,
// already stored, or refused), so a game is sent again after a crash or while offline and counted
// once (the server knows a replay it has seen). Boards are fetched on the same thread. Answers go
// to the game on the main thread.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Classes/OnlineScores.h"

namespace httplib {
class Client;
}

namespace host::scores {

class ScoresClient : public OnlineScores::Backend {
public:
    /// `url`: http(s)://host[:port][/prefix]; `queueDir`: where unsent games wait.
    ScoresClient(std::string url, std::string queueDir, std::string playerName);
    /// Games handed over are written to the queue first; a request in flight is abandoned (its
    /// game stays queued).
    ~ScoresClient() override;

    /// Hands a finished game (replay bytes and its score) to the client's thread, to go under
    /// `playerName` (the name at the game's end; it becomes the one boards are shown for).
    void submit(std::string replay, int64_t score, const std::string& playerName);

    std::string playerName() const override;
    void fetchBoard(const OnlineScores::BoardRequest& request,
                    std::function<void(const OnlineScores::Board&)> done) override;

    /// Games waiting in the queue folder (for tests and the log).
    size_t queuedGames() const;
    /// Local scores shown when the server cannot be reached; set by the host (main thread).
    void setLocalBoard(std::function<std::vector<OnlineScores::Entry>()> local) { local_ = std::move(local); }

private:
    struct Finished {
        std::string replay;
        int64_t score;
        std::string name;
    };
    struct Fetch {
        OnlineScores::BoardRequest request;
        std::function<void(const OnlineScores::Board&)> done;
    };
    void run();
    void writeQueued(const Finished& game);
    /// Sends every queued game; false when the server could not be reached (try later).
    bool sendQueue();
    OnlineScores::Board fetch(const OnlineScores::BoardRequest& request);
    std::string path(const std::string& what) const { return prefix_ + what; }

    std::string base_, prefix_, queueDir_, name_;
    std::function<std::vector<OnlineScores::Entry>()> local_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Finished> games_;
    std::deque<Fetch> fetches_;
    std::string newest_;  ///< the queue file of the last game handed over (its answer goes to the game)
    bool stopping_ = false;
    bool warnedOffline_ = false;
    httplib::Client* inFlight_ = nullptr;
    std::thread thread_;
};

}  // namespace host::scores
