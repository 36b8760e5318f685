// Building a map node from a read map: textures, layer nodes and object groups.
#include "engine/tilemap/TMXTiledMap.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXReader.h"

namespace engine {

// Builds a map node from parsed map data. Both factories read into a TMXMapInfo before allocating
// the node, so a read failure leaves nothing to free, and initWithInfo then turns the data into
// layer children and object groups. The name lookups search the two lists it fills.
TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile)
{
    TMXMapInfo info;
    std::string error;
    if (!TMXReader::parseFile(tmxFile, info, error)) {
        log("tilemap: \"%s\": %s", tmxFile.c_str(), error.c_str());
        return nullptr;
    }
    auto* map = new TMXTiledMap();
    if (!map->initWithInfo(std::move(info), tmxFile)) {
        // Plain delete works here because the node joins the autorelease pool only after it has
        // initialised.
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& xml, const std::string& folder)
{
    TMXMapInfo info;
    std::string error;
    TMXReader::FileLoader load = [](const std::string& p) { return FileUtils::getInstance().getFileData(p); };
    if (!TMXReader::parse(xml, folder, load, info, error)) {
        log("tilemap: map text: %s", error.c_str());
        return nullptr;
    }
    auto* map = new TMXTiledMap();
    if (!map->initWithInfo(std::move(info), "map text")) {
        delete map;
        return nullptr;
    }
    map->autorelease();
    return map;
}

TMXTiledMap::~TMXTiledMap()
{
    // Groups are not child nodes, so this drops the reference that initWithInfo got from new. The
    // layers went in through addChild and this class took no extra reference to them.
    for (TMXObjectGroup* g : m_groups) g->release();
}

bool TMXTiledMap::initWithInfo(TMXMapInfo info, const std::string& source)
{
    m_info = std::move(info);
    std::vector<Texture2D*> textures;
    for (const TMXTilesetInfo& ts : m_info.tilesets) {
        Texture2D* t = ts.imageSource.empty() ? nullptr : TextureCache::getInstance()->addImage(ts.imageSource);
        if (!t && !ts.imageSource.empty()) {
            log("tilemap: \"%s\": tileset \"%s\" has no image \"%s\"; its tiles are not drawn", source.c_str(),
                ts.name.c_str(), ts.imageSource.c_str());
        }
        // A null is pushed as well, so textures[i] still belongs to tilesets[i] when an image is
        // missing.
        textures.push_back(t);
    }
    setAnchorPoint(Vec2(0, 0));
    // Tiles times points per tile: 20 tiles of 32 points make a width of 640.
    setContentSize(Size(static_cast<float>(m_info.width) * m_info.tileSize.width, m_info.heightInPoints()));
    int z = 0;
    for (const TMXLayerInfo& l : m_info.layers) {
        TMXLayer* layer = TMXLayer::create(l, m_info, textures);
        // Groups are built only after the layers, so a failure here leaves m_groups empty for the
        // destructor.
        if (!layer) return false;
        addChild(layer, z++);
        m_layers.push_back(layer);
    }
    for (TMXObjectGroupInfo& g : m_info.objectGroups) m_groups.push_back(new TMXObjectGroup(std::move(g)));
    // The layer nodes and groups hold their own copies now.
    m_info.layers.clear();
    // Tilesets, properties and sizes stay in m_info because the getters still read them.
    m_info.objectGroups.clear();
    return true;
}

std::string TMXTiledMap::propertyNamed(const std::string& name) const
{
    // A property stored as "" reads the same as an absent one.
    auto it = m_info.properties.find(name);
    return it == m_info.properties.end() ? std::string() : it->second;
}

TMXLayer* TMXTiledMap::layerNamed(const std::string& name) const
{
    // With duplicate names, the first layer in file order wins.
    for (TMXLayer* l : m_layers) {
        if (l->getLayerName() == name) return l;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::objectGroupNamed(const std::string& name) const
{
    for (TMXObjectGroup* g : m_groups) {
        if (g->getGroupName() == name) return g;
    }
    return nullptr;
}

} // namespace engine
