// A small RAII owner for reference-counted objects.
#pragma once

#include "engine/base/Ref.h"

#include <utility>

namespace engine {

/// Holds one reference to T (retained on set, released on reset or destruction).
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    /// Retains `object`.
    explicit RefPtr(T* object) : m_ptr(object)
    {
        if (m_ptr) m_ptr->retain();
    }
    RefPtr(const RefPtr& other) : RefPtr(other.m_ptr) {}
    RefPtr(RefPtr&& other) noexcept : m_ptr(std::exchange(other.m_ptr, nullptr)) {}
    ~RefPtr() { reset(); }

    RefPtr& operator=(const RefPtr& other)
    {
        reset(other.m_ptr);
        return *this;
    }
    RefPtr& operator=(RefPtr&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_ptr = std::exchange(other.m_ptr, nullptr);
        }
        return *this;
    }

    /// Retains the new object before releasing the old one, so self-assignment is safe.
    void reset(T* object = nullptr)
    {
        if (object) object->retain();
        T* old = std::exchange(m_ptr, object);
        if (old) old->release();
    }

    /// A non-owning view of the held object.
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T* m_ptr = nullptr;
};

} // namespace engine
