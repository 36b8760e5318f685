// Intrusive reference counting: the ownership model of every engine object.
#pragma once

#include <cstdint>

namespace engine {

/// Base of every reference-counted engine object; starts with one reference owned by its creator.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    /// Takes one more reference.
    void retain();
    /// Gives up one reference; deletes the object when none are left.
    void release();
    /// Hands one reference to the current autorelease pool, released when the frame ends.
    Ref* autorelease();
    /// The number of references held, including those pending in the pool.
    unsigned int getReferenceCount() const { return m_referenceCount; }

    /// Objects alive right now, for leak checks in tests.
    static std::int64_t liveCount();

protected:
    Ref();

private:
    unsigned int m_referenceCount = 1;
};

/// Creates T with `init(args...)`, autoreleased, or null when init fails.
template <class T, class... Args>
T* createAutoreleased(Args&&... args)
{
    T* object = new T();
    if (object->init(static_cast<Args&&>(args)...)) {
        object->autorelease();
        return object;
    }
    delete object;
    return nullptr;
}

} // namespace engine

/// Releases a pointer if set and nulls it.
#define ENGINE_SAFE_RELEASE_NULL(p) \
    do {                            \
        if (p) {                    \
            (p)->release();         \
            (p) = nullptr;          \
        }                           \
    } while (0)
