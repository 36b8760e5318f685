// Back and menu key dispatch.
#include "engine/input/KeypadDispatcher.h"

#include "engine/base/Ref.h"

#include <algorithm>

namespace engine {

// Registered delegates sit in one list in registration order, and a key press is passed along it.
// Adding retains a delegate that is a Ref and removing releases it, so the destructor empties the
// list to give those references back. A dispatch walks a copy of the list, which lets handlers add
// or remove delegates while it runs.
KeypadDispatcher::~KeypadDispatcher() { removeAllDelegates(); }

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate)
{
    if (!delegate || isRegistered(delegate)) return;
    if (auto* r = dynamic_cast<Ref*>(delegate)) r->retain();
    m_delegates.push_back(delegate);
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate)
{
    auto it = std::find(m_delegates.begin(), m_delegates.end(), delegate);
    if (it == m_delegates.end()) return;
    // Erased before the release, which may destroy the delegate, so the list does not hold a dead
    // pointer.
    m_delegates.erase(it);
    if (auto* r = dynamic_cast<Ref*>(delegate)) r->release();
}

void KeypadDispatcher::removeAllDelegates()
{
    while (!m_delegates.empty()) removeDelegate(m_delegates.back());
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const
{
    return std::find(m_delegates.begin(), m_delegates.end(), delegate) != m_delegates.end();
}

void KeypadDispatcher::dispatchKey(KeypadKey key)
{
    // A handler may open or close screens, which register and unregister delegates: walk a
    // retained snapshot and skip those removed meanwhile.
    std::vector<KeypadDelegate*> snapshot = m_delegates;
    for (KeypadDelegate* d : snapshot) {
        if (auto* r = dynamic_cast<Ref*>(d)) r->retain();
    }
    for (KeypadDelegate* d : snapshot) {
        // A delegate added by a handler is not in the snapshot and waits for the next key.
        if (!isRegistered(d)) continue;
        if (key == KeypadKey::Back) d->keyBackClicked();
        else d->keyMenuClicked();
    }
    for (KeypadDelegate* d : snapshot) {
        if (auto* r = dynamic_cast<Ref*>(d)) r->release();
    }
}

} // namespace engine
