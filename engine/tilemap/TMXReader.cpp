// The TMX reader: every size is checked before anything is allocated, so a hostile map stays cheap.
#include "engine/tilemap/TMXReader.h"

#include "engine/platform/FileUtils.h"

#include <tinyxml2.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using tinyxml2::XMLElement;

// 2048 × 2048 tiles: far beyond any level, small enough to allocate.
constexpr long long kMaxTilesPerLayer = 1 << 22;
// Upper bound for tile width and height, and for a tileset's spacing and margin.
constexpr int kMaxTileSide = 4096;
// Tiled never nests groups this deep; a crafted file must not exhaust the stack.
constexpr int kMaxGroupDepth = 32;

// Carries the reason from any depth of the reading code up to TMXReader::parse, which catches it
// and returns it as the error text.
struct Failure {
    std::string reason;
};

[[noreturn]] void fail(const std::string& reason) { throw Failure{reason}; }

// The trailing slash stays on, as resolve only joins strings: "maps/a.tmx" gives "maps/", and a
// bare file name gives an empty folder.
std::string folderOf(const std::string& path)
{
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name starting with a slash is taken as it is. Otherwise the folder is put in front, so it must
// be empty or end in a slash; ".." parts are left in the path.
std::string resolve(const std::string& folder, const std::string& name)
{
    return !name.empty() && name[0] == '/' ? name : folder + name;
}

// A missing attribute reads as "", so the result can go straight into a std::string. Callers that
// must tell missing from empty ask the element itself.
const char* attr(const XMLElement* e, const char* name)
{
    const char* v = e->Attribute(name);
    return v ? v : "";
}

// Accepts the text only if all of it is one finite number, with blanks or tabs allowed after it.
// "12px" and "" are refused, as is a value that strtod reports as out of range.
bool parseDouble(const char* text, double& out)
{
    if (!text || !*text) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    out = std::strtod(text, &end);
    while (end && (*end == ' ' || *end == '\t')) ++end;
    return end && *end == '\0' && errno == 0 && std::isfinite(out);
}

// Positions and sizes stay far inside float range; ids use the whole 32 bits.
double number(const XMLElement* e, const char* name, double fallback, const std::string& where, double limit = 1e9)
{
    const char* v = e->Attribute(name);
    // Only a missing attribute gets the fallback, and it is not held to the limit; an attribute
    // that is present but malformed fails the map.
    if (!v) return fallback;
    double d;
    if (!parseDouble(v, d) || std::fabs(d) > limit) fail(where + ": bad " + name + " \"" + v + "\"");
    return d;
}

// The fallback goes through the range check too. Callers make an attribute required by passing one
// outside the range: -1 with a low of 1 fails when the attribute is missing.
int whole(const XMLElement* e, const char* name, int fallback, int low, int high, const std::string& where)
{
    double d = number(e, name, fallback, where);
    if (d != std::floor(d) || d < low || d > high) {
        fail(where + ": " + name + " must be a whole number in " + std::to_string(low) + "–" + std::to_string(high));
    }
    return static_cast<int>(d);
}

// Numbers the game reads as text: whole values without a fraction, others to a thousandth.
std::string format(double v)
{
    char buf[64];
    // The bound keeps the value well inside long long before the cast. Minus zero also takes this
    // path and prints as "0".
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    // 12.5 prints as "12.500" and is cut to "12.5". A tiny negative such as -0.0004 prints as
    // "-0.000", is cut to "-0" and comes out as "0".
    std::snprintf(buf, sizeof buf, "%.3f", v);
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s == "-0" ? "0" : s;
}

// Adds to whatever the map already holds. A property without a name is skipped, and a repeated
// name keeps its last value.
void readProperties(const XMLElement* owner, ValueMap& out)
{
    const XMLElement* props = owner->FirstChildElement("properties");
    if (!props) return;
    for (const XMLElement* p = props->FirstChildElement("property"); p; p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        if (!name) continue;
        // Multi-line strings are written as the element's text instead of a value attribute.
        const char* value = p->Attribute("value");
        if (!value) value = p->GetText();
        out[name] = value ? value : "";
    }
}

// ---- layer data ---------------------------------------------------------------------------

int base64Value(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Collects six bits per character and emits a byte whenever eight are there. For "QQ==" the two
// letters give 010000 010000: the first eight bits are 0x41, and the four left over are zero, as
// they must be. Blanks and line breaks are skipped, and data after a '=' is an error.
std::string decodeBase64(const char* text, const std::string& where)
{
    std::string out;
    unsigned buffer = 0;
    int bits = 0, padding = 0;
    for (const char* p = text; *p; ++p) {
        auto c = static_cast<unsigned char>(*p);
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') {
            ++padding;
            continue;
        }
        int v = base64Value(c);
        if (v < 0 || padding > 0) fail(where + ": bad base64 data");
        // Used bits are never cleared. They shift out at the top of the unsigned value, and only
        // the low bits counted by the variable bits are still to be read.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Leftover bits must be padding zeros, and '=' only completes a group.
    if (padding > 2 || bits >= 6 || (buffer & ((1u << bits) - 1)) != 0) fail(where + ": bad base64 data");
    return out;
}

// Inflates zlib or gzip (15 + 32 detects either), refusing to grow past `expected` bytes.
std::string inflate(const std::string& in, std::size_t expected, const std::string& where)
{
    z_stream z{};
    if (inflateInit2(&z, 15 + 32) != Z_OK) fail(where + ": cannot start decompression");
    // The spare byte tells data that is too long from data that fits: output that runs over fills
    // it and stops there, so memory use is bounded by the layer size and not by the stream.
    std::string out(expected + 1, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    // Input and output are both complete, so a single call must reach the end of the stream; any
    // other result is an error.
    int rc = ::inflate(&z, Z_FINISH);
    std::size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    // The stream is already closed by inflateEnd here, so throwing leaks nothing.
    if (rc != Z_STREAM_END) {
        if (produced > expected) fail(where + ": layer data is longer than the layer");
        fail(where + ": compressed layer data is corrupt or truncated");
    }
    out.resize(produced);
    return out;
}

// Fills layer.gids from one of three forms: <tile> elements, CSV text, or base64 with optional
// zlib or gzip. The layer's width and height must be set and checked first, because their product
// limits what each form may deliver. Flip flags stay in the ids.
void readData(const XMLElement* data, TMXLayerInfo& layer, const std::string& where)
{
    auto count = static_cast<std::size_t>(layer.width) * static_cast<std::size_t>(layer.height);
    std::string encoding = attr(data, "encoding");
    std::string compression = attr(data, "compression");
    if (data->FirstChildElement("chunk")) fail(where + ": infinite maps are not supported");
    if (encoding.empty()) {
        if (!compression.empty()) fail(where + ": compression without an encoding");
        for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            // Checking before the push stops an overlong list at the layer's size instead of after
            // reading it all.
            if (layer.gids.size() == count) fail(where + ": more tiles than the layer holds");
            double gid = number(t, "gid", 0, where, 4294967295.0);
            if (gid < 0 || gid > 4294967295.0 || gid != std::floor(gid)) fail(where + ": bad tile id");
            layer.gids.push_back(static_cast<std::uint32_t>(gid));
        }
    } else if (encoding == "csv") {
        if (!compression.empty()) fail(where + ": compressed CSV is not a Tiled format");
        const char* p = data->GetText() ? data->GetText() : "";
        while (*p) {
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
            if (!*p) break;
            if (*p < '0' || *p > '9') fail(where + ": bad CSV tile id");
            unsigned long long v = 0;
            while (*p >= '0' && *p <= '9') {
                v = v * 10 + static_cast<unsigned>(*p - '0');
                // Tested after each digit, so v stays far below the point where the next
                // multiplication could overflow.
                if (v > 0xFFFFFFFFull) fail(where + ": CSV tile id out of range");
                ++p;
            }
            if (layer.gids.size() == count) fail(where + ": more tiles than the layer holds");
            layer.gids.push_back(static_cast<std::uint32_t>(v));
            while (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t') ++p;
            // A comma at the very end is accepted, since the loop then finds no more text. Two in
            // a row fail at the digit check of the next round.
            if (*p == ',') {
                ++p;
            } else if (*p) {
                fail(where + ": bad CSV separator");
            }
        }
    } else if (encoding == "base64") {
        std::string bytes = decodeBase64(data->GetText() ? data->GetText() : "", where);
        if (compression == "zlib" || compression == "gzip") {
            bytes = inflate(bytes, count * 4, where);
        } else if (!compression.empty()) {
            fail(where + ": unsupported compression \"" + compression + "\"");
        }
        // The loop below reads four bytes for every tile without further checks, so the length
        // must match exactly.
        if (bytes.size() != count * 4) {
            fail(where + ": layer data holds " + std::to_string(bytes.size() / 4) + " tiles, the layer " +
                 std::to_string(count));
        }
        for (std::size_t i = 0; i < count; ++i) {
            // Little-endian whatever the machine.
            auto b = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
            // The bytes 05 00 00 80 give 0x80000005: tile 5 with the horizontal flip flag.
            layer.gids.push_back(static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                                 static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24);
        }
    } else {
        fail(where + ": unsupported encoding \"" + encoding + "\"");
    }
    // Catches XML and CSV data with too few tiles; too many were refused while reading.
    if (layer.gids.size() != count) {
        fail(where + ": layer data holds " + std::to_string(layer.gids.size()) + " tiles, the layer " +
             std::to_string(count));
    }
}

// ---- the map ------------------------------------------------------------------------------

class Reader {
public:
    // Keeps references to the folder, the loader and the target map, so all three must outlive the
    // reader. readMap is the entry: it fills the map in place, and any failure leaves it half
    // filled for parse to clear.
    Reader(const std::string& folder, const TMXReader::FileLoader& load, TMXMapInfo& out)
        : m_folder(folder), m_load(load), m_map(out)
    {
    }

    // Map and tile sizes come first because later steps depend on them: layers take the map size
    // as their default, and object groups need the map height to turn y over.
    void readMap(const XMLElement* map)
    {
        std::string orientation = attr(map, "orientation");
        if (orientation != "orthogonal") fail("only orthogonal maps are supported, not \"" + orientation + "\"");
        if (whole(map, "infinite", 0, 0, 1, "map") == 1) fail("infinite maps are not supported");
        m_map.width = whole(map, "width", -1, 1, 1 << 20, "map");
        m_map.height = whole(map, "height", -1, 1, 1 << 20, "map");
        m_map.tileSize.width = static_cast<float>(whole(map, "tilewidth", -1, 1, kMaxTileSide, "map"));
        m_map.tileSize.height = static_cast<float>(whole(map, "tileheight", -1, 1, kMaxTileSide, "map"));
        readProperties(map, m_map.properties);
        for (const XMLElement* t = map->FirstChildElement("tileset"); t; t = t->NextSiblingElement("tileset")) {
            readTileset(t);
        }
        // Both TMXMapInfo::tilesetForGid and TMXLayer::draw find an owner by comparing
        // neighbouring first ids, which needs this ascending order.
        std::stable_sort(m_map.tilesets.begin(), m_map.tilesets.end(),
                         [](const TMXTilesetInfo& a, const TMXTilesetInfo& b) { return a.firstGid < b.firstGid; });
        // After sorting, equal ids are neighbours, so one pass finds them. With a shared first id,
        // no single tileset would own the tiles.
        for (std::size_t i = 1; i < m_map.tilesets.size(); ++i) {
            if (m_map.tilesets[i].firstGid == m_map.tilesets[i - 1].firstGid) fail("two tilesets share a firstgid");
        }
        // The top level starts with no offset, visible, fully opaque and at depth 0.
        readChildren(map, Vec2(), true, 1, 0);
    }

private:
    // Reads a tileset written in the map or in a file of its own. In the second case the map's
    // element supplies only firstgid and the path; everything else comes from the other file's
    // <tileset>.
    void readTileset(const XMLElement* t)
    {
        TMXTilesetInfo ts;
        double firstGid = number(t, "firstgid", -1, "tileset");
        // The upper bound is the largest id that leaves the four flag bits free.
        if (firstGid < 1 || firstGid > 0x0FFFFFFF || firstGid != std::floor(firstGid)) {
            fail("tileset without a valid firstgid");
        }
        ts.firstGid = static_cast<std::uint32_t>(firstGid);
        std::string folder = m_folder;
        // Declared outside the branch because t points into this document for the rest of the
        // method.
        tinyxml2::XMLDocument external;
        if (const char* source = t->Attribute("source")) {
            std::string path = resolve(m_folder, source);
            auto text = m_load ? m_load(path) : std::nullopt;
            if (!text) fail("cannot read the tileset \"" + path + "\"");
            if (external.Parse(text->data(), text->size()) != tinyxml2::XML_SUCCESS) {
                fail("the tileset \"" + path + "\" is not XML: " + external.ErrorStr());
            }
            t = external.FirstChildElement("tileset");
            if (!t) fail("the tileset \"" + path + "\" has no <tileset>");
            // Image paths in an external tileset are relative to that file and not to the map.
            folder = folderOf(path);
        }
        std::string where = std::string("tileset \"") + attr(t, "name") + "\"";
        ts.name = attr(t, "name");
        ts.tileSize.width = static_cast<float>(whole(t, "tilewidth", -1, 1, kMaxTileSide, where));
        ts.tileSize.height = static_cast<float>(whole(t, "tileheight", -1, 1, kMaxTileSide, where));
        ts.spacing = whole(t, "spacing", 0, 0, kMaxTileSide, where);
        ts.margin = whole(t, "margin", 0, 0, kMaxTileSide, where);
        ts.tileCount = whole(t, "tilecount", 0, 0, 0x0FFFFFFF, where);
        ts.columns = whole(t, "columns", 0, 0, 1 << 20, where);
        if (const XMLElement* off = t->FirstChildElement("tileoffset")) {
            ts.tileOffset = Vec2(static_cast<float>(number(off, "x", 0, where)), static_cast<float>(number(off, "y", 0, where)));
        }
        if (const XMLElement* image = t->FirstChildElement("image")) {
            const char* source = image->Attribute("source");
            if (!source || !*source) fail(where + ": image without a source");
            ts.imageSource = resolve(folder, source);
            ts.imageSize.width = static_cast<float>(whole(image, "width", 0, 0, 1 << 16, where));
            ts.imageSize.height = static_cast<float>(whole(image, "height", 0, 0, 1 << 16, where));
        }
        // Older Tiled leaves out columns; the image width gives them.
        if (ts.columns == 0 && ts.imageSize.width > 0) {
            // Margins are taken off both sides, and one spacing is added for the last tile, which
            // has none after it. A 256-pixel image of plain 32-pixel tiles gives 8; a part of a
            // tile is dropped by the cast.
            float across = (ts.imageSize.width - 2 * ts.margin + ts.spacing) / (ts.tileSize.width + ts.spacing);
            ts.columns = std::max(0, static_cast<int>(across));
        }
        m_map.tilesets.push_back(ts);
    }

    // Layers and groups in file order; a <group> passes its offset, visibility and opacity down.
    void readChildren(const XMLElement* parent, Vec2 offset, bool visible, float opacity, int depth)
    {
        // The map itself is depth 0, so 32 groups inside each other still pass and the next one
        // fails.
        if (depth > kMaxGroupDepth) fail("layer groups are nested too deeply");
        for (const XMLElement* e = parent->FirstChildElement(); e; e = e->NextSiblingElement()) {
            const char* kind = e->Name();
            if (std::strcmp(kind, "layer") == 0) {
                readLayer(e, offset, visible, opacity);
            } else if (std::strcmp(kind, "objectgroup") == 0) {
                readObjectGroup(e, offset);
            } else if (std::strcmp(kind, "group") == 0) {
                std::string where = std::string("group \"") + attr(e, "name") + "\"";
                Vec2 own(static_cast<float>(number(e, "offsetx", 0, where)),
                         -static_cast<float>(number(e, "offsety", 0, where)));
                // Offsets add up, opacities multiply, and one hidden group hides every layer below
                // it. A group at 0.5 inside another at 0.5 hands down 0.25.
                readChildren(e, offset + own, visible && whole(e, "visible", 1, 0, 1, where) == 1,
                             opacity * static_cast<float>(number(e, "opacity", 1, where)), depth + 1);
            }
        }
    }

    // Combines the layer's own settings with those handed down by its groups, then reads its
    // tiles. The layer joins the map only once its data is complete.
    void readLayer(const XMLElement* e, Vec2 offset, bool visible, float opacity)
    {
        TMXLayerInfo layer;
        layer.name = attr(e, "name");
        std::string where = "layer \"" + layer.name + "\"";
        layer.width = whole(e, "width", m_map.width, 1, 1 << 20, where);
        layer.height = whole(e, "height", m_map.height, 1, 1 << 20, where);
        // Each side may be up to 2^20, so the product can reach 2^40 and needs long long. The test
        // comes before readData, whose buffers grow with this product.
        if (static_cast<long long>(layer.width) * layer.height > kMaxTilesPerLayer) fail(where + " is too large");
        layer.visible = visible && whole(e, "visible", 1, 0, 1, where) == 1;
        double own = number(e, "opacity", 1, where);
        if (own < 0 || own > 1) fail(where + ": opacity must lie in 0–1");
        layer.opacity = opacity * static_cast<float>(own);
        // Tiled's offsets run down; ours run up.
        layer.offset = offset + Vec2(static_cast<float>(number(e, "offsetx", 0, where)),
                                     -static_cast<float>(number(e, "offsety", 0, where)));
        readProperties(e, layer.properties);
        const XMLElement* data = e->FirstChildElement("data");
        if (!data) fail(where + " has no data");
        readData(data, layer, where);
        m_map.layers.push_back(std::move(layer));
    }

    // Turns each object into a dictionary of strings with y running up, measured from the bottom
    // of the map. The offset is a copy, so adding the group's own shift does not reach its
    // siblings.
    void readObjectGroup(const XMLElement* e, Vec2 offset)
    {
        TMXObjectGroupInfo group;
        group.name = attr(e, "name");
        std::string where = "object group \"" + group.name + "\"";
        readProperties(e, group.properties);
        offset += Vec2(static_cast<float>(number(e, "offsetx", 0, where)),
                       -static_cast<float>(number(e, "offsety", 0, where)));
        double mapHeight = m_map.heightInPoints();
        for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
            ValueMap object;
            // Custom properties go in first so that the assignments below can replace them.
            readProperties(o, object);
            double x = number(o, "x", 0, where), y = number(o, "y", 0, where);
            double w = number(o, "width", 0, where), h = number(o, "height", 0, where);
            double gid = number(o, "gid", 0, where, 4294967295.0);
            if (gid < 0 || gid > 4294967295.0 || gid != std::floor(gid)) fail(where + ": bad object gid");
            // Rectangles and ellipses hang down from their top-left; tile objects, points and
            // polygons are anchored at (x, y) itself.
            bool tileObject = gid != 0;
            bool pointLike = o->FirstChildElement("point") || o->FirstChildElement("polygon") ||
                             o->FirstChildElement("polyline");
            // On a map 320 points high, a rectangle with y = 64 and height 32 gets its bottom edge
            // at 320 - 64 - 32 = 224. A tile object at y = 64 gets 256, because its y already
            // marks the bottom.
            double yUp = tileObject || pointLike ? mapHeight - y : mapHeight - y - h;
            // Built-in keys win over custom properties of the same name.
            object["x"] = format(x + offset.x);
            object["y"] = format(yUp + offset.y);
            object["width"] = format(w);
            object["height"] = format(h);
            object["name"] = attr(o, "name");
            // Tiled 1.9 renamed type to class.
            object["type"] = o->Attribute("class") ? attr(o, "class") : attr(o, "type");
            if (o->Attribute("id")) object["id"] = attr(o, "id");
            // Flip flags are dropped, so 0x80000005 is stored as "5".
            if (tileObject) object["gid"] = format(static_cast<double>(static_cast<std::uint32_t>(gid) & ~kTileFlagsMask));
            group.objects.push_back(std::move(object));
        }
        m_map.objectGroups.push_back(std::move(group));
    }

    const std::string& m_folder;
    const TMXReader::FileLoader& m_load;
    TMXMapInfo& m_map;
};

} // namespace

// Reads a map from text already in memory. It parses the XML, runs a Reader over the <map> element
// and turns a Failure into a false result with its reason in error. The folder must be empty or
// end in a slash, and the loader is called only for tilesets kept in their own files; without one,
// such a map fails.
bool TMXReader::parse(const std::string& xml, const std::string& folder, const FileLoader& load, TMXMapInfo& out,
                      std::string& error)
{
    // Starts from an empty map, since the reader appends to its lists.
    out = TMXMapInfo();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not XML: ") + doc.ErrorStr();
        return false;
    }
    const XMLElement* map = doc.FirstChildElement("map");
    if (!map) {
        error = "no <map> element";
        return false;
    }
    try {
        Reader(folder, load, out).readMap(map);
    } catch (const Failure& f) {
        error = f.reason;
        // Drops what was read before the failure, so the caller gets an empty map and not part of
        // one.
        out = TMXMapInfo();
        return false;
    }
    return true;
}

// Loads the file and hands its text to parse, with the file's own folder as the base for relative
// paths.
bool TMXReader::parseFile(const std::string& path, TMXMapInfo& out, std::string& error)
{
    auto text = FileUtils::getInstance().getFileData(path);
    if (!text) {
        error = "cannot read the map";
        return false;
    }
    // External tilesets are read through the same FileUtils call as the map itself.
    FileLoader load = [](const std::string& p) { return FileUtils::getInstance().getFileData(p); };
    return parse(*text, folderOf(path), load, out, error);
}

} // namespace engine
