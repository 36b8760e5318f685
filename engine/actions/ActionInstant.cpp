// Instant actions.
#include "engine/actions/ActionInstant.h"

#include "engine/scene/Node.h"

namespace engine {

namespace {
// Actions that do their whole work in a single update and ignore the progress value. Stepped on
// their own they call update themselves, and inside a composite the parent calls it, so both
// routes end in the same method. Effects on the node are skipped when there is no target. Creators
// hand out autoreleased objects, so a caller that wants to keep one must retain it.
template <class T>
T* made(T* a)
{
    a->autorelease();
    return a;
}
} // namespace

void ActionInstant::step(float) { update(1.0f); }

CallFunc* CallFunc::create(std::function<void()> fn)
{
    auto* a = new CallFunc();
    a->m_fn = std::move(fn);
    return made(a);
}

// Returns null if either part is missing. The lambda holds a bare pointer to the target; the
// reference kept in m_callTarget is what keeps that pointer valid, and the destructor gives it
// back.
CallFunc* CallFunc::create(Ref* target, SEL_CallFunc selector)
{
    if (!target || !selector) return nullptr;
    auto* a = new CallFunc();
    a->m_callTarget = target;
    target->retain();
    a->m_fn = [target, selector] { (target->*selector)(); };
    return made(a);
}

CallFunc::~CallFunc() { ENGINE_SAFE_RELEASE_NULL(m_callTarget); }

void CallFunc::update(float)
{
    // Calling an empty std::function would throw, so an action made without a function does
    // nothing.
    if (m_fn) m_fn();
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn)
{
    auto* a = new CallFuncN();
    a->m_fnN = std::move(fn);
    return made(a);
}

CallFuncN* CallFuncN::create(Ref* target, SEL_CallFuncN selector)
{
    if (!target || !selector) return nullptr;
    auto* a = new CallFuncN();
    // Uses the field inherited from CallFunc, whose destructor also releases this target. The base
    // class's own function stays empty, as update is overridden here.
    a->m_callTarget = target;
    target->retain();
    a->m_fnN = [target, selector](Node* n) { (target->*selector)(n); };
    return made(a);
}

void CallFuncN::update(float)
{
    if (m_fnN) m_fnN(m_target);
}

CallFuncND* CallFuncND::create(std::function<void(Node*, void*)> fn, void* data)
{
    auto* a = new CallFuncND();
    a->m_fnND = std::move(fn);
    // The pointer is stored and passed on as it is, so what it points to must stay valid until the
    // call has been made.
    a->m_data = data;
    return made(a);
}

CallFuncND* CallFuncND::create(Ref* target, SEL_CallFuncND selector, void* data)
{
    if (!target || !selector) return nullptr;
    auto* a = new CallFuncND();
    a->m_callTarget = target;
    target->retain();
    a->m_fnND = [target, selector](Node* n, void* d) { (target->*selector)(n, d); };
    a->m_data = data;
    return made(a);
}

void CallFuncND::update(float)
{
    if (m_fnND) m_fnND(m_target, m_data);
}

RemoveSelf* RemoveSelf::create(bool cleanup)
{
    auto* a = new RemoveSelf();
    a->m_cleanup = cleanup;
    return made(a);
}

void RemoveSelf::update(float)
{
    // Removal is the last thing done here, so nothing in this method relies on the node
    // afterwards.
    if (m_target) m_target->removeFromParentAndCleanup(m_cleanup);
}

Show* Show::create() { return made(new Show()); }
void Show::update(float)
{
    if (m_target) m_target->setVisible(true);
}

Hide* Hide::create() { return made(new Hide()); }
void Hide::update(float)
{
    if (m_target) m_target->setVisible(false);
}

Place* Place::create(const Vec2& position)
{
    auto* a = new Place();
    a->m_position = position;
    return made(a);
}

void Place::update(float)
{
    if (m_target) m_target->setPosition(m_position);
}

} // namespace engine
