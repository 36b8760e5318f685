// Named notifications.
#include "engine/input/NotificationCenter.h"

#include <algorithm>

namespace engine {

// Keeps a flat list of callbacks keyed by owner and name, and calls the matching ones when a name
// is posted. Removal only marks entries; purge() erases them once no post is running. Each entry
// carries a unique serial number, so a post can find its observers again after callbacks have
// changed the list.
NotificationCenter& NotificationCenter::getInstance()
{
    static NotificationCenter centre;
    return centre;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name,
                                     std::function<void(Ref*)> callback)
{
    m_observers.push_back(Observer{observer, name, std::move(callback), false, ++m_serial});
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name)
{
    for (Observer& o : m_observers) {
        if (o.owner == observer && o.name == name) o.removed = true;
    }
    purge();
}

void NotificationCenter::removeAllObservers(const void* observer)
{
    for (Observer& o : m_observers) {
        if (o.owner == observer) o.removed = true;
    }
    purge();
}

void NotificationCenter::purge()
{
    // Erasing during a post would shift the entries its loop is indexing; the outermost post
    // purges when it ends.
    if (m_posting) return;
    m_observers.erase(std::remove_if(m_observers.begin(), m_observers.end(),
                                     [](const Observer& o) { return o.removed; }),
                      m_observers.end());
}

void NotificationCenter::postNotification(const std::string& name, Ref* object)
{
    // Observers may unregister (themselves or others) while being called: go by serial numbers.
    std::vector<unsigned long> serials;
    // An observer added by a callback has no serial in this list, so it is first called by the
    // next post.
    for (const Observer& o : m_observers) {
        if (o.name == name && !o.removed) serials.push_back(o.serial);
    }
    // A depth rather than a flag, because a callback may post again and the inner post must not
    // erase entries.
    ++m_posting;
    for (unsigned long s : serials) {
        for (std::size_t i = 0; i < m_observers.size(); ++i) {
            if (m_observers[i].serial == s) {
                if (!m_observers[i].removed) {
                    auto callback = m_observers[i].callback;  // the vector may grow during the call
                    callback(object);
                }
                break;
            }
        }
    }
    --m_posting;
    purge();
}

std::size_t NotificationCenter::observerCount(const std::string& name) const
{
    return static_cast<std::size_t>(std::count_if(m_observers.begin(), m_observers.end(), [&](const Observer& o) {
        return o.name == name && !o.removed;
    }));
}

} // namespace engine
