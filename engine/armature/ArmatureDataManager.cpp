// The armature registry and its file loading.
#include "engine/armature/ArmatureDataManager.h"

#include "engine/armature/ArmatureReader.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {

// Turns description paths into shared armature data through two maps: one leads from a path to the
// name written in the file, the other from that name to the data. Registration loads the caller's
// sheet, parses the file, loads the other sheets it lists and only then fills both maps, so a
// failed read leaves them untouched. A path counts as registered only while both lookups succeed.
// The data is reference-counted, so dropping a map entry does not free data that is still held
// elsewhere.
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    // The slash is kept so the reader can simply prepend the folder: "anim/hero.json" gives
    // "anim/", and a path without a slash gives "".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    // The static initialiser runs once, so the purge hook is added a single time however often the
    // registry is asked for.
    static ArmatureDataManager* manager = [] {
        auto* m = new ArmatureDataManager();
        Director::getInstance()->addPurgeHook([m] { m->removeUnusedArmatureData(); });
        return m;
    }();
    return manager;
}

bool ArmatureDataManager::loadSheet(const std::string& plist, const std::string& image)
{
    if (image.empty()) return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist);
    return SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, image);
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& image, const std::string& plist,
                                              const std::string& description)
{
    // The sheet goes first so that its frames are already cached when registerDescription looks up
    // every frame name the armature shows.
    if (!isRegistered(description) && !plist.empty()) loadSheet(plist, image);
    return registerDescription(description, plist);
}

bool ArmatureDataManager::addArmatureFileInfo(const std::string& description)
{
    return registerDescription(description, std::string());
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& image, const std::string& plist,
                                                   const std::string& description, std::function<void(bool)> done)
{
    // The callback copies the strings and `done` because it may run after this call has returned
    // and the caller's references are gone.
    TextureCache::getInstance()->addImageAsync(image, [this, image, plist, description, done](Texture2D*) {
        // A missing image is reported by the sheet load that follows, as in the synchronous path.
        bool ok = addArmatureFileInfo(image, plist, description);
        if (done) done(ok);
    });
}

bool ArmatureDataManager::registerDescription(const std::string& description, const std::string& givenPlist)
{
    auto known = m_descriptions.find(description);
    if (known != m_descriptions.end()) {
        // A known path whose data is no longer in m_byName falls through to a full read.
        auto data = m_byName.find(known->second);
        if (data != m_byName.end()) {
            reloadMissingSheets(*data->second);
            return true;
        }
    }
    auto text = FileUtils::getInstance().getFileData(description);
    if (!text) {
        log("armature: cannot read \"%s\"", description.c_str());
        return false;
    }
    auto data = std::make_shared<ArmatureData>();
    std::string error;
    if (!ArmatureReader::parse(*text, folderOf(description), *data, error)) {
        log("armature: \"%s\" is broken: %s", description.c_str(), error.c_str());
        return false;
    }
    for (const auto& [plist, image] : data->sheets) {
        // The caller's sheet was loaded before this call. The match is on exact text after the
        // reader has resolved the path, so another spelling of the same file is loaded again.
        if (plist != givenPlist) loadSheet(plist, image);
    }
    for (const std::string& frame : data->frameNames()) {
        // A frame found nowhere is only reported; registration still succeeds.
        if (!SpriteFrameCache::getInstance()->spriteFrameByName(frame)) {
            log("armature: \"%s\" shows \"%s\", which no loaded sheet holds", description.c_str(), frame.c_str());
        }
    }
    // The data is keyed by the name inside the file, so two descriptions carrying the same name
    // share one entry, and the later one replaces it.
    m_descriptions[description] = data->name;
    m_byName[data->name] = data;
    return true;
}

void ArmatureDataManager::reloadMissingSheets(const ArmatureData& data) const
{
    // The frame cache may have been purged while the armature data stayed.
    for (const std::string& frame : data.frameNames()) {
        // The first absent frame triggers a pass over all listed sheets, and the return below then
        // ends the scan, so a call makes at most one pass.
        if (SpriteFrameCache::getInstance()->spriteFrameByName(frame)) continue;
        for (const auto& [plist, image] : data.sheets) {
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plist, image);
        }
        return;
    }
}

std::shared_ptr<const ArmatureData> ArmatureDataManager::getArmatureData(const std::string& name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : it->second;
}

bool ArmatureDataManager::isRegistered(const std::string& description) const
{
    auto it = m_descriptions.find(description);
    return it != m_descriptions.end() && m_byName.count(it->second) != 0;
}

void ArmatureDataManager::removeArmatureFileInfo(const std::string& description)
{
    auto it = m_descriptions.find(description);
    if (it == m_descriptions.end()) return;
    // The name is read through the iterator, so the data must go before the path entry.
    m_byName.erase(it->second);
    m_descriptions.erase(it);
}

void ArmatureDataManager::removeUnusedArmatureData()
{
    for (auto it = m_byName.begin(); it != m_byName.end();) {
        // A count of 1 means the map holds the last reference.
        if (it->second.use_count() == 1) {
            it = m_byName.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = m_descriptions.begin(); it != m_descriptions.end();) {
        // Paths whose data is gone are dropped as well, which keeps the two maps in step.
        if (m_byName.count(it->second) == 0) {
            it = m_descriptions.erase(it);
        } else {
            ++it;
        }
    }
}

void ArmatureDataManager::removeAll()
{
    m_byName.clear();
    m_descriptions.clear();
}

} // namespace engine
