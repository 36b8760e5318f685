#include "server/RateLimiter.h"

#include <algorithm>

namespace flyfeast::server {

namespace {
// Past this many addresses, buckets that have refilled are forgotten, so a flood of addresses
// cannot grow the table without end.
constexpr size_t kPruneAbove = 65536;
} // namespace

bool RateLimiter::allow(const std::string& address, Clock::time_point now)
{
    if (rate_ <= 0) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    // At most once a second, so a table full of live addresses does not make every call slow.
    if (buckets_.size() > kPruneAbove && now - lastPrune_ > std::chrono::seconds(1)) {
        lastPrune_ = now;
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            const double seconds = std::chrono::duration<double>(now - it->second.last).count();
            if (it->second.tokens + seconds * rate_ >= burst_) {
                it = buckets_.erase(it);
            } else {
                ++it;
            }
        }
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    Bucket& b = it->second;
    if (!added) {
        const double seconds = std::max(0.0, std::chrono::duration<double>(now - b.last).count());
        b.tokens = std::min(burst_, b.tokens + seconds * rate_);
        b.last = std::max(b.last, now);
    }
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

size_t RateLimiter::trackedAddresses() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return buckets_.size();
}

} // namespace flyfeast::server
