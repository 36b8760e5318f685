// A player that flies the level by itself: it drags the fly to food, eats, and keeps clear of hazards.
#pragma once

#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"

#include <functional>

class CGameLayer;
class CHeroMain;

namespace engine {
class Node;
}

namespace flyfeast {

/// Plays the way a careful player would, with only what a player sees: where things are on the
/// screen and what they are doing. It drags with one finger at a human speed, lifts the finger
/// when a frog could see the fly move and when the finger would leave the screen, and eats
/// every food it can reach safely. Call `step` once before every frame; it only sends touches.
class Autopilot {
public:
    /// The most the finger moves in one frame, in design points.
    static constexpr float kMaxDragPerFrame = 16.0f;
    /// The most it moves in a frame to get out of harm's way: a quick flick, 1,800 points a second.
    static constexpr float kMaxFlickPerFrame = 30.0f;

    /// Whether it takes the revives the game offers (the free ones; it has no gems to spend).
    void setRevives(bool take) { m_revives = take; }
    /// Told of every touch the pilot sends, in order, so a run can be recorded and played again.
    void setTouchObserver(std::function<void(engine::TouchPhase, engine::Vec2)> observer)
    {
        m_observer = std::move(observer);
    }
    /// Sends this frame's touch, if any.
    void step();
    /// Times the fly lost a big bite of stamina at once (a drip's hit).
    int staminaKnocks() const { return m_knocks; }
    /// Revives taken so far.
    int revivesTaken() const { return m_revivesTaken; }
    /// Foods the fly has finished while this pilot flew it.
    int foodsFinished() const { return m_foodsFinished; }
    /// Tutorial pages tapped on.
    int pagesRead() const { return m_pagesRead; }

private:
    /// Sends one touch of the pilot's finger.
    void touch(engine::TouchPhase phase, engine::Vec2 at);
    void lift();
    /// Counts a big drop of stamina since the last frame as a knock.
    void countKnocks(float stamina);
    /// Whether the run is on and the fly may be steered this frame.
    bool maySteer(CGameLayer* layer, CHeroMain* hero) const;
    /// How far `map` moved on screen since the last frame (a guess on the first one).
    engine::Vec2 scrollSince(engine::Node* map, float dir);
    /// Whether to move the fly this frame with a frog watching (`watching`) or not; it never keeps
    /// moving for long under a frog's eyes, and only to get away from what would kill the fly.
    bool mayMoveUnderFrogs(bool watching, bool mouthOpen, bool fatalDodge);
    /// Taps the revive offer's button when one is open; true while an offer is on screen.
    bool answerReviveOffer();
    /// Reads an open tutorial page for a second and taps it on; true while one is open.
    bool readTutorialPage();
    /// Moves the finger by `want`, putting it down on the fly first (`notHeld`: the last touch
    /// did not take the fly) and lifting it where it would leave the screen.
    void sendDrag(engine::Vec2 want, engine::Vec2 fly, const engine::Rect& view, bool notHeld);
    /// Where to put a finger down near `finger` so it does not land on the HUD's pause button.
    static engine::Vec2 clearOfPauseButton(engine::Vec2 finger, const engine::Rect& view);

    std::function<void(engine::TouchPhase, engine::Vec2)> m_observer;
    bool m_down = false;
    engine::Vec2 m_finger;
    engine::Vec2 m_lastMap;
    bool m_haveLastMap = false;
    int m_foodsFinished = 0;
    int m_wasEating = 0;
    int m_regrip = 0;
    bool m_checkGrip = false;
    int m_gripTries = 0;
    int m_framesUnderFrog = 0;
    bool m_revives = false;
    int m_revivesTaken = 0;
    int m_offerFrames = 0;
    int m_pageFrames = 0;
    int m_pagesRead = 0;
    int m_knocks = 0;
    float m_lastStamina = -1;
    static constexpr int kMostFramesUnderFrog = 7;
};

} // namespace flyfeast
