// Scheduler — per-frame updates (registration order) and keyed timers (registration order).
//
// Timer rules:
//  - interval 0 without delay: the first tick after registration only starts the timer; it fires
//    in every later tick with that tick's dt.
//  - interval > 0 or a delay: time accumulates from the first tick on; when the accumulated time
//    reaches the delay (first fire) or the interval (later fires), the timer fires once with the
//    accumulated time as dt and the count restarts from zero. A long frame fires it once, not
//    several times.
//  - `repeat` extra fires after the first, then the timer removes itself.
// Entries removed during a tick are only marked; they are deleted after the tick, so a callback
// may unschedule itself or anything else. Entries added during a tick first run in the next tick.
#include "engine/base/Scheduler.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

namespace zen {

namespace {

struct UpdateEntry {
    const void* target;
    std::function<void(float)> fn;
    bool paused;
    bool removed = false;
};

struct Timer {
    const void* target;
    std::string key;
    std::function<void(float)> fn;
    float interval;
    unsigned repeat;
    float delay;
    bool paused;
    bool removed = false;
    bool started = false;
    bool delayPending;
    unsigned fired = 0;
    float elapsed = 0;
};

struct TargetEntries {
    UpdateEntry* update = nullptr;
    std::unordered_map<std::string, Timer*> timers;
};

}  // namespace

struct Scheduler::Impl {
    std::vector<std::unique_ptr<UpdateEntry>> updates;
    std::vector<std::unique_ptr<Timer>> timers;
    std::unordered_map<const void*, TargetEntries> targets;
    bool ticking = false;
    bool hasRemoved = false;

    void markUpdateRemoved(UpdateEntry* u) {
        u->removed = true;
        hasRemoved = true;
    }
    void markTimerRemoved(Timer* t) {
        t->removed = true;
        hasRemoved = true;
    }
    void dropTargetIfEmpty(const void* target) {
        auto it = targets.find(target);
        if (it != targets.end() && !it->second.update && it->second.timers.empty()) targets.erase(it);
    }
    void compact() {
        if (!hasRemoved) return;
        hasRemoved = false;
        // Moving the callbacks out before destroying them lets their captures run destructors that
        // call back into the scheduler without touching half-erased vectors.
        std::vector<std::function<void(float)>> dead;
        updates.erase(std::remove_if(updates.begin(), updates.end(),
                                     [&](const std::unique_ptr<UpdateEntry>& u) {
                                         if (!u->removed) return false;
                                         dead.push_back(std::move(u->fn));
                                         return true;
                                     }),
                      updates.end());
        timers.erase(std::remove_if(timers.begin(), timers.end(),
                                    [&](const std::unique_ptr<Timer>& t) {
                                        if (!t->removed) return false;
                                        dead.push_back(std::move(t->fn));
                                        return true;
                                    }),
                     timers.end());
        dead.clear();
    }
};

Scheduler::Scheduler() : impl_(std::make_unique<Impl>()) {}

Scheduler::~Scheduler() {
    unscheduleAll();
}

void Scheduler::scheduleUpdate(const void* target, std::function<void(float)> fn, bool paused) {
    if (!target || !fn) return;
    TargetEntries& entries = impl_->targets[target];
    if (entries.update) impl_->markUpdateRemoved(entries.update);
    auto entry = std::make_unique<UpdateEntry>(UpdateEntry{target, std::move(fn), paused});
    entries.update = entry.get();
    impl_->updates.push_back(std::move(entry));
    if (!impl_->ticking) impl_->compact();
}

void Scheduler::unscheduleUpdate(const void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end() || !it->second.update) return;
    impl_->markUpdateRemoved(it->second.update);
    it->second.update = nullptr;
    impl_->dropTargetIfEmpty(target);
    if (!impl_->ticking) impl_->compact();
}

