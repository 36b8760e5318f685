// Instant actions: call-backs, visibility, placement and removal, used mostly inside sequences.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/scene/Action.h"

#include <functional>

namespace engine {

/// Member call-backs a sequence can end with.
using SEL_CallFunc = void (Ref::*)();
using SEL_CallFuncN = void (Ref::*)(Node*);
using SEL_CallFuncND = void (Ref::*)(Node*, void*);
#define callfunc_selector(_SELECTOR) static_cast<engine::SEL_CallFunc>(&_SELECTOR)
#define callfuncN_selector(_SELECTOR) static_cast<engine::SEL_CallFuncN>(&_SELECTOR)
#define callfuncND_selector(_SELECTOR) static_cast<engine::SEL_CallFuncND>(&_SELECTOR)

/// An action that happens at once.
class ActionInstant : public FiniteTimeAction {
public:
    bool isDone() const override { return true; }
    void step(float dt) override;
};

/// Calls a function; the target form retains its target until the action goes.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    static CallFunc* create(Ref* target, SEL_CallFunc selector);
    ~CallFunc() override;
    void update(float t) override;

protected:
    Ref* m_callTarget = nullptr;

private:
    std::function<void()> m_fn;
};

/// Calls a function with the node the action runs on.
class CallFuncN : public CallFunc {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    static CallFuncN* create(Ref* target, SEL_CallFuncN selector);
    void update(float t) override;

private:
    std::function<void(Node*)> m_fnN;
};

/// Calls a function with the node and a datum (not owned).
class CallFuncND : public CallFunc {
public:
    static CallFuncND* create(std::function<void(Node*, void*)> fn, void* data);
    static CallFuncND* create(Ref* target, SEL_CallFuncND selector, void* data);
    void update(float t) override;

private:
    std::function<void(Node*, void*)> m_fnND;
    void* m_data = nullptr;
};

/// Removes the node from its parent (with clean-up by default).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    void update(float t) override;

private:
    bool m_cleanup = true;
};

/// Shows the node.
class Show : public ActionInstant {
public:
    static Show* create();
    void update(float t) override;
};

/// Hides the node.
class Hide : public ActionInstant {
public:
    static Hide* create();
    void update(float t) override;
};

/// Puts the node at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    void update(float t) override;

private:
    Vec2 m_position;
};

} // namespace engine
