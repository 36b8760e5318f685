// The spawn pass: waiting barriers join the map as the scroll brings them within a screen of it.
#include "Classes/Barriers/CBarrier.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/View/VisibleRect.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool turnedLevel() { return CGameManager::getInstance()->getDiection() == -1; }

} // namespace

// How far the scroll must get before the barrier is in range, compared against the limit with
// `<` exactly as the range rule reads, so the order and the rule agree to the last bit.
float CGameLayer::__spawnKey(const CBarrier& barrier) const
{
    float x = barrier.getPositionX();
    return m_spawnTurned ? m_spawnMapWidth - x : x;
}

void CGameLayer::__squeezeWaiting()
{
    if (m_spawnEmptied == 0) return;
    m_allBarriers.erase(std::remove_if(m_allBarriers.begin(), m_allBarriers.end(), [](const auto& b) { return !b; }),
                        m_allBarriers.end());
    m_spawnEmptied = 0;
    m_spawnStale = true;
}

void CGameLayer::__sortWaiting()
{
    __squeezeWaiting();
    m_spawnTurned = turnedLevel();
    m_spawnMapWidth = m_pTmxMap->getContentSize().width;
    m_spawnOrder.resize(m_allBarriers.size());
    std::iota(m_spawnOrder.begin(), m_spawnOrder.end(), 0u);
    std::vector<float> keys(m_allBarriers.size());
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = __spawnKey(*m_allBarriers[i]);
    // A key that is not a number is never in range: last, and never passed by the cursor.
    std::stable_sort(m_spawnOrder.begin(), m_spawnOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
        return !std::isnan(keys[a]) && (std::isnan(keys[b]) || keys[a] < keys[b]);
    });
    m_spawnCursor = 0;
    m_spawnReached.clear();
    m_spawnStale = false;
}

void CGameLayer::__spawnPass()
{
    if (!m_pTmxMap) return;
    if (m_spawnStale || m_spawnTurned != turnedLevel() || m_spawnMapWidth != m_pTmxMap->getContentSize().width)
        __sortWaiting();
    float mapX = m_pTmxMap->getPositionX();
    float viewWidth = VisibleRect::getVisibleRect().size.width;
    const float limit = m_spawnTurned ? mapX + viewWidth : 2 * viewWidth - mapX;
    while (m_spawnCursor < m_spawnOrder.size() &&
           __spawnKey(*m_allBarriers[m_spawnOrder[m_spawnCursor]]) < limit)
        m_spawnReached.push_back(m_spawnOrder[m_spawnCursor++]);
    if (m_spawnReached.empty()) return;
    // Those coming in together join in map order, as a walk over the whole list would add them.
    std::sort(m_spawnReached.begin(), m_spawnReached.end());
    std::size_t kept = 0;
    for (std::uint32_t slot : m_spawnReached) {
        engine::RefPtr<CBarrier>& barrier = m_allBarriers[slot];
        // A map moved back can take a reached barrier out of range again.
        if (barrier->getParent() || !(__spawnKey(*barrier) < limit)) {
            m_spawnReached[kept++] = slot;
            continue;
        }
        engine::RefPtr<CBarrier> entering = std::move(barrier);
        ++m_spawnEmptied;
        int order = entering->getDownOrder() != 0 ? entering->getDownOrder() : entering->getUpOrder();
        m_pTmxMap->addChild(entering.get(), order);
        m_barriersInScreen.push_back(std::move(entering));
        // Joining runs the barrier's own code; had that asked for the list, the slots have moved:
        // order them afresh and go on, so the rest still join this frame.
        if (m_spawnStale) {
            __spawnPass();
            return;
        }
    }
    m_spawnReached.resize(kept);
}

CGameLayer::BarrierList& CGameLayer::getAllBarriers()
{
    // The caller may change the list or its barriers: order it afresh before the next pass.
    __squeezeWaiting();
    m_spawnStale = true;
    return m_allBarriers;
}
