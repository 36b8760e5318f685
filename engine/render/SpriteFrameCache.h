// Sheet frames by name, read from XML property-list sheets.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

class SpriteFrame;

/// The process-wide cache of named sheet frames.
class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    /// Reads a sheet; its texture is the one its metadata names, beside the sheet. False when
    /// the sheet or its texture cannot be read.
    bool addSpriteFramesWithFile(const std::string& plist);
    /// Reads a sheet whose texture is `textureFile`.
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    /// The frame named `name`, or null.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    /// Adds or replaces one frame.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// Drops the frames a sheet added (not those another sheet has replaced since).
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Drops frames nobody else holds.
    void removeUnusedSpriteFrames();
    /// Drops everything.
    void removeSpriteFrames();
    /// Frames cached.
    std::size_t getSpriteFrameCount() const;
    /// The cached frames `plist` added, by name in order.
    std::vector<std::string> getFrameNamesOfSheet(const std::string& plist) const;
};

} // namespace engine