void Scheduler::schedule(const void* target, const std::string& key, std::function<void(float)> fn, float interval,
                         unsigned repeat, float delay, bool paused) {
    if (!target || !fn) return;
    TargetEntries& entries = impl_->targets[target];
    auto found = entries.timers.find(key);
    if (found != entries.timers.end()) impl_->markTimerRemoved(found->second);
    auto timer = std::make_unique<Timer>();
    timer->target = target;
    timer->key = key;
    timer->fn = std::move(fn);
    timer->interval = std::max(0.0f, interval);
    timer->repeat = repeat;
    timer->delay = std::max(0.0f, delay);
    timer->delayPending = timer->delay > 0;
    timer->paused = paused;
    entries.timers[key] = timer.get();
    impl_->timers.push_back(std::move(timer));
    if (!impl_->ticking) impl_->compact();
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    auto found = it->second.timers.find(key);
    if (found == it->second.timers.end()) return;
    impl_->markTimerRemoved(found->second);
    it->second.timers.erase(found);
    impl_->dropTargetIfEmpty(target);
    if (!impl_->ticking) impl_->compact();
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    auto it = impl_->targets.find(target);
    return it != impl_->targets.end() && it->second.timers.count(key) != 0;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    if (it->second.update) impl_->markUpdateRemoved(it->second.update);
    for (auto& [key, timer] : it->second.timers) impl_->markTimerRemoved(timer);
    impl_->targets.erase(it);
    if (!impl_->ticking) impl_->compact();
}

void Scheduler::pauseTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    if (it->second.update) it->second.update->paused = true;
    for (auto& [key, timer] : it->second.timers) timer->paused = true;
}

void Scheduler::resumeTarget(const void* target) {
    auto it = impl_->targets.find(target);
    if (it == impl_->targets.end()) return;
    if (it->second.update) it->second.update->paused = false;
    for (auto& [key, timer] : it->second.timers) timer->paused = false;
}

size_t Scheduler::getScheduledCount() const {
    size_t n = 0;
    for (const auto& [target, entries] : impl_->targets) n += (entries.update ? 1 : 0) + entries.timers.size();
    return n;
}

void Scheduler::update(float dt) {
    Impl& s = *impl_;
    bool outer = !s.ticking;  // a nested update (from a callback) must not compact under the outer loop
    s.ticking = true;

    const size_t updateCount = s.updates.size();
    for (size_t i = 0; i < updateCount; ++i) {
        UpdateEntry* u = s.updates[i].get();
        if (u->removed || u->paused) continue;
        u->fn(dt);
    }

    const size_t timerCount = s.timers.size();
    for (size_t i = 0; i < timerCount; ++i) {
        Timer* t = s.timers[i].get();
        if (t->removed || t->paused) continue;
        if (!t->started) {
            t->started = true;
            // An every-frame timer's first tick only starts it.
            if (!t->delayPending && t->interval <= 0) continue;
        }
        t->elapsed += dt;
        float due = t->delayPending ? t->delay : t->interval;
        if (t->elapsed < due) continue;
        float firedDt = t->interval <= 0 && !t->delayPending ? dt : t->elapsed;
        t->elapsed = 0;
        t->delayPending = false;
        ++t->fired;
        bool last = t->repeat != kRepeatForever && t->fired > t->repeat;
        if (last) {
            // Unregister before the call so the callback may register the same key again.
            auto it = s.targets.find(t->target);
            if (it != s.targets.end()) {
                auto found = it->second.timers.find(t->key);
                if (found != it->second.timers.end() && found->second == t) it->second.timers.erase(found);
            }
            s.markTimerRemoved(t);
            s.dropTargetIfEmpty(t->target);
        }
        t->fn(firedDt);
    }

    if (outer) {
        s.ticking = false;
        s.compact();
    }
}

void Scheduler::unscheduleAll() {
    for (auto& u : impl_->updates) impl_->markUpdateRemoved(u.get());
    for (auto& t : impl_->timers) impl_->markTimerRemoved(t.get());
    impl_->targets.clear();
    if (!impl_->ticking) impl_->compact();
}

}  // namespace zen
