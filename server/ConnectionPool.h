// Idle database connections kept for reuse by the threads that serve requests.
#pragma once

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace flyfeast::server {

template <typename Connection>
class ConnectionPool {
public:
    /// An idle connection, or a new one from `open` (null when it cannot make one).
    template <typename Open>
    std::unique_ptr<Connection> take(Open&& open)
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!idle_.empty()) {
                auto c = std::move(idle_.back());
                idle_.pop_back();
                return c;
            }
        }
        return open();
    }

    void give(std::unique_ptr<Connection> c)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        idle_.push_back(std::move(c));
    }

private:
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

} // namespace flyfeast::server
