// The base of every action: something that changes a node over time.
#pragma once

#include "engine/base/Ref.h"

namespace engine {

class Node;

/// An action run on one node by the action manager.
class Action : public Ref {
public:
    /// Tag of an action that has none.
    static constexpr int kInvalidTag = -1;

    /// Binds the action to `target` and resets its progress; called when it starts running.
    virtual void startWithTarget(Node* target);
    /// Called once when the action is taken off its node (finished or stopped).
    virtual void stop();
    /// Whether the action has finished.
    virtual bool isDone() const { return true; }
    /// Advances by `dt` seconds.
    virtual void step(float dt);
    /// Applies progress `t` in [0, 1].
    virtual void update(float t);

    /// The node the action runs on (not owned).
    Node* getTarget() const { return m_target; }
    /// The action's tag, for stop-by-tag and lookup.
    int getTag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

protected:
    Action() = default;
    Node* m_target = nullptr;
    int m_tag = kInvalidTag;
};

/// An action with a duration in seconds.
class FiniteTimeAction : public Action {
public:
    /// The action's length in seconds (0 for instant actions).
    float getDuration() const { return m_duration; }
    void setDuration(float d) { m_duration = d; }

protected:
    float m_duration = 0;
};

} // namespace engine
