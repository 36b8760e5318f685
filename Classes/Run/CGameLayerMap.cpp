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

} // namespace

void CGameLayer::__initBarrierObjs()
{
    engine::TMXTiledMap* map = m_pTmxMap;
    auto add = [this](CBarrier* barrier, engine::Vec2 position, int upOrder) {
        barrier->setPosition(position);
        barrier->setUpOrder(upOrder);
        m_allBarriers.emplace_back(barrier);
    };
    auto missing = [](const char* group, const char* animation) {
        engine::log("CGameLayer: skipped a \"%s\" object: no animation \"%s\"", group, animation);
    };
    // Each group: look it up, read its properties once, walk its objects in map order, then empty it.
    auto forGroup = [map](const char* name, auto&& each) {
        engine::TMXObjectGroup* group = map->objectGroupNamed(name);
        if (!group) return;
        const engine::ValueMap& properties = group->getProperties();
        std::vector<engine::ValueMap>& objects = group->getObjects();
        each(properties, objects);
        objects.clear();
    };

    forGroup("xw", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        if (m_pHeroMain)
            m_pHeroMain->setAllSweetNums(m_pHeroMain->getAllSweetNums() + static_cast<int>(objects.size()));
        for (const auto& o : objects) {
            if (CBarrierSweet* b = CBarrierSweet::create("xiangwei")) add(b, objectPosition(o), 10000);
            else missing("xw", "xiangwei");
        }
    });
    forGroup("qw", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        for (const auto& o : objects) {
            CBarrierFrog* b = CBarrierFrog::create("qingwa");
            if (!b) { missing("qw", "qingwa"); continue; }
            add(b, objectPosition(o), 10000);
            b->setIsUpGuanZi(intValue(o, "isupgz") != 0);
        }
    });
    for (const char* name : {"pqy", "pqz"}) {
        float rotation = name[2] == 'y' ? -60.0f : 60.0f;
        forGroup(name, [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
            for (const auto& o : objects) {
                CBarrierSteam* b = CBarrierSteam::create("penqi");
                if (!b) { missing(name, "penqi"); continue; }
                b->setRotation(rotation);
                add(b, objectPosition(o), 10000);
            }
        });
    }
    for (const char* name : {"fish", "rou", "dangao", "shit"}) {
        forGroup(name, [&](const engine::ValueMap& properties, std::vector<engine::ValueMap>& objects) {
            int energy = intValue(properties, "eng");
            auto it = properties.find("name");
            std::string animation = it == properties.end() ? std::string() : it->second;
            for (const auto& o : objects) {
                CBarrierFood* b = CBarrierFood::create(energy, animation.c_str());
                if (!b) { missing(name, animation.c_str()); continue; }
                add(b, objectPosition(o), 10000);
            }
        });
    }
    forGroup("zzw", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        for (const auto& o : objects) {
            if (CBarrierNetwork* b = CBarrierNetwork::create("cemianwangdou00")) add(b, objectPosition(o), 10000);
            else missing("zzw", "cemianwangdou00");
        }
    });
    forGroup("ps", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        for (const auto& o : objects) {
            engine::Vec2 p = objectPosition(o);
            CBarrierWater* stream = CBarrierWater::create("luoshui");
            CBarrierWater* mouth = CBarrierWater::create("guankou");
            CBarrierWater* lower = CBarrierWater::create("luoshui2");
            // The three pieces make one pipe; a piece without its animation is left out, not the others.
            if (stream) add(stream, p + engine::Vec2(4, 330), 10000);
            else missing("ps", "luoshui");
            if (mouth) {
                mouth->setIsOperate(false);
                mouth->setplaySound(false);
                add(mouth, p + engine::Vec2(4, 272), 0);
            } else {
                missing("ps", "guankou");
            }
            if (lower) {
                lower->setplaySound(false);
                add(lower, p + engine::Vec2(0, -650), 10000);
            } else {
                missing("ps", "luoshui2");
            }
        }
    });
    forGroup("swz", [&](const engine::ValueMap& properties, std::vector<engine::ValueMap>& objects) {
        int down = spiderDownOrder(properties);
        for (const auto& o : objects) {
            CBarrierSaWangSpider* b = CBarrierSaWangSpider::create("sawangzhu");
            if (!b) { missing("swz", "sawangzhu"); continue; }
            add(b, objectPosition(o), 10000);
            b->setDownOrder(down);
        }
    });
    forGroup("xlz", [&](const engine::ValueMap& properties, std::vector<engine::ValueMap>& objects) {
        int down = spiderDownOrder(properties);
        for (const auto& o : objects) {
            CBarrierXunLuoSpider* b = CBarrierXunLuoSpider::create("xunluozhu");
            if (!b) { missing("xlz", "xunluozhu"); continue; }
            add(b, objectPosition(o), 10000);
            b->setDownOrder(down);
        }
    });
    forGroup("bs", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        for (const auto& o : objects) {
            if (CBarrierShapeshift* b = CBarrierShapeshift::create()) add(b, objectPosition(o), 10000);
            else missing("bs", "a prop bubble");
        }
    });
    forGroup("ys", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        for (const auto& o : objects) {
            if (CBarrierStealth* b = CBarrierStealth::create()) add(b, objectPosition(o), 10000);
            else missing("ys", "a power bubble");
        }
    });
    forGroup("g", [&](const engine::ValueMap&, std::vector<engine::ValueMap>& objects) {
        for (const auto& o : objects) {
            float x = static_cast<float>(intValue(o, "x"));
            float y = static_cast<float>(intValue(o, "y"));
            float w = static_cast<float>(intValue(o, "width"));
            float h = static_cast<float>(intValue(o, "height"));
            m_guanZi.emplace_back(x, y, w, h);
            m_guanZi.emplace_back(x, y - 20, w, 50);
            m_guanZi.emplace_back(x, y + h - 30, w, 50);
        }
    });
    m_pGuanZiLayer = map->layerNamed("sgw");
    // The cover is the pipe's outside: what lies inside the pipe shows only once the fly is in it
    // and the cover is hidden.
    if (m_pGuanZiLayer) map->reorderChild(m_pGuanZiLayer, kGuanZiLayerOrder);
}
