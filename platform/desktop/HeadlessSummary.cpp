// The headless run's summary.
#include "platform/desktop/HeadlessSummary.h"

#include "Classes/Barriers/CBarrierSweet.h"
#include "Classes/Data/Base64.h"
#include "Classes/Data/CDataTools.h"
#include "Classes/Data/Language.h"
#include "Classes/Data/SettingsKeys.h"
#include "Classes/Data/UtilTools.h"
#include "Classes/Flies/CHeroAround.h"
#include "Classes/Flies/CHeroMain.h"
#include "Classes/Run/CGameLayer.h"
#include "Classes/Run/CGameManager.h"
#include "Classes/Run/CMainGameScene.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "platform/desktop/Autopilot.h"

#include <json/json.h>

#include <cstdlib>
#include <cxxabi.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <typeinfo>

namespace flyfeast {

namespace {

// Turns a runtime type into a readable class name. With null buffers, __cxa_demangle allocates the
// result, so the name is copied into a string before it is freed. If demangling fails, the raw
// type name is returned, and freeing null does nothing.
std::string demangled(const std::type_info& type)
{
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}

// Only 2 and 1 are told apart; 0 and every other value read as "easy".
const char* difficultyName(int d)
{
    return d == 2 ? "hard" : d == 1 ? "normal" : "easy";
}

// The switch has no default, so a value outside the listed cases falls through to "unknown" below
// it.
const char* statusName(EStatus s)
{
    switch (s) {
    case STATUS_FLY:
        return "fly";
    case STATUS_EAT:
        return "eat";
    case STATUS_CATCHED:
        return "caught";
    case STATUS_DIE:
        return "die";
    case STATUS_DIZINESS:
        return "dizzy";
    case STATUS_SPURT:
        return "spurt";
    case STATUS_SUPER_HIDDEN:
        return "invisible-invincible";
    case STATUS_SUPER_ALL:
        return "dash";
    }
    return "unknown";
}

// Names come out in the order of the table, not the order of pick-up. A plain flag and its Timely
// twin are separate entries, so one power-up can appear twice, as "ShouHu" and "ShouHuTimely".
Json::Value activePowerUps(const CHeroMain::SPROPHEROMAIN& p)
{
    const struct {
        bool on;
        const char* name;
    } flags[] = {
        {p.isShouHu, "ShouHu"},
        {p.isQianNengYao, "QianNengYao"},
        {p.isShiWuZhuanHuanJi, "ShiWuZhuanHuanJi"},
        {p.isChiHuoZhengShu, "ChiHuoZhengShu"},
        {p.isBianShen, "BianShen"},
        {p.isXingDongLiYao, "XingDongLiYao"},
        {p.isKuaiDaoWanLi, "KuaiDaoWanLi"},
        {p.isQiaoKeLi, "QiaoKeLi"},
        {p.isWuDi, "WuDi"},
        {p.isShouHuTimely, "ShouHuTimely"},
        {p.isQianNengYaoTimely, "QianNengYaoTimely"},
        {p.isShiWuZhuanHuanJiTimely, "ShiWuZhuanHuanJiTimely"},
        {p.isChiHuoZhengShuTimely, "ChiHuoZhengShuTimely"},
        {p.isBianShenTimely, "BianShenTimely"},
        {p.isXingDongLiYaoTimely, "XingDongLiYaoTimely"},
        {p.isKuaiDaoWanLiTimely, "KuaiDaoWanLiTimely"},
        {p.isQiaoKeLiTimely, "QiaoKeLiTimely"},
    };
    Json::Value out(Json::arrayValue);
    for (const auto& f : flags)
        if (f.on) out.append(f.name);
    return out;
}

Json::Value propsHeld(const StructDef::SHERO& h)
{
    Json::Value out(Json::objectValue);
    out["shouhu"] = h.shouhu;
    out["chihuozhengshu"] = h.chihuozhengshu;
    out["xingdongliyao"] = h.xingdongliyao;
    out["kuaidaowanli"] = h.kuaidaowanli;
    out["wudidaoju"] = h.wudidaoju;
    out["wudidaojutwo"] = h.wudidaojutwo;
    return out;
}

// Any status but STATUS_DIE counts as alive, so a caught or dizzy companion is still counted. Null
// entries are skipped, and without a game layer the answer is 0.
int companionsAlive()
{
    CGameLayer* layer = CGameManager::getInstance()->getGameLayer();
    if (!layer) return 0;
    int alive = 0;
    for (const auto& companion : layer->getHeroAroundInScreen())
        if (companion && companion->getStatus() != STATUS_DIE) ++alive;
    return alive;
}

// The file name is joined straight on, so `dir` must end with a slash. Null means the file cannot
// be opened; a string is decoded text that did not parse as JSON; anything else is the parsed
// profile.
Json::Value decodedProfile(const std::string& dir)
{
    std::ifstream in(dir + "data.json");
    if (!in) return Json::Value();
    // The extra parentheses keep this from being read as a function declaration.
    std::string stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string text = ParseData(stored);
    std::string errors;
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors)) return Json::Value(text);
    return root;
}

