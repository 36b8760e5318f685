// The hub's stamina-point clock: crediting whole periods to the profile and keeping the reference time.
#include "Classes/Data/StaminaClock.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Data/CPropertyItem.h"
#include "engine/base/RefPtr.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Turns elapsed seconds into stamina points in the saved profile. start picks up the time since
// the saved reference, advance adds running and background time, and creditWholePeriods pays out
// full periods. Saving writes now minus the counted seconds, so the next start finds them again.
long clampCount(long seconds, long limit) { return std::clamp(seconds, 0L, limit); }

} // namespace

void StaminaClock::start(long now)
{
    long reference = CDataTools::GetTime();
    long elapsed = (reference == 0 || reference > now) ? 0 : now - reference;
    elapsed = clampCount(elapsed, kCountLimit);
    m_fraction = 0;

    engine::RefPtr<CPropertyItem> profile(CPropertyItem::create());
    CDataTools::getRoleData(profile.get());
    StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    long periods = elapsed / kPeriod;
    if (periods > 0 && hero.xingdongli < kMaxPoints) {
        // With 2 points and 1500 seconds, two periods give 4 points and 300 seconds go on
        // counting.
        hero.xingdongli = static_cast<int>(std::min<long>(kMaxPoints, hero.xingdongli + periods));
        CDataTools::saveRoleDatas(profile.get());
        m_elapsed = static_cast<int>(elapsed % kPeriod);
        save(now);
    } else {
        m_elapsed = static_cast<int>(elapsed);
        // A future reference would count as zero time at each start until the clock caught up with
        // it.
        if (reference > now) save(now);
    }
}

void StaminaClock::advance(float dt, long away)
{
    // Whole seconds and remainder are summed, then split again: 10 + 0.75 + 0.5 becomes 11 and
    // 0.25. A negative dt adds nothing.
    double total = m_elapsed + m_fraction + std::max(0.0, static_cast<double>(dt)) +
                   static_cast<double>(clampCount(away, kCountLimit));
    total = std::min(total, static_cast<double>(kCountLimit));
    m_elapsed = static_cast<int>(std::floor(total));
    m_fraction = total - m_elapsed;
}

int StaminaClock::creditWholePeriods(long now)
{
    if (m_elapsed < kPeriod) return -1;
    engine::RefPtr<CPropertyItem> profile(CPropertyItem::create());
    CDataTools::getRoleData(profile.get());
    StructDef::SHERO& hero = *profile->m_uProperty.pHero;
    int credited = -1;
    if (hero.xingdongli <= kMaxPoints - 1) {
        int periods = m_elapsed / kPeriod;
        // At 1300 seconds, 2 points become 4 with 100 seconds left; 4 points would pass 5, so they
        // stop there and the count restarts at zero.
        if (hero.xingdongli + periods <= kMaxPoints) {
            hero.xingdongli += periods;
            m_elapsed -= kPeriod * periods;
        } else {
            hero.xingdongli = kMaxPoints;
            m_elapsed = 0;
            m_fraction = 0;
        }
        CDataTools::saveRoleDatas(profile.get());
        credited = hero.xingdongli;
    }
    // The start of the period now in progress, not now: a kill before the next save would
    // otherwise lose the seconds already counted.
    save(now);
    return credited;
}

void StaminaClock::save(long now) const { CDataTools::SaveTime(now - m_elapsed); }

void StaminaClock::holdWhileFull(int points)
{
    if (points < kMaxPoints) return;
    m_elapsed = 0;
    m_fraction = 0;
}

std::string StaminaClock::countdownText(int points, int potions, int seconds)
{
    char text[16];
    if (points < kMaxPoints) {
        // The double modulo keeps negative seconds in range. 610 seconds leave 590, shown as
        // "09:50"; 0 shows "10:00".
        int left = kPeriod - ((seconds % kPeriod) + kPeriod) % kPeriod;
        std::snprintf(text, sizeof text, "%02d:%02d", left / 60, left % 60);
        return text;
    }
    if (potions <= 0) return "";
    std::snprintf(text, sizeof text, "+%d", points + potions - kMaxPoints);
    return text;
}
