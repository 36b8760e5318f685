// Reading Tiled maps: the fixture's layers, tilesets and y-up objects, every layer encoding, broken maps.
#include "engine/tilemap/TMXReader.h"

#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// Runs TMXReader over fixture files and small inline maps and compares the TMXMapInfo it fills
// with known values. Good maps go through parseFile or parse, and the tests then find layers and
// object groups by name through two small helpers. Broken maps are made by taking the good
// fixture's text, changing one piece of it and parsing the result, so each row of the table at the
// end exercises one failure. File names are appended straight to the directory string, so it has
// to end in a separator.
const std::string kDir = TILEMAP_TEST_DATA;

// A failed read is recorded as a non-fatal failure and yields an empty string, so the calling test
// goes on and may fail again further down.
std::string fixture(const std::string& name)
{
    auto text = FileUtils::getInstance().getFileData(kDir + name);
    EXPECT_TRUE(text.has_value()) << name;
    return text.value_or("");
}

// parse() is handed text, not a path, so it needs this to fetch the external tilesets that a map
// refers to.
const TMXReader::FileLoader kLoadFiles = [](const std::string& p) { return FileUtils::getInstance().getFileData(p); };

// The pointer leads into map.layers, so it is good only while the map lives and that vector is
// unchanged. With duplicate names the first in file order wins; an unknown name gives null.
const TMXLayerInfo* layer(const TMXMapInfo& map, const std::string& name)
{
    for (const TMXLayerInfo& l : map.layers) {
        if (l.name == name) return &l;
    }
    return nullptr;
}

// Works as layer() does, with the same limit on how long the pointer lasts.
const TMXObjectGroupInfo* group(const TMXMapInfo& map, const std::string& name)
{
    for (const TMXObjectGroupInfo& g : map.objectGroups) {
        if (g.name == name) return &g;
    }
    return nullptr;
}

TEST(TMXReader, ReadsTheLevelFixture)
{
    TMXMapInfo map;
    std::string error;
    // Fatal on failure, since the lines below index into a map that would be empty.
    ASSERT_TRUE(TMXReader::parseFile(kDir + "level.tmx", map, error)) << error;
    EXPECT_EQ(map.width, 10);
    EXPECT_EQ(map.height, 4);
    EXPECT_EQ(map.tileSize, Size(32, 32));
    EXPECT_EQ(map.properties.at("music"), "bg.mp3");
    EXPECT_EQ(map.properties.at("note"), "two\nlines");

    ASSERT_EQ(map.tilesets.size(), 2u);
    EXPECT_EQ(map.tilesets[0].name, "ground");
    EXPECT_EQ(map.tilesets[0].imageSource, kDir + "ground.png");
    // The external tileset's image is found beside the .tsx, not beside the map.
    EXPECT_EQ(map.tilesets[1].name, "props");
    // The first tileset owns ids 1 and 2, this one 3 and 4. Id 4 is therefore its local tile 1,
    // whose picture starts at x = 1 * 32.
    EXPECT_EQ(map.tilesets[1].firstGid, 3u);
    EXPECT_EQ(map.tilesets[1].imageSource, kDir + "tilesets/../props.png");
    EXPECT_EQ(map.tilesets[1].rectForGid(4), Rect(32, 0, 32, 32));
    EXPECT_EQ(map.tilesetForGid(2), &map.tilesets[0]);
    // The flip flags share the 32 bits with the id, so the lookup has to mask them off before it
    // compares ranges.
    EXPECT_EQ(map.tilesetForGid(3 | kTileFlippedHorizontally), &map.tilesets[1]);
    EXPECT_EQ(map.tilesetForGid(5), nullptr) << "past the last tileset's count";
    EXPECT_EQ(map.tilesetForGid(0), nullptr);

    // The image layer is skipped; the tile layers keep file order.
    ASSERT_EQ(map.layers.size(), 2u);
    EXPECT_EQ(map.layers[0].name, "bg");
    EXPECT_EQ(map.layers[1].name, "sgw");
    const TMXLayerInfo* bg = layer(map, "bg");
    EXPECT_EQ(bg->properties.at("scroll"), "0.5");
    // Layer ids keep their flip bits. Cells run row by row from the top left, so in a layer 10
    // wide index 20 is column 0 of row 2, and index 15 is column 5 of row 1.
    EXPECT_EQ(bg->gids[1], 1u | kTileFlippedHorizontally);
    EXPECT_EQ(bg->gids[20], 3u);
    const TMXLayerInfo* sgw = layer(map, "sgw");
    EXPECT_FLOAT_EQ(sgw->opacity, 0.5f);
    EXPECT_EQ(sgw->gids[15], 4u);
    EXPECT_EQ(sgw->gids[14], 0u);
}

