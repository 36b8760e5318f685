// Reference counting and the live-object counter used by leak tests.
#include "engine/base/Ref.h"

#include "engine/base/AutoreleasePool.h"

#include <atomic>
#include <cassert>

namespace engine {

namespace {
// Counts live objects through the constructor and destructor, and deletes an object when its last
// reference is released.
std::atomic<std::int64_t> g_live{0};
}

Ref::Ref() { ++g_live; }

Ref::~Ref() { --g_live; }

void Ref::retain()
{
    assert(m_referenceCount > 0 && "retain of a dead object");
    ++m_referenceCount;
}

void Ref::release()
{
    assert(m_referenceCount > 0 && "release of a dead object");
    if (--m_referenceCount == 0) {
        // The object is gone after this, so nothing below may touch a member.
        delete this;
    }
}

Ref* Ref::autorelease()
{
    // The count does not change: the pool's later release uses up a reference the caller already
    // holds.
    AutoreleasePool::current().add(this);
    return this;
}

std::int64_t Ref::liveCount() { return g_live.load(); }

} // namespace engine
