// The pool that releases autoreleased objects once the frame is over.
#pragma once

#include <vector>

namespace engine {

class Ref;

/// Holds one pending release per autorelease call until drained.
class AutoreleasePool {
public:
    /// The pool of the game thread; the director drains it at the end of every frame.
    static AutoreleasePool& current();

    /// Records one pending release of `object`.
    void add(Ref* object);
    /// Performs every pending release; objects autoreleased while draining wait for the next drain.
    void drain();
    /// Whether `object` has a pending release here.
    bool contains(const Ref* object) const;
    /// Pending releases.
    std::size_t size() const { return m_objects.size(); }

private:
    std::vector<Ref*> m_objects;
};

} // namespace engine
