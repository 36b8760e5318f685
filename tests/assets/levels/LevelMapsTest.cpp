// Every shipped level map read through the engine's own TMX reader, the way the game layer reads it.
#include "engine/tilemap/TMXReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using engine::TMXMapInfo;
using engine::ValueMap;

const char* const kGroups[] = {"xw", "qw",  "pqy", "pqz", "fish", "rou", "dangao", "shit",
                               "zzw", "ps", "swz", "xlz", "bs",   "ys",  "g"};
const char* const kFoodGroups[] = {"fish", "rou", "dangao", "shit"};

std::vector<std::string> mapNames() {
    std::vector<std::string> names;
    for (int n = 0; n <= 9; ++n) names.push_back("map" + std::to_string(n));
    for (int n = 1; n <= 9; ++n) names.push_back("normalmap" + std::to_string(n));
    for (int n = 1; n <= 9; ++n) names.push_back("hardmap" + std::to_string(n));
    names.push_back("tiaozhan1");
    names.push_back("tiaozhan2");
    return names;
}

const engine::TMXObjectGroupInfo* group(const TMXMapInfo& map, const std::string& name) {
    for (const auto& g : map.objectGroups)
        if (g.name == name) return &g;
    return nullptr;
}

const engine::TMXLayerInfo* layer(const TMXMapInfo& map, const std::string& name) {
    for (const auto& l : map.layers)
        if (l.name == name) return &l;
    return nullptr;
}

// The game reads positions and numbers with atoi: the text must be a whole number for that to be exact.
bool wholeNumber(const ValueMap& values, const std::string& key, int& out) {
    auto it = values.find(key);
    if (it == values.end()) return false;
    double v = std::atof(it->second.c_str());
    out = std::atoi(it->second.c_str());
    return v == out;
}

std::string levelPath(const std::string& name) { return std::string(LEVELS_ASSETS) + "scence/" + name + ".tmx"; }

TEST(LevelMaps, EveryMapReadsAsTheGameExpects) {
    for (const std::string& name : mapNames()) {
        SCOPED_TRACE(name);
        TMXMapInfo map;
        std::string error;
        ASSERT_TRUE(engine::TMXReader::parseFile(levelPath(name), map, error)) << error;
        const float width = map.width * map.tileSize.width;
        const float height = map.height * map.tileSize.height;
        EXPECT_EQ(height, 480.0f);
        ASSERT_FALSE(map.tilesets.empty());
        for (const auto& ts : map.tilesets) EXPECT_TRUE(std::ifstream(ts.imageSource).good()) << ts.imageSource;

        for (const char* g : kGroups) {
            const auto* objs = group(map, g);
            ASSERT_NE(objs, nullptr) << "group " << g;
            for (const ValueMap& o : objs->objects) {
                int x = 0, y = 0;
                ASSERT_TRUE(wholeNumber(o, "x", x) && wholeNumber(o, "y", y)) << g;
                EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height) << g << " at " << x << "," << y;
            }
        }
        for (const char* g : kFoodGroups) {
            const auto* food = group(map, g);
            int eng = 0;
            EXPECT_TRUE(wholeNumber(food->properties, "eng", eng) && eng > 0) << g;
            EXPECT_FALSE(food->properties.count("name") == 0 || food->properties.at("name").empty()) << g;
        }
        for (const char* g : {"swz", "xlz"}) {
            // The spider's down order is the property named after the number of properties.
            const auto* spiders = group(map, g);
            int order = 0;
            EXPECT_TRUE(wholeNumber(spiders->properties, std::to_string(spiders->properties.size()), order) &&
                        order > 0)
                << g;
        }
        for (const ValueMap& frog : group(map, "qw")->objects) {
            int isupgz = -1;
            EXPECT_TRUE(wholeNumber(frog, "isupgz", isupgz) && (isupgz == 0 || isupgz == 1));
        }

        const auto& pipes = group(map, "g")->objects;
        const auto* cover = layer(map, "sgw");
        if (!pipes.empty()) {
            ASSERT_NE(cover, nullptr) << "pipes need their cover layer";
        }
        for (const ValueMap& p : pipes) {
            int x = 0, y = 0, w = 0, h = 0;
            ASSERT_TRUE(wholeNumber(p, "x", x) && wholeNumber(p, "y", y) && wholeNumber(p, "width", w) &&
                        wholeNumber(p, "height", h));
            // Both caps (20 below the body, 30 into its top, 50 high) stay on screen.
            EXPECT_GE(y - 20, 0);
            EXPECT_LE(y + h + 20, height);
            const int tile = static_cast<int>(map.tileSize.width);
            const int row = map.height - 1 - (y + h / 2) / tile;
            for (int col = x / tile; col < (x + w) / tile; ++col)
                EXPECT_NE(cover->gids[row * map.width + col] & ~engine::kTileFlagsMask, 0u) << "column " << col;
        }
    }
}

TEST(LevelMaps, FirstFoodComesBeforeAFullBarRunsOut) {
    // Turned maps are anchored at their right edge: the fly starts 400 points in from x = width
    // and flies towards x = 0; other maps start 400 points in from x = 0. A full bar lasts
    // 20 s of flight, 2400 points at 120 points per second.
    for (const std::string& name : mapNames()) {
        SCOPED_TRACE(name);
        const bool turned = name == "tiaozhan2" || (name.back() >= '5' && name.back() <= '9');
        const bool special = name.rfind("tiaozhan", 0) != 0 && (name.back() == '4' || name.back() == '9');
        if (special) continue;  // no stamina drain in the special-speed levels
        const float speed = 120.0f;
        TMXMapInfo map;
        std::string error;
        ASSERT_TRUE(engine::TMXReader::parseFile(levelPath(name), map, error)) << error;
        const float width = map.width * map.tileSize.width;
        float first = width;
        for (const char* g : kFoodGroups)
            for (const ValueMap& o : group(map, g)->objects) {
                const float x = static_cast<float>(std::atof(o.at("x").c_str()));
                first = std::fmin(first, (turned ? width - x : x) - 400.0f);
            }
        EXPECT_GT(first, 0.0f);
        EXPECT_LT(first / speed, 20.0f);
    }
}

} // namespace
