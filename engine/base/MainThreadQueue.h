// MainThreadQueue — hands work from any thread to the main thread, drained once per frame.
#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace zen {

/// Thread-safe queue of functions that the director runs on the main thread once per frame.
class MainThreadQueue {
public:
    static MainThreadQueue& instance();
    /// Queues `fn`; safe from any thread. It runs in the next drain, in posting order.
    void post(std::function<void()> fn);
    /// Runs everything queued before the call (main thread only). Work posted while draining waits
    /// for the next drain. Returns the number of functions run.
    size_t drain();
    /// Number of functions waiting.
    size_t pending() const;
    /// Drops everything waiting without running it (shutdown).
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};

/// Shortcut for MainThreadQueue::instance().post(fn).
inline void runOnMainThread(std::function<void()> fn) {
    MainThreadQueue::instance().post(std::move(fn));
}

}  // namespace zen