TEST(TMXReader, DeliversObjectsInYUpMapPoints)
{
    TMXMapInfo map;
    std::string error;
    ASSERT_TRUE(TMXReader::parseFile(kDir + "level.tmx", map, error)) << error;
    // The map is 4 tiles of 32 high: 128 points.
    const TMXObjectGroupInfo* fish = group(map, "fish");
    ASSERT_NE(fish, nullptr);
    EXPECT_EQ(fish->properties.at("eng"), "12");
    EXPECT_EQ(fish->properties.at("name"), "yu");
    ASSERT_EQ(fish->objects.size(), 3u);

    // Values are held as text, so the number format matters as well: a whole result reads "80",
    // without decimals.
    const ValueMap& rect = fish->objects[0];
    EXPECT_EQ(rect.at("name"), "f1");
    EXPECT_EQ(rect.at("x"), "64");
    EXPECT_EQ(rect.at("y"), "80") << "a rectangle's bottom-left: 128 - 32 - 16";
    EXPECT_EQ(rect.at("width"), "32");
    EXPECT_EQ(rect.at("height"), "16");
    EXPECT_EQ(rect.at("type"), "");

    const ValueMap& point = fish->objects[1];
    EXPECT_EQ(point.at("x"), "100.5");
    EXPECT_EQ(point.at("y"), "88") << "a point keeps its own place: 128 - 40";
    EXPECT_EQ(point.at("width"), "0");

    const ValueMap& tile = fish->objects[2];
    EXPECT_EQ(tile.at("y"), "32") << "a tile object is anchored at its bottom-left: 128 - 96";
    // Unlike a layer's gids, an object's gid comes without its flip bits.
    EXPECT_EQ(tile.at("gid"), "3") << "flip flags stripped";
    EXPECT_EQ(tile.at("type"), "food") << "Tiled 1.9+ class";
    EXPECT_EQ(tile.at("bonus"), "7");

    const TMXObjectGroupInfo* qw = group(map, "qw");
    ASSERT_NE(qw, nullptr);
    EXPECT_TRUE(qw->properties.empty());
    EXPECT_EQ(qw->objects[0].at("type"), "frog") << "older Tiled's type";
    EXPECT_EQ(qw->objects[0].at("isupgz"), "1");
    EXPECT_EQ(qw->objects[0].at("x"), "0") << "a custom property cannot hide the position";
    EXPECT_EQ(qw->objects[0].at("y"), "128");
    EXPECT_EQ(qw->objects[1].at("y"), "108") << "a polygon's reference point: 128 - 20";

    // A group inside a layer group is found like any other.
    const TMXObjectGroupInfo* pipes = group(map, "g");
    ASSERT_NE(pipes, nullptr);
    // The object is as tall as the map, so its bottom edge lands exactly on 0.
    EXPECT_EQ(pipes->objects[0].at("y"), "0");
    EXPECT_EQ(pipes->objects[0].at("height"), "128");
}

