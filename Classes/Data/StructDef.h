// The game's plain records: the profile, the daily tasks, a shop price, and the circle barriers test against.
#pragma once

#include "Classes/Data/CEncryptValue.h"
#include "engine/base/Geometry.h"

#include <cstdint>

/// Index of a role record in the array of "data.json"; the game keeps only the player's.
enum ROLES {
    ROLES_HERO = 0,
};

/// Index of an entry in "props.json": the wheel spin, then the five consumable props.
enum PROP {
    PROP_DAZHUANPAN = 0,
    PROP_XINGDONGLIYAO = 1,
    PROP_WUDIDAOJU = 2,
    PROP_SHOUHU = 3,
    PROP_KUAIDAOWANLI = 4,
    PROP_CHIHUOZHENGSHU = 5,
};

namespace StructDef {

/// A centre and a radius in points: a barrier's reaction or roaming range.
struct Circle {
    engine::Vec2 center;
    float radius = 0;

    /// Whether `p` lies inside the circle or on its edge.
    bool containsPoint(const engine::Vec2& p) const;
    /// Whether the two circles overlap or touch.
    bool intersectsCircle(const Circle& other) const;
};

/// The player's profile; each field is named after its key in "data.json".
struct SHERO {
    std::int32_t id = 0;
    std::int32_t level = 1;
    std::int32_t maxLefe = 200;
    /// Coins; 0 in a fresh record, 10000 for a new player's saved profile.
    CEncryptValue<int> coinmoney;
    /// Gems.
    CEncryptValue<int> jewel;
    float quality = 51.0f;
    float lefe = 200.0f;
    float recoverPower = 50.0f;
    float keepPower = 10.0f;
    float autoControl = 236.0f;
    std::int32_t xingdongli = 5;
    std::int32_t leavesPoint = 0;
    std::int32_t shouhu = 0;
    std::int32_t chihuozhengshu = 0;
    std::int32_t xingdongliyao = 0;
    std::int32_t kuaidaowanli = 0;
    std::int32_t wudidaoju = 0;
    std::int32_t wudidaojutwo = 0;
    std::int32_t wudidaojutwoCount = 0;
    std::int32_t dazhuanpan = 0;
    bool isFirstChoco = false;
    float fEatSpeed = 5.0f;
};

/// The three daily tasks; the keys of "task.json" name the fields, not their use.
struct STASK {
    std::int32_t firstJewel = 0;
    std::int32_t firstFlag = 0;
    std::int32_t twoJewel = 0;
    std::int32_t twoFlag = 0;
    std::int32_t threeJewel = 0;
    std::int32_t threeFlag = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    /// The year of the draw; 0 in files written before it was kept.
    std::int32_t year = 0;

    /// Bit of a task flag set once the task's reward has been collected.
    static constexpr std::int32_t kCollectedBit = 16;
    /// The kind of task (0 to 9) held in the low four bits of a flag.
    static std::int32_t kindOf(std::int32_t flag);
    /// Whether a flag says the reward has been collected.
    static bool isCollected(std::int32_t flag);
};

/// One entry of the shop's price list "props.json".
struct SPROP {
    std::int32_t id = 0;
    std::int32_t counts = 0;
    /// Price of one piece.
    std::int32_t valueCoin = 0;
    /// True: the price is in gems; false: in coins.
    bool isCoin = false;
};

} // namespace StructDef
