// Checker — plays a submitted replay in a child process (zorvane-replay-check), so a replay can
// neither crash the server nor hold it: the child is killed when its time is up, and only a few
// run at once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>

namespace scores {

struct Verdict {
    enum class Kind { Accepted, Refused, Failed } kind = Kind::Failed;
    std::string reason;
    int64_t score = -1;
    int board = 0, ball = 0;
    uint32_t frames = 0;
};

class Checker {
public:
    struct Options {
        std::string program;  ///< the zorvane-replay-check binary
        std::string assets;   ///< the game's assets ("" = the checker's own default)
        int parallel = 2;     ///< checks at once
        int seconds = 30;     ///< a check that takes longer is killed and counts as failed
    };
    explicit Checker(Options options) : options_(std::move(options)) {}
    Verdict check(const std::string& replay);

private:
    Verdict run(const std::string& replay);
    Options options_;
    std::mutex mutex_;
    std::condition_variable free_;
    int running_ = 0;
};

}  // namespace scores
