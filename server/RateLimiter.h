#pragma once
// Per-address token buckets: each address may send `burst` requests at once and `rate` a second
// after that. A rate of zero turns the limit off.

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace flyfeast::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double rate, double burst) : rate_(rate), burst_(burst) {}

    // Takes one token for the address; false when its bucket is empty.
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

    size_t trackedAddresses() const;

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };

    double rate_;
    double burst_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    Clock::time_point lastPrune_{};
};

} // namespace flyfeast::server