// The file supplies only the key names; each value is then asked for by key. A file that cannot be
// opened gives an empty object, while one that is not a JSON object gives null.
Json::Value decodedSettings(const std::string& path)
{
    std::ifstream in(path);
    if (!in) return Json::Value(Json::objectValue);
    Json::Value stored;
    Json::CharReaderBuilder builder;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &stored, &errors) || !stored.isObject()) return Json::Value();
    Json::Value out(Json::objectValue);
    for (const std::string& key : stored.getMemberNames()) {
        std::string value = UtilTools::getStringForKey(key);
        // A few keys ("ifp", "isnc") are kept plain, not encoded: those read as they are stored.
        if (value.empty()) value = engine::SettingsStore::getInstance().getStringForKey(key);
        char* end = nullptr;
        long n = std::strtol(value.c_str(), &end, 10);
        // A value becomes a number only when strtol stops at its very end: "12" is written as 12,
        // but "12a" stays text. The empty check is needed because strtol also stops at the
        // terminator of an empty string, which would then be written as 0.
        if (!value.empty() && *end == 0)
            out[key] = static_cast<Json::Int64>(n);
        else
            out[key] = value;
    }
    return out;
}

// The level, its map and the level after it; a run that never reached its game scene reports the mode's.
void levelSummary(const SummarySources& from, Json::Value& s)
{
    CGameManager* gm = CGameManager::getInstance();
    const RunRecord& r = *from.record;
    const bool challenge = gm->getIsChanllengeLevel();
    const int nowLevel = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
    const int played = r.levelStarted ? r.level : nowLevel;
    // One of these two fields is null in each summary, which tells a reader whether a challenge or
    // a level was played. Say level 5 was completed and the stored level is now 6: "level" is 5
    // and "nextLevel" is 6.
    s["challenge"] = challenge ? Json::Value(gm->getNowChanllengeLevel()) : Json::Value();
    s["level"] = challenge ? Json::Value() : Json::Value(played);
    // A completed level moves the game on at once; the next one is its own field.
    s["nextLevel"] = !challenge && nowLevel != played ? Json::Value(nowLevel) : Json::Value();
    // The recorded map was noted when the game scene first appeared, so a stored level that has
    // since moved on cannot change it.
    if (r.levelStarted)
        s["map"] = r.map;
    else
        s["map"] = from.options->map.empty() ? CGameLayer::mapFileForMode() : from.options->map;
    s["difficulty"] = difficultyName(from.options->difficulty);
    // The language the run was shown in (--lang or the stored choice).
    s["language"] = Language::current();
    s["direction"] = gm->getDiection();
    s["specialLevel"] = gm->getIsSpecailLevel();
}

} // namespace

// The scene's first child stands for what is on screen; a scene with no children stands for
// itself. The loading scene is also found this way, so its layer must stay the first child.
engine::Node* mainNodeOf(engine::Scene* scene)
{
    if (!scene) return nullptr;
    const auto& children = scene->getChildren();
    return children.empty() ? static_cast<engine::Node*>(scene) : children.front();
}

// Called once after each played frame. Level, map and sweet target are taken only on the first
// frame that has a game scene, before completing the level can change them.
void RunRecord::watchFrame(const std::string& mapOverride)
{
    CGameManager* gm = CGameManager::getInstance();
    if (!levelStarted && gm->getMainGameScene()) {
        levelStarted = true;
        level = UtilTools::getIntegerForKey(SettingsKeys::kLevel);
        map = mapOverride.empty() ? CGameLayer::mapFileForMode() : mapOverride;
        sweetTarget = CBarrierSweet::currentSweetTarget();
    }
    CHeroMain* hero = gm->getHeroMain();
    bool eating = hero && hero->getStatus() == STATUS_EAT;
    // A food counts on the frame the fly leaves STATUS_EAT: eating, eating, flying adds one. A
    // bite still going on when the run stops is not counted.
    if (wasEating && !eating) ++foodsEaten;
    wasEating = eating;
    // A page can close and the next open within one frame: a new key is a new page.
    CGameLayer* layer = gm->getGameLayer();
    std::string page = layer && layer->isTutorialPageOpen() ? layer->getNewNPCName() : std::string();
    // Frames showing A, A, B, none, A record A, B, A: a page that stays open is noted once, and
    // one reopened after a gap is noted again.
    if (!page.empty() && page != openPage) tutorialPages.push_back(page);
    openPage = page;
}

