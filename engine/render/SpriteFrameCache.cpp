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

struct FrameState {
    std::map<std::string, SpriteFrame*> frames;
    std::map<std::string, std::vector<std::string>> bySheet;
};

FrameState& frameState()
{
    static FrameState s;
    return s;
}

std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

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
        texturePath = (dot == std::string::npos ? plist : plist.substr(0, dot)) + ".png";
    }
    Texture2D* texture = TextureCache::getInstance()->addImage(texturePath);
    if (!texture) {
        log("sheets: \"%s\" needs \"%s\", which cannot be loaded", plist.c_str(), texturePath.c_str());
        return false;
    }
    float tw = static_cast<float>(texture->getPixelsWide()), th = static_cast<float>(texture->getPixelsHigh());
    for (const ParsedFrame& f : parsed) {
        float w = f.rotated ? f.rect.size.height : f.rect.size.width;
        float h = f.rotated ? f.rect.size.width : f.rect.size.height;
        if (f.rect.origin.x + w > tw || f.rect.origin.y + h > th) {
            log("sheets: \"%s\": frame \"%s\" lies outside its %gx%g texture", plist.c_str(), f.name.c_str(), tw,
                th);
            return false;
        }
    }
    auto& names = frameState().bySheet[plist];
    for (const ParsedFrame& f : parsed) {
        SpriteFrame* frame = SpriteFrame::create(texture, f.rect, f.rotated, f.offset, f.originalSize);
        SpriteFrameCache::getInstance()->addSpriteFrame(frame, f.name);
        names.push_back(f.name);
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
    return it == frames.end() ? nullptr : it->second;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name)
{
    if (!frame) return;
    frame->retain();
    auto& frames = frameState().frames;
    auto it = frames.find(name);
    if (it != frames.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames[name] = frame;
    }
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist)
{
    auto& s = frameState();
    auto sheet = s.bySheet.find(plist);
    if (sheet == s.bySheet.end()) return;
    for (const std::string& name : sheet->second) {
        auto it = s.frames.find(name);
        if (it == s.frames.end()) continue;
        it->second->release();
        s.frames.erase(it);
    }
    s.bySheet.erase(sheet);
}

void SpriteFrameCache::removeUnusedSpriteFrames()
{
    auto& frames = frameState().frames;
    for (auto it = frames.begin(); it != frames.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = frames.erase(it);
        } else {
            ++it;
        }
    }
}

void SpriteFrameCache::removeSpriteFrames()
{
    auto& s = frameState();
    for (auto& [name, frame] : s.frames) frame->release();
    s.frames.clear();
    s.bySheet.clear();
}

} // namespace engine
