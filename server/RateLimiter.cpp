// RateLimiter — token buckets.
#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace scores {

int RateLimiter::take(const std::string& key) {
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = buckets_.find(key);
    if (it == buckets_.end()) {
        if (buckets_.size() >= maxKeys_) forgetOldest(now);
        it = buckets_.emplace(key, Bucket{burst_, now}).first;
    }
    Bucket& b = it->second;
    const double elapsed = std::chrono::duration<double>(now - b.last).count();
    b.tokens = std::min(burst_, b.tokens + elapsed * perSecond_);
    b.last = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil((1.0 - b.tokens) / perSecond_)));
}

void RateLimiter::forgetOldest(std::chrono::steady_clock::time_point now) {
    // Full buckets that have refilled are as good as new: drop those first, then anything idle
    // for a minute; a table still full drops half.
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const double idle = std::chrono::duration<double>(now - it->second.last).count();
        it = it->second.tokens + idle * perSecond_ >= burst_ || idle > 60 ? buckets_.erase(it) : std::next(it);
    }
    if (buckets_.size() < maxKeys_) return;
    for (auto it = buckets_.begin(); buckets_.size() > maxKeys_ / 2 && it != buckets_.end();) it = buckets_.erase(it);
}

}  // namespace scores
