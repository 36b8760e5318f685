// The sheet frame cache.
#include "engine/render/SpriteFrameCache.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/PlistSheet.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/TextureCache.h"

#include <map>
#include <vector>

namespace engine {

namespace {

// Each frame remembers the sheet it came from, so no record of a sheet outlives its frames however
// often a purge drops them and a level loads the sheet again.
struct CachedFrame {
    // Holds one reference, taken in store and given back when the entry is replaced or removed.
    SpriteFrame* frame;
    std::string sheet;  // empty for frames added one by one
};

struct FrameState {
    std::map<std::string, CachedFrame> frames;
};

FrameState& frameState();

// The latest frame stored under a name wins, and the entry's sheet changes with it. The new frame
// is retained before the old one is released, so storing the same frame again is harmless.
void store(const std::string& name, SpriteFrame* frame, const std::string& sheet)
{
    frame->retain();
    auto& frames = frameState().frames;
    auto it = frames.find(name);
    if (it != frames.end()) {
        it->second.frame->release();
        it->second = CachedFrame{frame, sheet};
    } else {
        frames.emplace(name, CachedFrame{frame, sheet});
    }
}

FrameState& frameState()
{
    // Built on first use, so it is ready however early another static object calls the cache.
    static FrameState s;
    return s;
}

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    // Keeps the slash so a file name can be appended: "ui/icons.plist" gives "ui/", and a bare
    // name gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Every check runs before the first store, so a sheet that fails to load leaves the cached frames
// as they were. A texture file given by the caller wins over the name in the sheet's metadata.
bool loadSheet(const std::string& plist, const std::string* textureFile)
{
    auto data = FileUtils::getInstance().getFileData(plist);
    if (!data) {
        log("sheets: cannot read \"%s\"", plist.c_str());
        return false;
    }
    std::vector<ParsedFrame> parsed;
    std::string textureName, error;
    if (!parsePlistSheet(*data, parsed, textureName, error)) {
        log("sheets: \"%s\" is broken: %s", plist.c_str(), error.c_str());
        return false;
    }
    std::string texturePath;
    if (textureFile) {
        texturePath = *textureFile;
    } else if (!textureName.empty()) {
        texturePath = folderOf(plist) + textureName;
    } else {
        // No metadata: the packers' convention is the sheet's name with .png.
        std::size_t dot = plist.rfind('.');
        // "ui/icons.plist" becomes "ui/icons.png".
        texturePath = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("sheets: \"%s\" needs \"%s\", which cannot be loaded", plist.c_str(), texturePath.c_str());
        return false;
    }
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    for (const ParsedFrame& f : parsed) {
        // A rotated frame's rect holds the upright size, so the sides swap to give the area it
        // covers in the texture. A rotated 60x40 frame at (10, 20) needs a texture at least 50
        // wide and 80 high.
        float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x + w > tw || f.rect.origin.y + h > th) {
            log("sheets: \"%s\": frame \"%s\" lies outside its %gx%g texture", plist.c_str(), f.name.c_str(), tw,
                th);
            return false;
        }
    }
    // A second pass, because storing during the check could leave half a sheet cached. The path is
    // recorded as given, so removal has to use the same spelling.
    for (const ParsedFrame& f : parsed) {
        if (SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize))
            store(f.name, frame, plist);
    }
    return true;
}

} // namespace

SpriteFrameCache* SpriteFrameCache::getInstance()
{
    static SpriteFrameCache cache;
    return &cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) { return loadSheet(plist, nullptr); }

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile)
{
    return loadSheet(plist, &textureFile);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const
{
    auto& frames = frameState().frames;
    auto it = frames.find(name);
    // The cache keeps its reference, so a caller that needs the frame beyond its removal must
    // retain it.
    return it == frames.end() ? nullptr : it->second.frame;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (frame) store(name, frame, std::string());
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    // A frame another sheet has replaced since belongs to that sheet now and stays.
    auto& frames = frameState().frames;
    for (auto it = frames.begin(); it != frames.end();) {
        if (it->second.sheet == plist) {
            it->second.frame->release();
            // The release comes first because the entry holds the only pointer to reach the frame
            // by, and erase returns the next valid iterator.
            it = frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    auto& frames = frameState().frames;
    for (auto it = frames.begin(); it != frames.end();) {
        // A count of 1 means that only this entry holds the frame. One frame stored under two
        // names has at least 2, so both entries stay.
        if (it->second.frame->getReferenceCount() == 1) {
            it->second.frame->release();
            it = frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    auto& s = frameState();
    // The map holds raw pointers, so clearing it alone would leak the references. Frames that
    // sprites still show live on through the sprites' own references.
    for (auto& [name, cached] : s.frames) cached.frame->release();
    s.frames.clear();
}

std::size_t SpriteFrameCache::getSpriteFrameCount() const { return frameState().frames.size(); }

std::vector<std::string> SpriteFrameCache::getFrameNamesOfSheet(const std::string& plist) const
{
    std::vector<std::string> names;
    // Entries are keyed by frame name, so finding a sheet's frames means scanning the whole map.
    // Names since taken over by another sheet are not listed.
    for (const auto& [name, cached] : frameState().frames) {
        if (cached.sheet == plist) names.push_back(name);
    }
    return names;  // sorted: the map is
}

} // namespace engine
