// Runs every node's actions once per frame.
#pragma once

#include "engine/base/Ref.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace engine {

class Action;
class Node;

/// Owns running actions (retained) and their targets (retained while they have actions).
class ActionManager : public Ref {
public:
    ActionManager() = default;
    ~ActionManager() override;

    /// Starts `action` on `target`; a paused target's actions wait until it is resumed.
    void addAction(Action* action, Node* target, bool paused);
    /// Stops and removes one action.
    void removeAction(Action* action);
    /// Stops and removes the first action of `target` with `tag`.
    void removeActionByTag(int tag, Node* target);
    /// Stops and removes every action of `target`.
    void removeAllActionsFromTarget(Node* target);
    /// Stops and removes everything.
    void removeAllActions();
    /// The first action of `target` with `tag`, or null.
    Action* getActionByTag(int tag, Node* target) const;
    /// Actions of `target` still running.
    std::size_t numberOfRunningActionsInTarget(Node* target) const;

    /// Pauses or resumes a target's actions.
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    /// Advances every unpaused action by `dt` and removes those that finished.
    void update(float dt);

private:
    struct Element {
        Node* target;
        std::vector<Action*> actions;  // null marks one removed mid-frame
        bool paused;
    };
    Element* find(const Node* target) const;
    void removeAt(Element& e, std::size_t i);
    void collect();

    std::vector<std::unique_ptr<Element>> m_elements;
    std::unordered_map<const Node*, Element*> m_index;
    bool m_updating = false;
};

} // namespace engine
