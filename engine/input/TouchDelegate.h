// The interface of anything that takes touches one at a time.
#pragma once

#include "engine/base/Geometry.h"

namespace engine {

class Touch;

/// A targeted touch handler: it claims a touch in began and then receives its moves and end.
class TouchDelegate {
public:
    virtual ~TouchDelegate() = default;
    /// Return true to claim the touch.
    virtual bool ccTouchBegan(Touch*) { return false; }
    /// A claimed touch moved.
    virtual void ccTouchMoved(Touch*) {}
    /// A claimed touch was lifted.
    virtual void ccTouchEnded(Touch*) {}
    /// A claimed touch was taken away (the system interrupted it).
    virtual void ccTouchCancelled(Touch*) {}
    /// Whether a touch beginning at `point` (design points) would be claimed, asked without
    /// claiming anything; keyboard focus uses it to find the buttons a press can really reach.
    /// Delegates that claim nothing by position may keep the default.
    virtual bool wouldClaimTouchAt(const Vec2&) const { return false; }
};

} // namespace engine
