// Registers animation files: loads their sheets and keeps their armature data by name.
#pragma once

#include "engine/armature/ArmatureData.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine {

/// The process-wide registry of armatures, filled from animation files.
class ArmatureDataManager {
public:
    /// The registry; its first use hooks it to the director's cache purge.
    static ArmatureDataManager* getInstance();

    /// Loads `image` and the sheet `plist` into the caches, then reads `description` and any
    /// sheets it lists that were not given. False (with a log line) when the description cannot
    /// be read; a sheet that cannot be read is logged and its frames draw nothing. Registering
    /// a description again is harmless and reloads nothing that is still cached.
    bool addArmatureFileInfo(const std::string& image, const std::string& plist, const std::string& description);
    /// Reads `description` and loads the sheets it lists.
    bool addArmatureFileInfo(const std::string& description);
    /// Decodes `image` on the loader thread, then (on the game thread) loads the sheet and
    /// reads the description; `done` runs on the game thread with the result.
    void addArmatureFileInfoAsync(const std::string& image, const std::string& plist, const std::string& description,
                                  std::function<void(bool)> done);

    /// The armature registered as `name`, or null.
    std::shared_ptr<const ArmatureData> getArmatureData(const std::string& name) const;
    /// Whether `description` has been registered.
    bool isRegistered(const std::string& description) const;
    /// Forgets one description's armature (live armatures keep their data).
    void removeArmatureFileInfo(const std::string& description);
    /// Forgets the armatures no live Armature uses; the director's purge calls it.
    void removeUnusedArmatureData();
    /// Forgets everything.
    void removeAll();

private:
    ArmatureDataManager() = default;
    bool loadSheet(const std::string& plist, const std::string& image);
    bool registerDescription(const std::string& description, const std::string& givenPlist);
    void reloadMissingSheets(const ArmatureData& data) const;

    std::map<std::string, std::shared_ptr<const ArmatureData>> m_byName;
    // description path -> armature name
    std::map<std::string, std::string> m_descriptions;
};

} // namespace engine
