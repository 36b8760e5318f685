// The hub's stamina-point clock: one point back every ten minutes, up to five, across restarts and time away.
#pragma once

#include <string>

/// Counts whole seconds towards the next stamina point. "time.json" always holds the moment the
/// period in progress began, so a process killed at any moment loses none of the time counted.
class StaminaClock {
public:
    /// Seconds for one stamina point to come back.
    static constexpr int kPeriod = 600;
    /// The hub never adds points above this.
    static constexpr int kMaxPoints = 5;

    /// Credits the time since the saved reference to the saved profile: whole periods become points
    /// (never above the maximum) and the remainder goes on counting. A reference in the future (the
    /// clock was set back) counts as now.
    void start(long now);
    /// Adds `dt` seconds of the hub's timer and `away` seconds spent in the background.
    void advance(float dt, long away);
    /// Once a whole period has been counted: adds its points to the saved profile and saves the new
    /// reference. Returns the saved points after the credit, or -1 when none were added (no whole
    /// period yet, or the points were already full).
    int creditWholePeriods(long now);
    /// Saves the start of the period in progress (the hub going away).
    void save(long now) const;
    /// No time accrues while the points are full.
    void holdWhileFull(int points);

    /// Whole seconds counted towards the next point.
    int elapsed() const { return m_elapsed; }

    /// The countdown the hub shows: "mm:ss" to the next point below the maximum, "" when full with no
    /// potions (the max sign stands in), "+n" for the potions held beyond full.
    static std::string countdownText(int points, int potions, int seconds);

private:
    // Counted seconds beyond these cannot change the outcome (six periods fill any count of points),
    // so they are cut off instead of overflowing.
    static constexpr long kCountLimit = static_cast<long>(kPeriod) * (kMaxPoints + 1);

    int m_elapsed = 0;
    // The timer's sub-second remainder: cutting it off every tick would lose time on every frame
    // whose step falls short of a whole second.
    double m_fraction = 0;
};