TEST(TMXReader, EveryLayerEncodingGivesTheSameTilesWithFlagsKept)
{
    TMXMapInfo map;
    std::string error;
    ASSERT_TRUE(TMXReader::parseFile(kDir + "encodings.tmx", map, error)) << error;
    const std::uint32_t H = kTileFlippedHorizontally, V = kTileFlippedVertically, D = kTileFlippedDiagonally;
    // Twelve cells that cover each flag alone, all three together on one id, and empty cells both
    // between tiles and near the end.
    const std::vector<std::uint32_t> expected = {1, 2 | H, 0, 4 | V, 3 | D, 0, 1 | H | V | D, 2, 0, 0, 0, 3};
    for (const char* name : {"xml", "csv", "base64", "zlib", "gzip"}) {
        const TMXLayerInfo* l = layer(map, name);
        // Fatal, because the next line dereferences the pointer.
        ASSERT_NE(l, nullptr) << name;
        EXPECT_EQ(l->gids, expected) << name;
    }
}

TEST(TMXReader, CarriesOffsetsAndVisibilityDownLayerGroups)
{
    // The inner layer has no visible attribute of its own, so it can only be hidden through its
    // group. Both the layer and the object group add to the outer offset.
    const char* xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.10" orientation="orthogonal" width="2" height="2" tilewidth="16" tileheight="16" infinite="0">
 <group name="outer" offsetx="10" offsety="4" opacity="0.5" visible="0">
  <layer name="inner" width="2" height="2" offsetx="1" offsety="1" opacity="0.5">
   <data encoding="csv">0,0,0,0</data>
  </layer>
  <objectgroup name="things" offsety="2">
   <object x="0" y="0" width="4" height="4"/>
  </objectgroup>
 </group>
</map>)";
    TMXMapInfo map;
    std::string error;
    ASSERT_TRUE(TMXReader::parse(xml, "", kLoadFiles, map, error)) << error;
    const TMXLayerInfo& inner = map.layers.at(0);
    // 10 + 1 across and 4 + 1 down; the downward 5 becomes -5 once y points up. Opacities
    // multiply: 0.5 * 0.5 = 0.25.
    EXPECT_EQ(inner.offset, Vec2(11, -5)) << "Tiled's offsets run down";
    EXPECT_FLOAT_EQ(inner.opacity, 0.25f);
    EXPECT_FALSE(inner.visible);
    EXPECT_EQ(map.objectGroups.at(0).objects.at(0).at("x"), "10");
    EXPECT_EQ(map.objectGroups.at(0).objects.at(0).at("y"), "22") << "32 - 0 - 4 - 6";
}

// One way to spoil the fixture: the first occurrence of `from` becomes `to`, and the error must
// contain `reason`. Two markers in `from` act differently: "<truncate>" keeps the first half of
// the file, and "<whole>" uses `to` as the entire document. `what` also becomes the test's name.
struct Broken {
    const char* what;
    const char* from;
    const char* to;
    const char* reason;
};

class TMXReaderRejects : public ::testing::TestWithParam<Broken> {};

TEST_P(TMXReaderRejects, BrokenMapsWithAReason)
{
    const Broken& c = GetParam();
    std::string xml = fixture("level.tmx");
    std::string from = c.from;
    if (from == "<truncate>") {
        xml.resize(xml.size() / 2);
    } else if (from == "<whole>") {
        xml = c.to;
    } else {
        std::size_t at = xml.find(from);
        // Catches a row whose text no longer occurs in level.tmx; without it replace() would throw
        // on npos instead of naming the row.
        ASSERT_NE(at, std::string::npos) << c.what;
        xml.replace(at, from.size(), c.to);
    }
    TMXMapInfo map;
    std::string error;
    EXPECT_FALSE(TMXReader::parse(xml, kDir, kLoadFiles, map, error)) << c.what;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
    // Matters most for rows that spoil the second layer, sgw: bg before it was good, yet must not
    // remain in the map.
    EXPECT_TRUE(map.layers.empty()) << "nothing half-read is left behind";
}

