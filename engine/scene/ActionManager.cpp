// The action manager.
#include "engine/scene/ActionManager.h"

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

#include <algorithm>

namespace engine {

// Keeps one element per target with its list of actions, and steps them all from update().
// Removing an action only empties its slot; collect() later closes the gaps and drops targets with
// nothing left. While `m_updating` is set that collection waits, so indexes and element pointers
// stay valid even when a call-back adds or removes actions during the walk.
ActionManager::~ActionManager() { removeAllActions(); }

ActionManager::Element* ActionManager::find(const Node* target) const
{
    auto it = m_index.find(target);
    return it == m_index.end() ? nullptr : it->second;
}

// `paused` counts only when this is the target's first action; an existing element keeps its own
// state.
void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) return;
    Element* e = find(target);
    if (!e) {
        m_elements.push_back(std::make_unique<Element>(Element{target, {}, paused}));
        e = m_elements.back().get();
        m_index[target] = e;
        // One reference per element, not per action: three actions on a node retain it once, and
        // collect() releases it once.
        target->retain();
    }
    action->retain();
    e->actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAt(Element& e, std::size_t i)
{
    Action* a = e.actions[i];
    // The slot is emptied before stop(), so a removal made from inside stop() cannot find this
    // action and release it twice.
    e.actions[i] = nullptr;
    a->stop();
    a->release();
    if (!m_updating) collect();
}

void ActionManager::removeAction(Action* action)
{
    if (!action) return;
    for (auto& e : m_elements) {
        for (std::size_t i = 0; i < e->actions.size(); ++i) {
            if (e->actions[i] == action) {
                removeAt(*e, i);
                // Must return at once: removeAt may have collected, which can destroy this element
                // and shift the list being walked.
                return;
            }
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    Element* e = find(target);
    if (!e) return;
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i] && e->actions[i]->getTag() == tag) {
            removeAt(*e, i);
            return;
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Element* e = find(target);
    if (!e) return;
    bool was = m_updating;
    m_updating = true;  // defer collection until every action is stopped
    for (std::size_t i = 0; i < e->actions.size(); ++i) {
        if (e->actions[i]) removeAt(*e, i);
    }
    // Restores the earlier value, so a call made from within update() leaves the collection to
    // update().
    m_updating = was;
    if (!m_updating) collect();
}

void ActionManager::removeAllActions()
{
    // The targets are copied first because each removal may collect and reshape `m_elements`.
    std::vector<Node*> targets;
    for (auto& e : m_elements) targets.push_back(e->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, Node* target) const
{
    Element* e = find(target);
    if (!e) return nullptr;
    for (Action* a : e->actions) {
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

std::size_t ActionManager::numberOfRunningActionsInTarget(Node* target) const
{
    Element* e = find(target);
    if (!e) return 0;
    return static_cast<std::size_t>(std::count_if(e->actions.begin(), e->actions.end(), [](Action* a) { return a != nullptr; }));
}

// Has no effect on a target without actions; addAction's own argument decides for those.
void ActionManager::pauseTarget(Node* target)
{
    if (Element* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target)
{
    if (Element* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt)
{
    m_updating = true;
    const std::size_t count = m_elements.size();
    for (std::size_t ei = 0; ei < count; ++ei) {
        Element* e = m_elements[ei].get();
        if (e->paused) continue;
        // Actions added during this walk wait for the next frame.
        const std::size_t n = e->actions.size();
        for (std::size_t i = 0; i < n; ++i) {
            Action* a = e->actions[i];
            if (!a) continue;
            // Keep the action alive through its step: a call-back may stop it or remove its node.
            a->retain();
            a->step(dt);
            // The step may have removed this action already, which leaves its slot null; removing
            // it again would release it twice.
            if (e->actions[i] == a && a->isDone()) removeAt(*e, i);
            a->release();
            // A step that pauses its own target also holds back that target's remaining actions in
            // this frame.
            if (e->paused) break;
        }
    }
    m_updating = false;
    collect();
}

void ActionManager::collect()
{
    std::vector<Node*> released;
    for (auto& e : m_elements) {
        // Slots [A, null, C] become [A, C]; a list of nulls only becomes empty, and its target is
        // let go.
        e->actions.erase(std::remove(e->actions.begin(), e->actions.end(), nullptr), e->actions.end());
        if (e->actions.empty()) released.push_back(e->target);
    }
    if (released.empty()) return;
    m_elements.erase(std::remove_if(m_elements.begin(), m_elements.end(),
                                    [](const auto& e) { return e->actions.empty(); }),
                     m_elements.end());
    for (Node* t : released) m_index.erase(t);
    // Release targets last: a node freed here may stop actions of its own children.
    for (Node* t : released) t->release();
}

} // namespace engine
