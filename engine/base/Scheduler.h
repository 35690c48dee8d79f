// Scheduler — per-frame updates and timers of targets. One tick per displayed frame:
// per-frame updates run first (in registration order), then timers.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace zen {

class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    static constexpr unsigned kRepeatForever = 0xFFFFFFFEu;

    /// Calls `fn(dt)` every tick for `target` (at most one per target; again replaces it).
    void scheduleUpdate(const void* target, std::function<void(float)> fn, bool paused);
    void unscheduleUpdate(const void* target);
    /// Timer `key` of `target`: fires every `interval` s (0 = every tick, but the first tick after
    /// registration only starts it), `repeat` extra times after the first, after `delay` s.
    void schedule(const void* target, const std::string& key, std::function<void(float)> fn, float interval,
                  unsigned repeat, float delay, bool paused);
    void unschedule(const void* target, const std::string& key);
    bool isScheduled(const void* target, const std::string& key) const;
    /// Removes the target's update and every timer.
    void unscheduleAllForTarget(const void* target);
    void pauseTarget(const void* target);
    void resumeTarget(const void* target);
    /// Number of registered updates plus timers.
    size_t getScheduledCount() const;
    /// Runs one tick with dt. Registrations and removals made during the tick are safe; new ones
    /// start in the next tick.
    void update(float dt);
    /// Drops everything.
    void unscheduleAll();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zen
