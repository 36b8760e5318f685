// The game thread's autorelease pool.
#include "engine/base/AutoreleasePool.h"

#include "engine/base/Ref.h"

#include <algorithm>

namespace engine {

AutoreleasePool& AutoreleasePool::current()
{
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { m_objects.push_back(object); }

void AutoreleasePool::drain()
{
    // Swap first: a destructor may autorelease more objects, which belong to the next frame.
    std::vector<Ref*> objects;
    objects.swap(m_objects);
    for (Ref* object : objects) {
        object->release();
    }
}

bool AutoreleasePool::contains(const Ref* object) const
{
    return std::find(m_objects.begin(), m_objects.end(), object) != m_objects.end();
}

} // namespace engine
