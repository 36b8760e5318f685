// Movement playback and event delivery.
#include "engine/armature/ArmatureAnimation.h"

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Float frame times from 1/60 s steps land a hair short of whole frames.
constexpr double kFrameEpsilon = 1e-3;
// One huge step (a long pause in the host) must not spin through thousands of passes.
constexpr int kMaxPassesPerUpdate = 16;

} // namespace

ArmatureAnimation::ArmatureAnimation(Armature* armature, const ArmatureData& data) : m_armature(armature), m_data(data)
{
}

bool ArmatureAnimation::play(const std::string& name, int loop)
{
    // An unknown name yields -1, which playByIndex() rejects.
    return playByIndex(m_data.movementIndex(name), loop);
}

bool ArmatureAnimation::playByIndex(int index, int loop)
{
    // Checked before anything is touched, so a refused call leaves the current playback running.
    if (index < 0 || index >= getMovementCount()) return false;
    m_list.clear();
    const MovementData& m = m_data.movements[static_cast<std::size_t>(index)];
    // Any loop value other than kFileLoop and 0 means looping.
    begin(index, loop == kFileLoop ? m.loop : loop != 0);
    return true;
}

bool ArmatureAnimation::playWithIndexes(const std::vector<int>& indexes, bool loopList)
{
    if (indexes.empty()) return false;
    for (int i : indexes) {
        if (i < 0 || i >= getMovementCount()) return false;
    }
    m_list = indexes;
    m_listPosition = 0;
    m_listLoop = loopList;
    // List entries never loop by themselves, even if the file marks them so: update() tests m_loop
    // first and would not get to the next entry. Repeating the list is left to m_listLoop.
    begin(indexes.front(), false);
    return true;
}

bool ArmatureAnimation::playWithNames(const std::vector<std::string>& names, bool loopList)
{
    std::vector<int> indexes;
    for (const std::string& n : names) {
        int i = m_data.movementIndex(n);
        if (i < 0) return false;
        indexes.push_back(i);
    }
    return playWithIndexes(indexes, loopList);
}

// Common start for every play call. The first pose shows at once, but the Start event waits for
// the next update(), so a receiver set just after play() still gets it. A pause left from earlier
// playback is lifted.
void ArmatureAnimation::begin(int movement, bool loop)
{
    ++m_generation;
    m_movement = movement;
    m_loop = loop;
    m_frame = 0;
    m_playing = true;
    m_paused = false;
    m_startPending = true;
    applyPose();
}

void ArmatureAnimation::stop()
{
    // Makes an emit() in progress return false, so an update() whose receiver called stop() ends
    // there. The movement index and frame stay, so the getters still report what played last.
    ++m_generation;
    m_playing = false;
    m_startPending = false;
    m_list.clear();
}

void ArmatureAnimation::pause() { m_paused = true; }

void ArmatureAnimation::resume() { m_paused = false; }

const std::string& ArmatureAnimation::getCurrentMovementID() const
{
    static const std::string none;
    return m_movement < 0 ? none : m_data.movements[static_cast<std::size_t>(m_movement)].name;
}

int ArmatureAnimation::getMovementCount() const { return static_cast<int>(m_data.movements.size()); }

bool ArmatureAnimation::hasMovement(const std::string& name) const { return m_data.movementIndex(name) >= 0; }

void ArmatureAnimation::setMovementEventCallFunc(
    std::function<void(Armature*, MovementEventType, const std::string&)> callback)
{
    m_callback = std::move(callback);
}

void ArmatureAnimation::setMovementEventCallFunc(Ref* target, SEL_MovementEvent selector)
{
    // A null target or selector removes the receiver.
    if (!target || !selector) {
        m_callback = nullptr;
        return;
    }
    m_callback = [target, selector](Armature* a, MovementEventType type, const std::string& name) {
        (target->*selector)(a, type, name);
    };
}

bool ArmatureAnimation::emit(MovementEventType type, int movement)
{
    if (!m_callback) return true;
    unsigned generation = m_generation;
    // A copy: the receiver may replace itself.
    auto callback = m_callback;
    callback(m_armature, type, m_data.movements[static_cast<std::size_t>(movement)].name);
    // A changed generation means the receiver called play or stop successfully. The caller must
    // then return at once, or it would carry on with the old movement's leftover time over the new
    // state. Without a receiver nothing can take over, hence true above.
    return generation == m_generation;
}

void ArmatureAnimation::applyPose()
{
    if (m_movement < 0) return;
    const MovementData& m = m_data.movements[static_cast<std::size_t>(m_movement)];
    // Holds the sample at the movement's end even if m_frame is beyond it.
    float frame = static_cast<float>(std::min<double>(m_frame, m.duration));
    std::string display;
    for (std::size_t i = 0; i < m_data.bones.size(); ++i) {
        BonePose pose = sampleBonePose(m_data, m, static_cast<int>(i), frame, display);
        // Bones and data share one index order, set up by Armature::initWithName(), so the lookup
        // finds a bone for each index.
        m_armature->getBoneAt(static_cast<int>(i))->setPose(pose, display);
    }
}

void ArmatureAnimation::update(float dt)
{
    if (!m_playing || m_paused) return;
    if (m_startPending) {
        m_startPending = false;
        // If the receiver started another movement, this dt is dropped and the new one begins with
        // its own Start on the next update.
        if (!emit(MovementEventType::Start, m_movement)) return;
    }
    // At 24 frames per second and normal speed, a step of 1/60 s adds 0.4 frames. Zero or negative
    // steps add nothing.
    if (dt > 0) m_frame += static_cast<double>(dt) * m_data.frameRate * m_speedScale;
    for (int pass = 0; m_playing; ++pass) {
        double duration = m_data.movements[static_cast<std::size_t>(m_movement)].duration;
        // For a 10 frame movement, 9.9995 already counts as the end. The overshoot would then be
        // negative, so the next line holds it at zero.
        if (m_frame < duration - kFrameEpsilon) break;
        double leftover = std::max(0.0, m_frame - duration);
        // Past the limit, whole passes are dropped without events. A looping 10 frame movement at
        // frame 1000 sends 17 LoopComplete events instead of 100: at pass 16 the leftover of 830
        // reduces to 0 and the loop ends.
        if (pass >= kMaxPassesPerUpdate) leftover = std::fmod(leftover, duration);
        if (m_loop) {
            m_frame = leftover;
            applyPose();
            if (!emit(MovementEventType::LoopComplete, m_movement)) return;
            continue;
        }
        int ended = m_movement;
        m_frame = duration;
        // With three entries and no list loop, position 1 goes on (2 < 3) and position 2 ends the
        // list.
        bool listGoesOn = !m_list.empty() && (m_listPosition + 1 < m_list.size() || m_listLoop);
        if (!listGoesOn) {
            // Cleared before the event, so a receiver sees isComplete() as true and may start a
            // new movement that is not undone here.
            m_playing = false;
            applyPose();
            emit(MovementEventType::Complete, ended);
            return;
        }
        // Shows the final pose before Complete goes out, so the receiver sees the bones where the
        // movement ended.
        applyPose();
        if (!emit(MovementEventType::Complete, ended)) return;
        m_listPosition = (m_listPosition + 1) % m_list.size();
        m_movement = m_list[m_listPosition];
        // Time beyond the end carries into the next entry, so a list keeps its overall length
        // whatever the step size. The loop then checks whether that entry has ended too.
        m_frame = leftover;
        applyPose();
        if (!emit(MovementEventType::Start, m_movement)) return;
    }
    applyPose();
}

} // namespace engine