// Null when there is no fly, as in a run that stayed in the hub.
Json::Value flySummary(const RunRecord& record)
{
    CHeroMain* hero = CGameManager::getInstance()->getHeroMain();
    if (!hero) return Json::Value();
    StructDef::SHERO property = hero->getProperty();
    Json::Value out(Json::objectValue);
    out["stamina"] = static_cast<double>(property.lefe);
    out["maxStamina"] = property.maxLefe;
    out["status"] = statusName(hero->getStatus());
    out["sweetMeter"] = hero->getSweetIntegral();
    out["sweetTarget"] = record.levelStarted ? record.sweetTarget : CBarrierSweet::currentSweetTarget();
    out["powerUps"] = activePowerUps(hero->getPropHeroMain());
    out["props"] = propsHeld(property);
    out["foodsEaten"] = record.foodsEaten;
    out["sweetsEaten"] = hero->getEatedSweetNums();
    out["sweetsInLevel"] = hero->getAllSweetNums();
    out["companionsAlive"] = companionsAlive();
    return out;
}

// Null unless the results panel exists, so a run stopped by its frame limit in mid-flight has no
// results.
Json::Value resultsSummary()
{
    CMainGameScene* game = CGameManager::getInstance()->getMainGameScene();
    if (!game || !game->getAccountsPanel()) return Json::Value();
    CHeroMain* hero = CGameManager::getInstance()->getHeroMain();
    Json::Value out(Json::objectValue);
    out["bonus"] = game->getAccountBonus();
    out["total"] = game->getAccountTotal();
    out["sweets"] = hero ? hero->getEatedSweetNums() : 0;
    out["coins"] = game->getAccountCoins();
    out["stars"] = game->getAccountStars();
    return out;
}

// Reads the live scene, fly and manager, so it must run before shutDownGame lets them go.
Json::Value runSummary(const SummarySources& from)
{
    CGameManager* gm = CGameManager::getInstance();
    const RunRecord& r = *from.record;
    CMainGameScene* game = gm->getMainGameScene();
    CGameLayer* layer = gm->getGameLayer();
    CHeroMain* hero = gm->getHeroMain();
    engine::Director* d = engine::Director::getInstance();
    // A scene already queued to come next counts as the one reached, even though it has not run
    // yet.
    engine::Node* reached = mainNodeOf(d->getNextScene() ? d->getNextScene() : d->getRunningScene());

    Json::Value s(Json::objectValue);
    s["frames"] = r.frames;
    s["scene"] = reached ? demangled(typeid(*reached)) : "";
    levelSummary(from, s);
    s["score"] = hero ? hero->getScore() : 0;
    s["distance"] = hero ? hero->getFlyDistance() : 0;
    s["runPercent"] = layer ? static_cast<double>(layer->getRunPercent()) * 100.0 : 0.0;
    s["endReason"] = r.endReason;
    // A run that stalls in the pause dialog shows here rather than as a mystery time limit.
    s["paused"] = d->isPaused();
    // Only a run that ended over has a reason: 0 is the frog's.
    s["overReason"] = game && r.endReason == "run over" ? Json::Value(game->getOverReason()) : Json::Value();
    s["loads"]["total"] = r.loadsTotal;
    s["loads"]["failed"] = r.loadsFailed;
    s["screenshots"] = r.screenshots;
    s["fly"] = flySummary(r);
    s["results"] = resultsSummary();
    // Set to an array first, so a run without tutorial pages writes an empty list and not null.
    s["tutorialPages"] = Json::Value(Json::arrayValue);
    for (const std::string& page : r.tutorialPages) s["tutorialPages"].append(page);
    if (from.pilot) {
        s["autopilot"]["foodsFinished"] = from.pilot->foodsFinished();
        s["autopilot"]["revives"] = from.pilot->revivesTaken();
        s["autopilot"]["staminaKnocks"] = from.pilot->staminaKnocks();
    }
    CPropertyItem item;
    CDataTools::getRoleData(&item, ROLES_HERO);
    s["coins"] = item.m_uProperty.pHero ? item.m_uProperty.pHero->coinmoney.getValue() : 0;
    s["profile"] = decodedProfile(from.dataDir);
    s["settings"] = decodedSettings(engine::SettingsStore::getInstance().filePath());
    // A folder the run made for itself has a random name and is normally deleted at the end, so
    // null is written, which also keeps repeated runs' summaries comparable.
    s["dataDir"] = from.ownDataDir ? Json::Value() : Json::Value(from.dataDir);
    return s;
}

} // namespace flyfeast