// Has to match the text in level.tmx character for character, because several rows search for it.
const char* const kZlibData = "eJxjYCAfsGDB1AYAB9AAFQ==";

// The size rows alter the declared size and leave the data alone. The fixture's 40 tiles are too
// few for 10 x 5 = 50 cells and too many for 10 x 3 = 30 or 9 x 4 = 36. A layer of 100000 x 100000
// has ten thousand million cells, more than 32 bits can count.
INSTANTIATE_TEST_SUITE_P(
    Maps, TMXReaderRejects,
    ::testing::Values(
        Broken{"empty", "<whole>", "", "not XML"}, Broken{"truncated XML", "<truncate>", "", "not XML"},
        Broken{"no map element", "<whole>", "<tileset/>", "no <map>"},
        Broken{"bad base64", kZlibData, "eJxj!CAfsGDB1AYAB9AAFQ==", "bad base64"},
        Broken{"base64 with stray padding", kZlibData, "eJ=jYCAfsGDB1AYAB9AAFQ==", "bad base64"},
        Broken{"zlib garbage", kZlibData, "AAECAwQFBgcICQoLDA0ODw==", "corrupt"},
        Broken{"zlib cut short", kZlibData, "eJxjYCAfsGDB", "corrupt or truncated"},
        Broken{"zlib data longer than the layer", "name=\"sgw\" width=\"10\"", "name=\"sgw\" width=\"9\"",
               "longer than the layer"},
        Broken{"CSV shorter than the layer", "name=\"bg\" width=\"10\" height=\"4\"",
               "name=\"bg\" width=\"10\" height=\"5\"", "holds 40 tiles, the layer 50"},
        Broken{"CSV longer than the layer", "name=\"bg\" width=\"10\" height=\"4\"",
               "name=\"bg\" width=\"10\" height=\"3\"", "more tiles"},
        Broken{"CSV junk", "3,4,0", "3,x,0", "bad CSV"},
        Broken{"CSV id beyond 32 bits", "3,4,0", "3,99999999999,0", "out of range"},
        Broken{"missing tileset file", "tilesets/props.tsx", "tilesets/nope.tsx", "cannot read the tileset"},
        Broken{"tileset without firstgid", "firstgid=\"3\" ", "", "firstgid"},
        Broken{"two tilesets on one firstgid", "firstgid=\"3\"", "firstgid=\"1\"", "share a firstgid"},
        Broken{"zero tile width", "tilewidth=\"32\" tileheight=\"32\" infinite", "tilewidth=\"0\" tileheight=\"32\" infinite",
               "tilewidth"},
        Broken{"isometric", "orientation=\"orthogonal\"", "orientation=\"isometric\"", "only orthogonal"},
        Broken{"infinite", "infinite=\"0\"", "infinite=\"1\"", "infinite maps"},
        Broken{"zstd", "compression=\"zlib\"", "compression=\"zstd\"", "unsupported compression"},
        Broken{"unknown encoding", "encoding=\"csv\"", "encoding=\"hex\"", "unsupported encoding"},
        Broken{"layer without data", "<whole>",
               "<map orientation=\"orthogonal\" width=\"1\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
               "<layer name=\"a\"/></map>",
               "no data"},
        Broken{"absurd layer size", "name=\"bg\" width=\"10\" height=\"4\"",
               "name=\"bg\" width=\"100000\" height=\"100000\"", "too large"},
        Broken{"object position not a number", "x=\"64\" y=\"32\"", "x=\"sixty\" y=\"32\"", "bad x"}),
    [](const ::testing::TestParamInfo<Broken>& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique, so two rows may not differ in punctuation alone. "bad base64" becomes
        // bad_base64.
        std::string n;
        // The cast is needed because isalnum is undefined for negative char values.
        for (const char* p = param.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return n;
    });

} // namespace
} // namespace engine
