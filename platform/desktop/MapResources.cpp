// Loading what a map's objects need.
#include "platform/desktop/MapResources.h"

#include "Classes/Data/CDataTools.h"
#include "Classes/Run/CLevelLoadingScene.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"

#include <json/json.h>

#include <map>
#include <memory>
#include <set>

namespace flyfeast {

namespace {

// The object groups the game layer reads and the animations it builds for each; food groups
// name theirs in the group's "name" property. Keep in step with the game layer's map reading.
const struct {
    // The object group's name as the map spells it. A group the map lacks, or holds with no
    // objects, asks for nothing.
    const char* group;
    // Armature names, not file names; the files are found by looking these names up in
    // shippedAnimations().
    std::vector<const char*> animations;
} kGroups[] = {
    {"xw", {"xiangwei"}},
    {"qw", {"qingwa"}},
    {"pqy", {"penqi"}},
    {"pqz", {"penqi"}},
    {"fish", {"chishidaojishi"}},
    {"rou", {"chishidaojishi"}},
    {"dangao", {"chishidaojishi"}},
    {"shit", {"chishidaojishi"}},
    {"zzw", {"cemianwangdou00"}},
    {"ps", {"luoshui", "guankou", "luoshui2"}},
    {"swz", {"sawangzhu", "sawang"}},
    {"xlz", {"xunluozhu"}},
    {"bs", {"chihuozhengshu", "kuaidaowanlilai"}},
    {"ys", {"shouhumuou", "wudijiasu", "yinshen", "bianshenqiu"}},
};

// These groups need a second animation besides the one in kGroups, so a new food group has to be
// added in both places.
bool isFoodGroup(const std::string& group)
{
    return group == "fish" || group == "rou" || group == "dangao" || group == "shit";
}

// The three files addArmatureFileInfo takes, in its argument order. The description is also what
// armatureNameOf reads.
struct AnimationFiles {
    std::string image;
    std::string plist;
    std::string description;
};

// The armature an animation file describes, by its "name"; empty when unreadable.
std::string armatureNameOf(const std::string& description)
{
    auto text = engine::FileUtils::getInstance().getFileData(description);
    if (!text) return {};
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    // JsonCpp can throw as well as return false, for instance on input nested too deeply; both
    // count as unreadable here.
    try {
        // The object check has to come before the lookup, because asking an array or a number for
        // a member throws.
        if (!reader->parse(text->data(), text->data() + text->size(), &root, &errors) || !root.isObject()) return {};
        const Json::Value& name = root["name"];
        return name.isString() ? name.asString() : std::string();
    } catch (const Json::Exception&) {
        return {};
    }
}

// Every animation the shipped level lists load, by armature name (the first list naming one wins).
std::map<std::string, AnimationFiles> shippedAnimations()
{
    std::vector<std::string> lists;
    // Three difficulties with ten levels each give 30 lists, and the nine challenges below bring
    // it to 39. Their order matters, as the first list to name an armature decides its files.
    for (int difficulty = 0; difficulty < 3; ++difficulty)
        for (int level = 0; level <= 9; ++level)
            lists.push_back(CLevelLoadingScene::animationListFor(false, 0, difficulty, level));
    for (int challenge = 1; challenge <= 9; ++challenge)
        lists.push_back(CLevelLoadingScene::animationListFor(true, challenge, 0, 0));
    std::map<std::string, AnimationFiles> out;
    std::set<std::string> seen;
    for (const std::string& list : lists) {
        // Not every combination needs a list, so an absent one is skipped without an error.
        if (!engine::FileUtils::getInstance().isFileExist(list)) continue;
        std::map<std::string, std::string> entries;
        int count = CDataTools::GetDiyMap(entries, list);
        // Rows are keyed "row_column" and start at 2: with a count of 3 the loop reads rows 2, 3
        // and 4, the first from "2_1", "2_2" and "2_3".
        for (int i = 2; i <= count + 1; ++i) {
            const std::string prefix = std::to_string(i) + "_";
            AnimationFiles files{entries[prefix + "1"], entries[prefix + "2"], entries[prefix + "3"]};
            // Lists may repeat an animation, so each description is opened and parsed once. A
            // missing cell comes out of the map as an empty string, and a row without a
            // description is dropped.
            if (files.description.empty() || !seen.insert(files.description).second) continue;
            std::string name = armatureNameOf(files.description);
            // emplace leaves an existing entry alone, which keeps the first files found for a
            // name.
            if (!name.empty()) out.emplace(name, files);
        }
    }
    return out;
}

} // namespace

// The result can repeat an animation: a map with objects in both "pqy" and "pqz" lists "penqi"
// twice, once for each group.
std::vector<NeededAnimation> animationsMapNeeds(const engine::TMXTiledMap& map)
{
    std::vector<NeededAnimation> out;
    for (const auto& g : kGroups) {
        engine::TMXObjectGroup* group = map.objectGroupNamed(g.group);
        if (!group || group->getObjects().empty()) continue;
        if (isFoodGroup(g.group)) {
            auto it = group->getProperties().find("name");
            // The food's own animation is added besides the shared one from the table; without a
            // usable property only the shared one is asked for.
            if (it != group->getProperties().end() && !it->second.empty()) out.push_back({g.group, it->second});
        }
        for (const char* animation : g.animations) out.push_back({g.group, animation});
    }
    return out;
}

// Leaves `error` untouched on success. A failure doesn't stop the loop, so the animations that
// could be loaded stay loaded and the message names all the missing ones together.
bool loadAnimationsForMap(const engine::TMXTiledMap& map, std::string& error)
{
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    std::vector<NeededAnimation> wanted;
    for (const NeededAnimation& need : animationsMapNeeds(map))
        if (!armatures->getArmatureData(need.animation)) wanted.push_back(need);
    // Leaving here spares the costly step below, which reads the level lists and parses their
    // description files.
    if (wanted.empty()) return true;

    const std::map<std::string, AnimationFiles> shipped = shippedAnimations();
    std::string missing;
    std::set<std::string> reported;
    for (const NeededAnimation& need : wanted) {
        // Asked again because an earlier turn of this loop may have loaded it for another group.
        if (armatures->getArmatureData(need.animation)) continue;
        auto it = shipped.find(need.animation);
        // The order matters: the iterator is used only once found, and the last test confirms that
        // the armature is now registered under the name the map needs.
        bool loaded = it != shipped.end() &&
                      armatures->addArmatureFileInfo(it->second.image, it->second.plist, it->second.description) &&
                      armatures->getArmatureData(need.animation);
        // A missing animation is named once, with the first group that wanted it: "penqi" missing
        // for both "pqy" and "pqz" is reported with pqy alone.
        if (loaded || !reported.insert(need.animation).second) continue;
        if (!missing.empty()) missing += ", ";
        missing += "\"" + need.animation + "\" (" + need.group + ")";
    }
    if (missing.empty()) return true;
    error = "the map's objects need animations no level provides: " + missing;
    return false;
}

} // namespace flyfeast
