// Reading a level map's object groups into barriers and pipe rectangles, in the groups' fixed order.
#include "Classes/Barriers/CBarrierFood.h"
#include "Classes/Barriers/CBarrierFrog.h"
#include "Classes/Barriers/CBarrierNetwork.h"
#include "Classes/Barriers/CBarrierSaWangSpider.h"
#include "Classes/Barriers/CBarrierShapeshift.h"
#include "Classes/Barriers/CBarrierStealth.h"
#include "Classes/Barriers/CBarrierSteam.h"
#include "Classes/Barriers/CBarrierSweet.h"
#include "Classes/Barriers/CBarrierWater.h"
#include "Classes/Barriers/CBarrierXunLuoSpider.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "engine/base/Log.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

namespace {

// Whole numbers; a missing or non-numeric value reads as 0, a decimal is cut.
int intValue(const engine::ValueMap& values, const char* key)
{
    auto it = values.find(key);
    if (it == values.end()) return 0;
    const char* text = it->second.c_str();
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text, &end);
    if (end == text || errno == ERANGE || v != v) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

engine::Vec2 objectPosition(const engine::ValueMap& object)
{
    return engine::Vec2(static_cast<float>(intValue(object, "x")), static_cast<float>(intValue(object, "y")));
}

// The spiders' down order: the property named by the number of properties the group has.
int spiderDownOrder(const engine::ValueMap& groupProperties)
{
    return intValue(groupProperties, std::to_string(groupProperties.size()).c_str());
}

void missing(const char* group, const char* animation)
{
    engine::log("CGameLayer: skipped a \"%s\" object: no animation \"%s\"", group, animation);
}

// What one map object becomes: barriers, each with its offset from the object's position and its up order.
struct Piece {
    CBarrier* barrier;
    engine::Vec2 offset;
    int upOrder;
};
using Pieces = std::vector<Piece>;
// Makes the barriers of one object of `group`, whose properties are `properties`; a barrier whose
// animation is missing is logged and left out.
using MakeObject = void (*)(const char* group, const engine::ValueMap& properties, const engine::ValueMap& object,
                            Pieces& out);

// A kind whose objects are one barrier of a fixed animation, over everything.
template <class T> void plainBarrier(const char* group, const char* animation, Pieces& out)
{
    if (T* b = T::create(animation)) out.push_back({b, engine::Vec2(), 10000});
    else missing(group, animation);
}

void sweet(const char* group, const engine::ValueMap&, const engine::ValueMap&, Pieces& out)
{
    plainBarrier<CBarrierSweet>(group, "xiangwei", out);
}

void frog(const char* group, const engine::ValueMap&, const engine::ValueMap& object, Pieces& out)
{
    CBarrierFrog* b = CBarrierFrog::create("qingwa");
    if (!b) return missing(group, "qingwa");
    b->setIsUpGuanZi(intValue(object, "isupgz") != 0);
    out.push_back({b, engine::Vec2(), 10000});
}

// The two vent groups blow up to the right ("pqy") and to the left ("pqz").
void steam(const char* group, const engine::ValueMap&, const engine::ValueMap&, Pieces& out)
{
    CBarrierSteam* b = CBarrierSteam::create("penqi");
    if (!b) return missing(group, "penqi");
    b->setRotation(group[2] == 'y' ? -60.0f : 60.0f);
    out.push_back({b, engine::Vec2(), 10000});
}

// The group's "eng" is the food's energy and its "name" the animation.
void food(const char* group, const engine::ValueMap& properties, const engine::ValueMap&, Pieces& out)
{
    auto it = properties.find("name");
    std::string animation = it == properties.end() ? std::string() : it->second;
    CBarrierFood* b = CBarrierFood::create(intValue(properties, "eng"), animation.c_str());
    if (!b) return missing(group, animation.c_str());
    out.push_back({b, engine::Vec2(), 10000});
}

void web(const char* group, const engine::ValueMap&, const engine::ValueMap&, Pieces& out)
{
    plainBarrier<CBarrierNetwork>(group, "cemianwangdou00", out);
}

// The three pieces make one pipe; a piece without its animation is left out, not the others.
void sewagePipe(const char* group, const engine::ValueMap&, const engine::ValueMap&, Pieces& out)
{
    CBarrierWater* stream = CBarrierWater::create("luoshui");
    CBarrierWater* mouth = CBarrierWater::create("guankou");
    CBarrierWater* lower = CBarrierWater::create("luoshui2");
    if (stream) out.push_back({stream, engine::Vec2(4, 330), 10000});
    else missing(group, "luoshui");
    if (mouth) {
        mouth->setIsOperate(false);
        mouth->setplaySound(false);
        out.push_back({mouth, engine::Vec2(4, 272), 0});
    } else {
        missing(group, "guankou");
    }
    if (lower) {
        lower->setplaySound(false);
        out.push_back({lower, engine::Vec2(0, -650), 10000});
    } else {
        missing(group, "luoshui2");
    }
}

template <class T> void spider(const char* group, const char* animation, const engine::ValueMap& properties, Pieces& out)
{
    T* b = T::create(animation);
    if (!b) return missing(group, animation);
    b->setDownOrder(spiderDownOrder(properties));
    out.push_back({b, engine::Vec2(), 10000});
}

void netSpider(const char* group, const engine::ValueMap& properties, const engine::ValueMap&, Pieces& out)
{
    spider<CBarrierSaWangSpider>(group, "sawangzhu", properties, out);
}

void patrolSpider(const char* group, const engine::ValueMap& properties, const engine::ValueMap&, Pieces& out)
{
    spider<CBarrierXunLuoSpider>(group, "xunluozhu", properties, out);
}

void shapeshiftBubble(const char* group, const engine::ValueMap&, const engine::ValueMap&, Pieces& out)
{
    if (CBarrierShapeshift* b = CBarrierShapeshift::create()) out.push_back({b, engine::Vec2(), 10000});
    else missing(group, "a prop bubble");
}

void stealthBubble(const char* group, const engine::ValueMap&, const engine::ValueMap&, Pieces& out)
{
    if (CBarrierStealth* b = CBarrierStealth::create()) out.push_back({b, engine::Vec2(), 10000});
    else missing(group, "a power bubble");
}

// The barrier groups in the order they are read, which is the order barriers enter the level's list.
const struct {
    const char* group;
    MakeObject make;
} kBarrierGroups[] = {
    {"xw", sweet},          {"qw", frog},           {"pqy", steam},         {"pqz", steam},
    {"fish", food},         {"rou", food},          {"dangao", food},       {"shit", food},
    {"zzw", web},           {"ps", sewagePipe},     {"swz", netSpider},     {"xlz", patrolSpider},
    {"bs", shapeshiftBubble}, {"ys", stealthBubble},
};

} // namespace

