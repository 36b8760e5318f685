// Action base behaviour.
#include "engine/scene/Action.h"

namespace engine {

void Action::startWithTarget(Node* target) { m_target = target; }

void Action::stop() { m_target = nullptr; }

void Action::step(float) {}

void Action::update(float) {}

} // namespace engine
