// The frame hook list.
#include "engine/base/FrameHooks.h"

#include <map>
#include <set>

namespace engine {

namespace {

struct HookList {
    std::map<int, std::function<void()>> hooks;  // ids grow, so the map keeps the order of adding
    std::map<int, std::function<void()>> added;  // added during a walk
    std::set<int> removed;                       // removed during a walk
    bool running = false;
    int nextId = 0;
};

HookList& list()
{
    static HookList* l = new HookList();  // lives as long as the process, like the director
    return *l;
}

} // namespace

int FrameHooks::add(std::function<void()> hook)
{
    HookList& l = list();
    ++l.nextId;
    if (l.running) l.added[l.nextId] = std::move(hook);
    else l.hooks[l.nextId] = std::move(hook);
    return l.nextId;
}

void FrameHooks::remove(int id)
{
    HookList& l = list();
    if (l.added.erase(id)) return;
    if (!l.hooks.count(id)) return;
    if (l.running) l.removed.insert(id);
    else l.hooks.erase(id);
}

void FrameHooks::runAll()
{
    HookList& l = list();
    if (l.hooks.empty()) return;
    // The map is never changed under the walk: a hook's own function object stays alive while it runs.
    l.running = true;
    for (auto& [id, hook] : l.hooks) {
        if (!l.removed.count(id)) hook();
    }
    l.running = false;
    for (int id : l.removed) l.hooks.erase(id);
    l.removed.clear();
    for (auto& [id, hook] : l.added) l.hooks[id] = std::move(hook);
    l.added.clear();
}

std::size_t FrameHooks::count()
{
    const HookList& l = list();
    return l.hooks.size() - l.removed.size() + l.added.size();
}

} // namespace engine