void CGameLayer::__initBarrierObjs()
{
    engine::TMXTiledMap* map = m_pTmxMap;
    Pieces pieces;
    // Each group: read its objects in map order, then empty it.
    for (const auto& kind : kBarrierGroups) {
        engine::TMXObjectGroup* group = map->objectGroupNamed(kind.group);
        if (!group) continue;
        std::vector<engine::ValueMap>& objects = group->getObjects();
        // Every sweet of the map counts towards the level's share of sweets eaten.
        if (kind.make == sweet && m_pHeroMain)
            m_pHeroMain->setAllSweetNums(m_pHeroMain->getAllSweetNums() + static_cast<int>(objects.size()));
        for (const auto& o : objects) {
            pieces.clear();
            kind.make(kind.group, group->getProperties(), o, pieces);
            for (const Piece& piece : pieces) {
                piece.barrier->setPosition(objectPosition(o) + piece.offset);
                piece.barrier->setUpOrder(piece.upOrder);
                m_allBarriers.emplace_back(piece.barrier);
            }
        }
        objects.clear();
    }
    __initGuanZi();
}

void CGameLayer::__initGuanZi()
{
    engine::TMXTiledMap* map = m_pTmxMap;
    if (engine::TMXObjectGroup* group = map->objectGroupNamed("g")) {
        for (const auto& o : group->getObjects()) {
            float x = static_cast<float>(intValue(o, "x"));
            float y = static_cast<float>(intValue(o, "y"));
            float w = static_cast<float>(intValue(o, "width"));
            float h = static_cast<float>(intValue(o, "height"));
            m_guanZi.emplace_back(x, y, w, h);
            m_guanZi.emplace_back(x, y - 20, w, 50);
            m_guanZi.emplace_back(x, y + h - 30, w, 50);
        }
        group->getObjects().clear();
    }
    m_pGuanZiLayer = map->layerNamed("sgw");
    // The cover is the pipe's outside: what lies inside the pipe shows only once the fly is in it
    // and the cover is hidden.
    if (m_pGuanZiLayer) map->reorderChild(m_pGuanZiLayer, kGuanZiLayerOrder);
}
