// Sheet frames by name, read from XML property-list sheets.
#pragma once

#include <string>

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
    /// Drops the frames a sheet added.
    void removeSpriteFramesFromFile(const std::string& plist);
    /// Drops frames nobody else holds.
    void removeUnusedSpriteFrames();
    /// Drops everything.
    void removeSpriteFrames();
};

} // namespace engine
