// The autopilot: a greedy player that plans one frame at a time from what is on the screen.
#include "platform/desktop/Autopilot.h"

#include "Classes/Barriers/CBarrierDrip.h"
#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Barriers/CBarrierFrog.h"
#include "Classes/Barriers/CBarrierNetwork.h"
#include "Classes/Barriers/CBarrierRosin.h"
#include "Classes/Barriers/CBarrierSaWangSpider.h"
#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"
#include "Classes/Barriers/CBarrierSteam.h"
#include "Classes/Barriers/CBarrierSweet.h"
#include "Classes/Barriers/CBarrierWater.h"
#include "Classes/Barriers/CBarrierXunLuoSpider.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Menus/CModalDialog.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "Classes/Run/CUILayer.h"
#include "Classes/View/VisibleRect.h"
#include "engine/scene/Director.h"
#include "engine/ui/UILayer.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace flyfeast {

namespace {

using engine::Rect;
using engine::Vec2;

// What the pilot sees of one thing on the screen, in screen points.
struct Seen {
    enum class Kind { Wall, Deadly, Spider, Frog, Food, Treat } kind;
    Rect rect; // where it would hurt (or feed)
    Vec2 centre;
    bool active = false; // a spider charging or a frog with its mouth open
    Vec2 aim;            // where a charging spider is heading
    float reach = 0;     // how far a frog or a spider notices a fly
    bool fatal = true;   // a drip only stuns and takes stamina
    CBarrierFood* food = nullptr;
};

Rect toScreen(engine::Node* space, const Rect& r)
{
    Vec2 a = space->convertToWorldSpace(r.origin);
    Vec2 b = space->convertToWorldSpace(Vec2(r.getMaxX(), r.getMaxY()));
    return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

Rect grown(const Rect& r, float dx, float dy)
{
    return Rect(r.origin.x - dx, r.origin.y - dy, r.size.width + 2 * dx, r.size.height + 2 * dy);
}

bool overlapsX(const Rect& r, float x0, float x1)
{
    return r.getMaxX() >= x0 && r.getMinX() <= x1;
}

float distanceToSegment(Vec2 p, Vec2 a, Vec2 b)
{
    Vec2 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    float t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    Vec2 q(a.x + ab.x * t, a.y + ab.y * t);
    return p.distance(q);
}

// What the pilot makes of one frame, in screen points.
struct Sight {
    Rect view;
    float dir = 1;       // +1 when things come from the right, -1 in turned levels
    float back = 0;      // the screen edge behind the fly
    float home = 0;      // where the fly waits between meals
    float lookAhead = 0; // how far ahead lanes are planned
    Vec2 scroll;         // how far the map moved in the last frame
    Vec2 fly;
    Rect body;
    float hw = 0, hh = 0; // half the fly's size and a margin
    EStatus status = STATUS_FLY;
    std::vector<Seen> seen;

    // Whether the fly at `p` would touch a wall or something that hurts (with `fatalOnly`, that kills).
    bool blockedAt(Vec2 p, bool fatalOnly = false) const
    {
        for (const Seen& s : seen) {
            if ((s.kind != Seen::Kind::Wall && s.kind != Seen::Kind::Deadly) || (fatalOnly && !s.fatal)) continue;
            if (grown(s.rect, hw, hh).containsPoint(p)) return true;
        }
        return false;
    }
    bool fatallyBlockedAt(Vec2 p) const { return blockedAt(p, true); }
    // The first deadly thing the straight way from `a` to `b` runs into, or null.
    const Seen* firstOnTheWay(Vec2 a, Vec2 b) const
    {
        float length = a.distance(b);
        int steps = std::max(1, static_cast<int>(length / 8));
        for (int i = 1; i <= steps; ++i) {
            Vec2 p = a + (b - a) * (static_cast<float>(i) / steps);
            for (const Seen& s : seen)
                if ((s.kind == Seen::Kind::Wall || s.kind == Seen::Kind::Deadly) &&
                    grown(s.rect, hw, hh).containsPoint(p))
                    return &s;
        }
        return nullptr;
    }
};

// Everything on the screen the pilot cares about: barriers by what they do, and the pipes' walls.
std::vector<Seen> lookAround(CGameLayer* layer, engine::Node* map)
{
    std::vector<Seen> seen;
    for (const auto& ref : layer->getBarriersInScreen()) {
        CBarrier* b = ref.get();
        if (!b || !b->isVisible() || !b->getParent()) continue;
        Seen s{};
        s.rect = toScreen(b->getParent(), b->getAtlasRect());
        s.centre = b->getParent()->convertToWorldSpace(b->getPosition());
        if (auto* food = dynamic_cast<CBarrierFood*>(b)) {
            if (food->getRemaining() <= 0) continue;
            s.kind = Seen::Kind::Food;
            s.food = food;
        } else if (dynamic_cast<CBarrierSweet*>(b) || dynamic_cast<CBarrierShapeshift*>(b) ||
                   dynamic_cast<CBarrierStealth*>(b)) {
            s.kind = Seen::Kind::Treat;
        } else if (auto* spider = dynamic_cast<CBarrierXunLuoSpider*>(b)) {
            if (spider->getIsDying()) continue;
            s.kind = Seen::Kind::Spider;
            s.reach = spider->getCircleScope().radius;
            s.active = !spider->getIsOperate() && !spider->getEatedBarrier() && !spider->getIsBeiZhuang();
            s.aim = b->getParent()->convertToWorldSpace(spider->getAimPoint());
        } else if (auto* netter = dynamic_cast<CBarrierSaWangSpider*>(b)) {
            if (netter->getIsDying()) continue;
            s.kind = Seen::Kind::Spider;
            s.reach = netter->getCircleScope().radius;
            s.active = !netter->getIsOperate() && !netter->getEatedBarrier() && !netter->getIsBeiZhuang();
            s.aim = b->getParent()->convertToWorldSpace(netter->getAimPoint());
        } else if (auto* frog = dynamic_cast<CBarrierFrog*>(b)) {
            if (frog->getIsDying()) continue;
            s.kind = Seen::Kind::Frog;
            s.reach = frog->getCircleScope().radius;
            s.active = !frog->getIsOperate();
        } else if (auto* water = dynamic_cast<CBarrierWater*>(b)) {
            if (!water->getIsOperate()) continue; // the pipe mouth is scenery
            s.kind = Seen::Kind::Deadly;
        } else if (dynamic_cast<CBarrierSteam*>(b) || dynamic_cast<CBarrierNetwork*>(b)) {
            // A web catches anywhere in its picture, not only in its contact rectangle.
            s.kind = Seen::Kind::Deadly;
            s.rect = s.rect.unionWithRect(toScreen(b->getParent(), b->boundingBox()));
        } else if (dynamic_cast<CBarrierDrip*>(b) || dynamic_cast<CBarrierRosin*>(b)) {
            // Falling things hit where they land, which is where they stand.
            s.kind = Seen::Kind::Deadly;
            s.fatal = dynamic_cast<CBarrierRosin*>(b) != nullptr;
        } else {
            continue;
        }
        seen.push_back(s);
        // Where a charging spider will bite is as bad as a web.
        if (s.kind == Seen::Kind::Spider && s.active) {
            Seen bite{};
            bite.kind = Seen::Kind::Deadly;
            bite.rect = Rect(s.aim.x - 45, s.aim.y - 45, 90, 90);
            seen.push_back(bite);
        }
    }
    // The pipes' walls do not hurt, but a fly cannot pass through them.
    std::vector<Rect> pipes = layer->getGuanZi();
    for (std::size_t i = 0; i < pipes.size(); ++i) {
        if (i % 3 == 0) continue; // the body is the way through
        Seen s{};
        s.kind = Seen::Kind::Wall;
        s.rect = toScreen(map, pipes[i]);
        seen.push_back(s);
    }
    return seen;
}

// Which way to get out of harm's way this frame, if at all.
struct Dodge {
    Vec2 way;
    bool must = false;
    bool fatal = false; // what it dodges would end the run
};

// Danger that needs no planning: a charging spider only bites where it aimed, so leave that point.
void leaveChargeAims(const Sight& at, Dodge& dodge)
{
    const Vec2& fly = at.fly;
    const Rect& view = at.view;
    for (const Seen& s : at.seen) {
        if (s.kind != Seen::Kind::Spider || !s.active) continue;
        Vec2 away = fly - s.aim;
        float dist = std::sqrt(away.x * away.x + away.y * away.y);
        if (dist > 130) continue;
        if (dist < 8) {
            // Right on the aim: step across the line of the charge.
            Vec2 line = s.aim - s.centre;
            away = Vec2(-line.y, line.x);
            dist = std::sqrt(away.x * away.x + away.y * away.y);
            if (dist < 1e-3f) away = Vec2(0, 1), dist = 1;
        }
        Vec2 n = away * (1.0f / dist);
        // Pinned against an edge: slide along it instead.
        if ((fly.y > view.getMaxY() - 90 && n.y > 0) || (fly.y < view.getMinY() + 90 && n.y < 0)) {
            n.y = 0;
            n.x = n.x >= 0 ? 1.0f : -1.0f;
        }
        if ((fly.x - at.back) * at.dir < at.body.size.width * 1.5f && n.x * at.dir < 0) n.x = -n.x;
        dodge.way = dodge.way + n;
        dodge.must = true;
        dodge.fatal = true;
    }
}

// A spider close by charges again at once: get away from it before it does.
void backOffFromSpiders(const Sight& at, Dodge& dodge)
{
    const Vec2& fly = at.fly;
    const Rect& view = at.view;
    const float dir = at.dir;
    for (const Seen& s : at.seen) {
        if (s.kind != Seen::Kind::Spider || s.active) continue;
        Vec2 away = fly - s.centre;
        float dist = std::sqrt(away.x * away.x + away.y * away.y);
        if (dist > s.reach + 25 || dist < 1e-3f) continue;
        Vec2 n = away * (1.0f / dist);
        if ((fly.y > view.getMaxY() - 110 && n.y > 0) || (fly.y < view.getMinY() + 60 && n.y < 0)) n.y = 0;
        if ((fly.x - at.back) * dir < at.body.size.width * 1.5f && n.x * dir < 0) n.x = 0;
        if (std::fabs(n.x) < 0.2f && std::fabs(n.y) < 0.2f) n = Vec2(dir, 0);
        dodge.way = dodge.way + n * 0.7f;
        dodge.must = true;
    }
}

// The shortest way out of `s`, which the fly is inside (its rectangle grown by the fly's size is
// `r`); false when every way out leaves the screen or ends in something else that kills.
bool shortestWayOut(const Sight& at, const Seen& s, const Rect& r, Vec2& way)
{
    const Vec2& fly = at.fly;
    const Rect& view = at.view;
    const Rect& body = at.body;
    const float dir = at.dir, back = at.back, hw = at.hw, hh = at.hh;
    struct Exit {
        float distance;
        Vec2 way;
    };
    Exit exits[] = {{fly.x - r.getMinX(), Vec2(-1, 0)},
                    {r.getMaxX() - fly.x, Vec2(1, 0)},
                    {fly.y - r.getMinY(), Vec2(0, -1)},
                    {r.getMaxY() - fly.y, Vec2(0, 1)}};
    // Ways out past the screen's edges or the back of the screen do not count.
    if (r.getMinX() - hw < view.getMinX() || (dir > 0 && r.getMinX() < back + body.size.width))
        exits[0].distance = 1e9f;
    if (r.getMaxX() + hw > view.getMaxX() || (dir < 0 && r.getMaxX() > back - body.size.width))
        exits[1].distance = 1e9f;
    if (r.getMinY() < view.getMinY() + body.size.height / 2) exits[2].distance = 1e9f;
    if (r.getMaxY() > view.getMaxY() - 60) exits[3].distance = 1e9f;
    // A way out that ends in something deadly is no way out.
    for (Exit& e : exits) {
        if (e.distance >= 1e9f) continue;
        Vec2 end = fly + e.way * (e.distance + 4);
        for (const Seen& t : at.seen)
            if (&t != &s && t.fatal && (t.kind == Seen::Kind::Deadly || t.kind == Seen::Kind::Wall) &&
                grown(t.rect, hw, hh).containsPoint(end))
                e.distance = 1e9f;
    }
    const Exit* bestExit = &exits[0];
    for (const Exit& e : exits)
        if (e.distance < bestExit->distance) bestExit = &e;
    if (bestExit->distance >= 1e9f) return false;
    way = bestExit->way;
    return true;
}

// Already inside something that hurts (a drip began to fall over the fly): out by the shortest way.
void stepOutOfHarm(const Sight& at, Dodge& dodge)
{
    for (const Seen& s : at.seen) {
        if (s.kind != Seen::Kind::Deadly) continue;
        Rect r = grown(s.rect, at.hw, at.hh);
        if (!r.containsPoint(at.fly)) continue;
        Vec2 way;
        if (!shortestWayOut(at, s, r, way)) continue;
        dodge.way = dodge.way + way;
        dodge.must = true;
        dodge.fatal = dodge.fatal || s.fatal;
    }
}

// The nearest danger decides: a charge first, then a spider about to charge, then what the fly is in.
Dodge dodgeFor(const Sight& at)
{
    Dodge dodge;
    leaveChargeAims(at, dodge);
    if (!dodge.must) backOffFromSpiders(at, dodge);
    if (!dodge.must) stepOutOfHarm(at, dodge);
    if (dodge.must) {
        float len = std::sqrt(dodge.way.x * dodge.way.x + dodge.way.y * dodge.way.y);
        dodge.way = len > 1e-3f ? dodge.way * (1.0f / len) : Vec2(0, 1);
    }
    return dodge;
}

// The food to go for: the nearest ahead that leaves time to eat before the fly is pushed off.
const Seen* chooseMeal(const Sight& at, bool hungry)
{
    const Vec2& fly = at.fly;
    const Rect& view = at.view;
    const float dir = at.dir, back = at.back;
    const std::vector<Seen>& seen = at.seen;
    const EStatus status = at.status;
    const Seen* meal = nullptr;
    float best = std::numeric_limits<float>::max();
    for (const Seen& s : seen) {
        if (s.kind != Seen::Kind::Food) continue;
        float ahead = (s.centre.x - back) * dir;
        if (ahead < 150 || ahead > view.size.width - 20) continue;
        // A drip over the food only holds the meal up: wait beside it, then eat on.
        if (at.fatallyBlockedAt(s.centre)) continue;
        bool nearSpider = false;
        for (const Seen& t : seen)
            if (t.kind == Seen::Kind::Spider && distanceToSegment(t.centre, fly, s.centre) < t.reach + 30)
                nearSpider = true;
        for (const Seen& t : seen)
            if (t.kind == Seen::Kind::Frog && s.centre.distance(t.centre) < t.reach + 30) nearSpider = true;
        if (nearSpider && status != STATUS_EAT) continue;
        float d = s.centre.distance(fly);
        if (!hungry && d > 260) continue;
        if (d < best) best = d, meal = &s;
    }
    return meal;
}

// Where to steer for a meal: onto it, or first up or down round something deadly on the way.
Vec2 mealTarget(const Sight& at, const Seen& meal)
{
    const Vec2& fly = at.fly;
    const Rect& view = at.view;
    const Rect& body = at.body;
    const float hw = at.hw, hh = at.hh;
    Vec2 target = meal.centre + at.scroll;
    // Something deadly on the way: first up or down round it, whichever is clear and nearer.
    if (const Seen* in = at.firstOnTheWay(fly, target)) {
        Rect r = grown(in->rect, hw, hh);
        float below = r.getMinY() - 6, above = r.getMaxY() + 6;
        bool canBelow = below > view.getMinY() + body.size.height / 2;
        bool canAbove = above < view.getMaxY() - 80;
        if (canBelow || canAbove) {
            float y = !canAbove   ? below
                      : !canBelow ? above
                                  : (std::fabs(below - fly.y) < std::fabs(above - fly.y) ? below : above);
            target = Vec2(fly.x, y);
        }
    }
    return target;
}

// The best lane: clear of walls and deadly things for a while ahead, far from spiders and frogs.
Vec2 laneTarget(const Sight& at)
{
    const Vec2& fly = at.fly;
    const Rect& view = at.view;
    const Rect& body = at.body;
    const float dir = at.dir, hw = at.hw, hh = at.hh;
    const std::vector<Seen>& seen = at.seen;
    const float lookAhead = at.lookAhead;
    const float x0 = dir > 0 ? fly.x - hw : fly.x - lookAhead;
    const float x1 = dir > 0 ? fly.x + lookAhead : fly.x + hw;
    const float nearX0 = fly.x - body.size.width / 2 - 4, nearX1 = fly.x + body.size.width / 2 + 4;
    // The HUD's bars cover the top of the screen: a fly up there is hard to see and to take.
    const float top = view.getMaxY() - 80;
    const float bottom = view.getMinY() + body.size.height / 2 + 6;
    const int lanes = 40;
    std::vector<float> cost(lanes + 1, 0.0f);
    std::vector<bool> wallNow(lanes + 1, false);
    for (int i = 0; i <= lanes; ++i) {
        float y = bottom + (top - bottom) * i / lanes;
        float c = std::fabs(y - fly.y) * 0.6f;
        for (const Seen& s : seen) {
            switch (s.kind) {
            case Seen::Kind::Wall:
            case Seen::Kind::Deadly: {
                Rect r = grown(s.rect, hw, hh);
                if (y < r.getMinY() || y > r.getMaxY()) break;
                // Beside the fly means overlapping its body now; just ahead still leaves room to turn.
                if (overlapsX(s.rect, nearX0, nearX1)) wallNow[i] = true;
                if (overlapsX(r, x0, x1)) {
                    float gap = std::max(0.0f, dir > 0 ? r.getMinX() - fly.x : fly.x - r.getMaxX());
                    c += 100000.0f / (1.0f + gap / 60.0f);
                }
                break;
            }
            case Seen::Kind::Spider: {
                float dx = std::fabs(s.centre.x - fly.x);
                if (dx > lookAhead + s.reach) break;
                float dy = std::fabs(y - s.centre.y);
                if (dy < s.reach + 40) c += 4000.0f * (1.0f - dy / (s.reach + 40));
                break;
            }
            case Seen::Kind::Frog: {
                float dx = std::fabs(s.centre.x - fly.x);
                if (dx > lookAhead + s.reach) break;
                if (std::fabs(y - s.centre.y) < s.reach + 30) c += 1500.0f;
                break;
            }
            case Seen::Kind::Food:
                if (std::fabs(y - s.centre.y) < 60 && (s.centre.x - fly.x) * dir > 0) c -= 600.0f;
                break;
            case Seen::Kind::Treat:
                if (std::fabs(y - s.centre.y) < 25 && (s.centre.x - fly.x) * dir > 0) c -= 300.0f;
                break;
            }
        }
        cost[i] = c;
    }
    // Only lanes the fly can reach without crossing something beside it now.
    int here = static_cast<int>(std::lround((fly.y - bottom) / (top - bottom) * lanes));
    here = std::clamp(here, 0, lanes);
    int pick = here;
    float pickCost = std::numeric_limits<float>::max();
    for (int stepDir : {-1, 1}) {
        for (int i = here; i >= 0 && i <= lanes; i += stepDir) {
            if (wallNow[i] && i != here) break;
            if (cost[i] < pickCost) pickCost = cost[i], pick = i;
        }
    }
    return Vec2(at.home, bottom + (top - bottom) * pick / lanes);
}

// This frame's step must not run into anything it is not in already; whatever it is in, it must
// never step into something that kills.
Vec2 safeStep(const Sight& at, Vec2 want, bool mustDodge, Vec2 target, Vec2 here)
{
    const float dir = at.dir;
    auto stepIsBad = [&](const Vec2& step) {
        Vec2 next = here + step;
        if (at.fatallyBlockedAt(next) && !at.fatallyBlockedAt(here)) return true;
        return !mustDodge && at.blockedAt(next) && !at.blockedAt(here);
    };
    if (stepIsBad(want)) {
        const float m = mustDodge ? Autopilot::kMaxFlickPerFrame : Autopilot::kMaxDragPerFrame;
        const Vec2 options[] = {Vec2(0, want.y), Vec2(want.x, 0),          Vec2(0, m), Vec2(0, -m), Vec2(m, 0),
                                Vec2(-m, 0),     Vec2(-dir * m * 0.5f, 0), Vec2(0, 0)};
        Vec2 chosen(0, 0);
        float chosenDistance = std::numeric_limits<float>::max();
        const Vec2 aim = mustDodge ? here + want : target;
        for (const Vec2& o : options) {
            if (stepIsBad(o)) continue;
            float d = (here + o).distance(aim);
            if (d < chosenDistance) chosenDistance = d, chosen = o;
        }
        want = chosen;
    }
    return want;
}

// The pilot's picture of this frame: the fly, the screen and what is on it, in screen points.
Sight sightOf(CGameLayer* layer, CHeroMain* hero, float dir, Vec2 scroll)
{
    engine::Node* map = hero->getParent();
    Sight at;
    at.status = hero->getStatus();
    at.dir = dir;
    at.view = VisibleRect::getVisibleRect();
    at.scroll = scroll;
    const float scrollSpeed = std::max(2.0f, std::fabs(at.scroll.x));
    at.fly = map->convertToWorldSpace(hero->getPosition());
    at.body = toScreen(map, hero->getAtlasRect());
    at.hw = at.body.size.width / 2 + 14;
    at.hh = at.body.size.height / 2 + 14;
    // Where "ahead" is: things come from the side the level scrolls towards.
    at.back = at.dir > 0 ? at.view.getMinX() : at.view.getMaxX();
    at.home = at.back + at.dir * std::min(300.0f, at.view.size.width * 0.36f);
    at.lookAhead = std::max(300.0f, scrollSpeed * 60.0f * 0.9f);
    at.seen = lookAround(layer, map);
    return at;
}

// What the frogs on the screen make of the fly: whether one could see it move, and whether a
// watching one has its mouth open already.
struct FrogEyes {
    bool watching = false;
    bool mouthOpen = false;
};

FrogEyes frogEyesOn(const Sight& at)
{
    FrogEyes eyes;
    for (const Seen& s : at.seen) {
        if (s.kind != Seen::Kind::Frog || at.fly.distance(s.centre) >= s.reach + 30) continue;
        eyes.watching = true;
        eyes.mouthOpen = eyes.mouthOpen || s.active;
    }
    return eyes;
}

// This frame's drag: a flick out of harm's way, else towards the target at a human speed, never
// into something new and never out at the back of the screen.
Vec2 dragFor(const Sight& at, const Dodge& dodge, Vec2 target, bool holdStill)
{
    // Eating, the fly sits on the food and both drift with the map.
    const Vec2 carried = at.status == STATUS_EAT ? at.scroll : Vec2(0, 0);
    Vec2 want = dodge.must ? dodge.way * Autopilot::kMaxFlickPerFrame : target - (at.fly + carried);
    if (holdStill && !dodge.must) want = Vec2(0, 0);
    float len = std::sqrt(want.x * want.x + want.y * want.y);
    const float most = dodge.must ? Autopilot::kMaxFlickPerFrame : Autopilot::kMaxDragPerFrame;
    if (len > most) want = want * (most / len);
    want = safeStep(at, want, dodge.must, target, at.fly + carried);
    // Never let the map push the fly out at the back.
    if ((at.fly.x - at.back) * at.dir < at.body.size.width && want.x * at.dir < 0) want.x = 0;
    return want;
}

} // namespace

void Autopilot::touch(engine::TouchPhase phase, engine::Vec2 at)
{
    engine::Director::getInstance()->dispatchTouch(phase, 0, at);
    if (m_observer) m_observer(phase, at);
}

void Autopilot::lift()
{
    if (!m_down) return;
    touch(engine::TouchPhase::Ended, m_finger);
    m_down = false;
}

bool Autopilot::answerReviveOffer()
{
    CMainGameScene* scene = CGameManager::getInstance()->getMainGameScene();
    if (!scene) return false;
    CModalDialog* offer = nullptr;
    for (engine::Node* child : scene->getChildren()) {
        auto* d = dynamic_cast<CModalDialog*>(child);
        if (d && d->getModelType() == EMODAL_FUHUO && d->isRunning()) offer = d;
    }
    if (!offer) {
        m_offerFrames = 0;
        return false;
    }
    lift();
    // A player reads the offer before taking it.
    if (!m_revives || ++m_offerFrames < 45 || !offer->getContent()) return true;
    // Paid revives need gems this player does not spend: it gives up instead.
    const bool free = UtilTools::getIntegerForKey(SettingsKeys::kRevivesTaken) <= 2;
    engine::ui::Widget* ok = offer->getContent()->getWidgetByName(free ? "Button_fuhuo_ok" : "Button_fuhuo_cancle");
    if (!ok || !ok->isVisible()) return true;
    engine::Size size = ok->getContentSize();
    engine::Vec2 anchor = ok->getAnchorPoint();
    Vec2 centre = ok->convertToWorldSpace(Vec2(size.width * anchor.x, size.height * anchor.y));
    touch(engine::TouchPhase::Began, centre);
    touch(engine::TouchPhase::Ended, centre);
    if (free) ++m_revivesTaken;
    m_offerFrames = 0;
    return true;
}

bool Autopilot::readTutorialPage()
{
    CGameLayer* layer = CGameManager::getInstance()->getGameLayer();
    if (!layer || !layer->isTutorialPageOpen()) {
        m_pageFrames = 0;
        return false;
    }
    lift();
    // A new player reads the page for a second, then taps anywhere to go on.
    if (++m_pageFrames < 60) return true;
    Vec2 centre = VisibleRect::center();
    touch(engine::TouchPhase::Began, centre);
    touch(engine::TouchPhase::Ended, centre);
    ++m_pagesRead;
    m_pageFrames = 0;
    return true;
}

void Autopilot::step()
{
    if (answerReviveOffer()) return;
    if (readTutorialPage()) return;
    CGameManager* gm = CGameManager::getInstance();
    CGameLayer* layer = gm->getGameLayer();
    CHeroMain* hero = layer ? layer->getHeroMain() : nullptr;
    if (hero) countKnocks(hero->getProperty().lefe);
    if (!maySteer(layer, hero)) {
        lift();
        m_haveLastMap = false;
        return;
    }
    const EStatus status = hero->getStatus();
    if (status == STATUS_DIE || status == STATUS_CATCHED) {
        lift();
        return;
    }
    if (m_wasEating && status != STATUS_EAT) ++m_foodsFinished;
    m_wasEating = status == STATUS_EAT;

    const float dir = gm->getDiection() == -1 ? -1.0f : 1.0f;
    const Sight at = sightOf(layer, hero, dir, scrollSince(hero->getParent(), dir));
    const Dodge dodge = dodgeFor(at);
    const StructDef::SHERO property = hero->getProperty();
    const bool hungry = gm->getIsSpecailLevel() || property.lefe < property.maxLefe - 1.0f;
    const Seen* meal = chooseMeal(at, hungry);
    const Vec2 target = meal ? mealTarget(at, *meal) : laneTarget(at);
    const Vec2 want = dragFor(at, dodge, target, meal && status == STATUS_EAT);
    const FrogEyes frogs = frogEyesOn(at);
    if (!mayMoveUnderFrogs(frogs.watching, frogs.mouthOpen, dodge.fatal)) {
        lift();
        return;
    }
    sendDrag(want, at.fly, at.view, hero->getIntervalSpeed() != 0);
}

void Autopilot::countKnocks(float stamina)
{
    if (m_lastStamina >= 0 && stamina <= m_lastStamina - 40) ++m_knocks;
    m_lastStamina = stamina;
}

bool Autopilot::maySteer(CGameLayer* layer, CHeroMain* hero) const
{
    return layer && hero && hero->getParent() && layer->getIsGameStart() &&
           !engine::Director::getInstance()->isPaused() && hero->getIsOperate();
}

Vec2 Autopilot::scrollSince(engine::Node* map, float dir)
{
    const Vec2 mapPos = map->convertToWorldSpace(Vec2(0, 0));
    const Vec2 scroll = m_haveLastMap ? mapPos - m_lastMap : Vec2(-2.0f * dir, 0);
    m_lastMap = mapPos;
    m_haveLastMap = true;
    return scroll;
}

bool Autopilot::mayMoveUnderFrogs(bool watching, bool mouthOpen, bool fatalDodge)
{
    if (!watching) {
        m_framesUnderFrog = 0;
        return true;
    }
    // Moving under a frog's eyes opens its mouth, and its tongue comes a third of a second later:
    // only a short flick away from something deadly is worth that, and never once the mouth is open.
    if (!fatalDodge || mouthOpen || m_framesUnderFrog >= kMostFramesUnderFrog) {
        m_framesUnderFrog = 0;
        return false;
    }
    ++m_framesUnderFrog;
    return true;
}

void Autopilot::sendDrag(Vec2 want, Vec2 fly, const Rect& view, bool notHeld)
{
    if (m_regrip > 0) {
        --m_regrip;
        return;
    }
    if (!m_down) {
        // Take the fly a little below its middle, where no HUD button lies over it; try again
        // lower if the touch did not take it.
        m_finger = fly - Vec2(0, 12.0f * static_cast<float>(m_gripTries % 4));
        m_finger = clearOfPauseButton(m_finger, view);
        touch(engine::TouchPhase::Began, m_finger);
        m_down = true;
        m_checkGrip = true;
        return;
    }
    if (m_checkGrip) {
        m_checkGrip = false;
        if (notHeld) {
            ++m_gripTries;
            lift();
            return;
        }
        m_gripTries = 0;
    }
    Vec2 next = m_finger + want;
    // A finger runs out of screen: lift it and take the fly again where it is.
    if (next.x < view.getMinX() + 4 || next.x > view.getMaxX() - 4 || next.y < view.getMinY() + 4 ||
        next.y > view.getMaxY() - 4) {
        lift();
        m_regrip = 1;
        return;
    }
    m_finger = next;
    touch(engine::TouchPhase::Moved, m_finger);
}

// A finger put down on the HUD's pause button pauses the game instead of taking the fly, so the
// fly is taken beside the button wherever the HUD draws it (a corner, turned in turned levels).
Vec2 Autopilot::clearOfPauseButton(Vec2 finger, const Rect& view)
{
    CUILayer* hud = CGameManager::getInstance()->getUILayer();
    engine::ui::UILayer* tree = hud ? hud->getWidgetTree() : nullptr;
    engine::ui::Widget* pause = tree ? tree->getWidgetByName("Button_51") : nullptr;
    if (!pause || !pause->isVisible()) return finger;
    const engine::Size size = pause->getContentSize();
    const Vec2 corners[] = {pause->convertToWorldSpace(Vec2(0, 0)), pause->convertToWorldSpace(Vec2(size.width, 0)),
                            pause->convertToWorldSpace(Vec2(0, size.height)),
                            pause->convertToWorldSpace(Vec2(size.width, size.height))};
    const float margin = 16;
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Vec2& c : corners) {
        minX = std::min(minX, c.x);
        maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y);
        maxY = std::max(maxY, c.y);
    }
    minX -= margin;
    maxX += margin;
    minY -= margin;
    maxY += margin;
    if (finger.x < minX || finger.x > maxX || finger.y < minY || finger.y > maxY) return finger;
    // Out by the shortest way that stays on the screen.
    const Vec2 ways[] = {Vec2(maxX, finger.y), Vec2(minX, finger.y), Vec2(finger.x, maxY), Vec2(finger.x, minY)};
    Vec2 best = finger;
    float bestMove = 1e9f;
    for (const Vec2& w : ways) {
        if (w.x < view.getMinX() + 4 || w.x > view.getMaxX() - 4 || w.y < view.getMinY() + 4 ||
            w.y > view.getMaxY() - 4)
            continue;
        float move = w.distance(finger);
        if (move < bestMove) {
            bestMove = move;
            best = w;
        }
    }
    return best;
}

} // namespace flyfeast
