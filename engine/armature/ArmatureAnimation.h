// Plays an armature's movements: by name, by index, in lists, with movement events.
#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class Armature;
struct ArmatureData;

/// What a movement event reports.
enum class MovementEventType {
    /// A movement has started.
    Start,
    /// A one-shot movement has reached its end.
    Complete,
    /// A looping movement has finished one pass.
    LoopComplete,
};

/// A member function receiving movement events.
using SEL_MovementEvent = void (Ref::*)(Armature*, MovementEventType, const std::string&);
#define movementEvent_selector(_SELECTOR) static_cast<engine::SEL_MovementEvent>(&_SELECTOR)

/// The playback state of one armature (owned by it). Time advances only through update(),
/// which the armature calls from its own per-frame timer.
class ArmatureAnimation {
public:
    /// Loop override for play(): take the file's flag.
    static constexpr int kFileLoop = -1;

    /// `armature` owns this object and outlives it.
    ArmatureAnimation(Armature* armature, const ArmatureData& data);

    /// Starts the movement `name` at its first frame; `loop` is kFileLoop, 0 (once) or 1
    /// (looping). False, and nothing changes, for an unknown name.
    bool play(const std::string& name, int loop = kFileLoop);
    /// As play(), by file order.
    bool playByIndex(int index, int loop = kFileLoop);
    /// Plays the movements in turn, each once; with `loopList` the list starts over after the
    /// last. False, and nothing changes, when the list is empty or names an unknown movement.
    bool playWithIndexes(const std::vector<int>& indexes, bool loopList = false);
    bool playWithNames(const std::vector<std::string>& names, bool loopList = false);
    /// Stops playing; the pose stays where it is and no more events come.
    void stop();
    /// Holds the animation where it is; resume() carries on from there.
    void pause();
    void resume();
    bool isPaused() const { return m_paused; }

    /// True once a one-shot movement (or a list that does not loop) has ended, and while
    /// nothing plays; false while a movement plays or loops.
    bool isComplete() const { return !m_playing; }
    /// The name of the movement playing (or the last one played), "" before any.
    const std::string& getCurrentMovementID() const;
    /// Its index, or -1 before any.
    int getCurrentMovementIndex() const { return m_movement; }
    /// The time within the current movement, in frames.
    float getCurrentFrame() const { return static_cast<float>(m_frame); }
    /// Number of movements in the file.
    int getMovementCount() const;
    /// Whether the file has a movement `name`.
    bool hasMovement(const std::string& name) const;
    /// Multiplies the file's frame rate (1: as authored).
    void setSpeedScale(float scale) { m_speedScale = scale > 0 ? scale : 0; }
    float getSpeedScale() const { return m_speedScale; }

    /// Receives movement events (replaces any earlier receiver).
    void setMovementEventCallFunc(std::function<void(Armature*, MovementEventType, const std::string&)> callback);
    /// The same for a member function; `target` is not retained and must outlive its use.
    void setMovementEventCallFunc(Ref* target, SEL_MovementEvent selector);

    /// Advances time by `dt` seconds, sets the bones' poses and delivers the events due.
    void update(float dt);

private:
    void begin(int movement, bool loop);
    void applyPose();
    // Delivers one event; false when the receiver started something else meanwhile.
    bool emit(MovementEventType type, int movement);

    Armature* m_armature;
    const ArmatureData& m_data;
    int m_movement = -1;
    bool m_loop = false;
    double m_frame = 0;
    bool m_playing = false;
    bool m_paused = false;
    bool m_startPending = false;
    float m_speedScale = 1;
    std::vector<int> m_list;
    std::size_t m_listPosition = 0;
    bool m_listLoop = false;
    // Bumped by every play/stop, so event delivery can tell that a receiver took over.
    unsigned m_generation = 0;
    std::function<void(Armature*, MovementEventType, const std::string&)> m_callback;
};

} // namespace engine
