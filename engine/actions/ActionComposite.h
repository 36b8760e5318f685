// Actions built from other actions: one after another, side by side, repeated.
#pragma once

#include "engine/actions/ActionInterval.h"

#include <initializer_list>
#include <vector>

namespace engine {

/// Runs actions one after another; instant ones fire when reached.
class Sequence : public ActionInterval {
public:
    /// Null entries are skipped; an empty list gives an empty action.
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions);
    ~Sequence() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<float> m_starts;
    std::size_t m_index = 0;
    bool m_currentStarted = false;
};

/// Runs actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions);
    ~Spawn() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    std::vector<FiniteTimeAction*> m_actions;
    std::vector<bool> m_finished;
};

/// Runs an action `times` times.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    ~Repeat() override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    FiniteTimeAction* m_inner = nullptr;
    unsigned int m_times = 1;
    unsigned int m_done = 0;
};

/// Runs a timed action again and again until stopped, carrying over the time past each end.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    ~RepeatForever() override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    void stop() override;
    ActionInterval* getInnerAction() const { return m_inner; }

private:
    ActionInterval* m_inner = nullptr;
};

} // namespace engine
