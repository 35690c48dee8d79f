// RateLimiter — token buckets by key (an address, a player name): `burst` at once, then one more
// every `1/perMinute` minutes. The table is bounded: when full, the oldest-touched keys go.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scores {

class RateLimiter {
public:
    RateLimiter(double perMinute, double burst, size_t maxKeys = 100000)
        : perSecond_(perMinute / 60.0), burst_(burst), maxKeys_(maxKeys) {}
    /// Takes one token; 0 when allowed, otherwise the seconds until one is free.
    int take(const std::string& key);

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point last;
    };
    void forgetOldest(std::chrono::steady_clock::time_point now);
    double perSecond_, burst_;
    size_t maxKeys_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace scores
