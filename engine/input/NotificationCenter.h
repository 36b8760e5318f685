// Named notifications: observers register for a name and are called when it is posted.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Ref;

/// Posts named notifications to the observers registered for them.
class NotificationCenter {
public:
    /// The process-wide centre.
    static NotificationCenter& getInstance();

    /// Calls `callback(object)` whenever `name` is posted; `observer` identifies the
    /// registration for removal and is not retained.
    void addObserver(const void* observer, const std::string& name, std::function<void(Ref*)> callback);
    /// Removes `observer`'s registration for `name`.
    void removeObserver(const void* observer, const std::string& name);
    /// Removes every registration of `observer`.
    void removeAllObservers(const void* observer);
    /// Calls each observer of `name`, in the order they registered.
    void postNotification(const std::string& name, Ref* object = nullptr);
    /// Registrations for `name`.
    std::size_t observerCount(const std::string& name) const;

private:
    struct Observer {
        const void* owner;
        std::string name;
        std::function<void(Ref*)> callback;
        bool removed;
        unsigned long serial;
    };
    std::vector<Observer> m_observers;
    unsigned long m_serial = 0;
    int m_posting = 0;
    void purge();
};

} // namespace engine
