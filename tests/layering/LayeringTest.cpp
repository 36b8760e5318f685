// The tree's layers: engine modules include only the modules below them and never the game or the
// hosts; the game's folders are checked against their own order; game code names settings keys by constant.
#include "tests/layering/IncludeLayers.h"
#include "tests/layering/SettingsKeyLiterals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace fs = std::filesystem;

namespace {

using layering::LayerOrder;

// These are top-level folders, so "platform" here means the hosts and leaves the module
// engine/platform allowed.
const std::vector<std::string> kEngineForbidden = {"Classes", "platform", "server", "tests", "bench", "fuzz", "tools"};

LayerOrder engineOrder()
{
    return {"engine", layering::levelsFromList(FLYFEAST_ENGINE_LAYERS), kEngineForbidden};
}

// "engine" is not in the forbidden list, so the game may include it; such includes fall outside
// Classes and are not compared by level.
LayerOrder classesOrder()
{
    return {"Classes", layering::levelsFromList(FLYFEAST_CLASSES_LAYERS), {"platform", "server", "tests", "bench", "fuzz", "tools"}};
}

TEST(Layering, EngineModulesIncludeOnlyModulesBelowThem)
{
    // Guards against a list that would make the check pass for nothing: if its commas were lost,
    // all folders would share one level and no include could point upward.
    ASSERT_GE(engineOrder().levels.size(), 12u) << FLYFEAST_ENGINE_LAYERS;
    auto found = layering::checkLayers(FLYFEAST_SOURCE_DIR, engineOrder());
    EXPECT_TRUE(found.empty()) << layering::describe(found);
}

TEST(Layering, GameFoldersIncludeOnlyFoldersBelowThem)
{
    auto found = layering::checkLayers(FLYFEAST_SOURCE_DIR, classesOrder());
    // GTEST_SKIP leaves the test at once, so violations show up as a skipped test with the list,
    // while a tree without them passes.
    if (!FLYFEAST_CLASSES_LAYERING_ENFORCED) {
        // Report mode (-DFLYFEAST_CLASSES_LAYERING=REPORT): list, do not fail.
        if (!found.empty()) GTEST_SKIP() << found.size() << " includes against the game's folder order:\n" << layering::describe(found);
        return;
    }
    EXPECT_TRUE(found.empty()) << layering::describe(found);
}

/// A throw-away source tree on disk.
class Tree {
public:
    Tree()
    {
        std::string pattern = (fs::temp_directory_path() / "layering-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, which is why it gets the string's
        // own writable buffer and the root is taken from the string afterwards.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
    }
    ~Tree() { fs::remove_all(m_root); }
    // Two copies would share one folder, and the first destructor would delete it under the other.
    Tree(const Tree&) = delete;
    Tree& operator=(const Tree&) = delete;

    void write(const std::string& rel, const std::string& text)
    {
        fs::path p = m_root / rel;
        fs::create_directories(p.parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // a check reads it. Writing the same path again replaces the file.
        std::ofstream(p) << text;
    }
    std::string root() const { return m_root.string(); }

private:
    fs::path m_root;
};

// Levels are base 0, platform 1, scene 2, ui 3. The name "platform" appears both as a module and
// as a forbidden top-level folder, so the cases can prove the two are told apart.
const LayerOrder kSmallEngine = {"engine", layering::levelsFromList("base,platform,scene,ui"), {"Classes", "platform"}};

// The expected text is compared whole, so a missed violation, an extra one or a changed order each
// fails the case.
struct PlantCase {
    const char* name;
    std::map<std::string, std::string> files;  // besides a clean base, platform, scene and ui
    std::string expected;                      // describe() of what the check finds
};

// Every module with one header that includes only what it may.
void writeCleanEngine(Tree& t)
{
    t.write("engine/base/Ref.h", "#pragma once\n#include <atomic>\n");
    t.write("engine/platform/Clock.h", "#pragma once\n#include \"engine/base/Ref.h\"\n");
    // "Node.h" resolves beside the includer to this very file, which covers an include within
    // one's own folder.
    t.write("engine/scene/Node.h", "#pragma once\n#include \"engine/platform/Clock.h\"\n#include \"Node.h\"\n");
    // The "../base/Ref.h" form points downward here (ui 3 to base 0), so a relative path alone
    // must not count as a violation.
    t.write("engine/ui/Widget.h", "#pragma once\n#include \"engine/scene/Node.h\"\n#include \"../base/Ref.h\"\n");
    // This file and the host below lie outside engine, so their own includes are not checked; they
    // are there as targets for the planted ones.
    t.write("Classes/Run/CGameLayer.h", "#pragma once\n#include \"engine/ui/Widget.h\"\n");
    t.write("platform/desktop/Host.h", "#pragma once\n#include \"Classes/Run/CGameLayer.h\"\n");
}

TEST(Layering, PlantedIncludesAreFoundAndAllowedOnesAreNot)
{
    const PlantCase cases[] = {
        {"clean tree", {}, ""},
        {"upward module include",
         {{"engine/platform/Http.cpp", "#include \"engine/platform/Clock.h\"\n#include \"engine/scene/Node.h\"\n"}},
         "engine/platform/Http.cpp:2: includes engine/scene/Node.h: engine/platform sits below engine/scene\n"},
        {"relative path up and over",
         {{"engine/base/Log.cpp", "#include \"Ref.h\"\n\n#include \"../ui/Widget.h\"\n"}},
         "engine/base/Log.cpp:3: includes engine/ui/Widget.h: engine/base sits below engine/ui\n"},
        {"relative path to a header that is not there",
         {{"engine/base/Log.cpp", "#include \"../scene/Gone.h\"\n"}},
         "engine/base/Log.cpp:1: includes engine/scene/Gone.h: engine/base sits below engine/scene\n"},
        {"angle brackets and spaced directive",
         {{"engine/scene/Layer.h", "#include <vector>\n  #  include <engine/ui/Widget.h>\n"}},
         "engine/scene/Layer.h:2: includes engine/ui/Widget.h: engine/scene sits below engine/ui\n"},
        {"the game",
         {{"engine/ui/Theme.cpp", "#include \"Classes/Run/CGameLayer.h\"\n"}},
         "engine/ui/Theme.cpp:1: includes Classes/Run/CGameLayer.h: engine/ never includes Classes/\n"},
        {"the game through a relative path",
         {{"engine/ui/Theme.cpp", "#include \"../../Classes/Run/CGameLayer.h\"\n"}},
         "engine/ui/Theme.cpp:1: includes Classes/Run/CGameLayer.h: engine/ never includes Classes/\n"},
        {"the hosts, from the module of the same name",
         {{"engine/platform/Files.cpp", "#include \"Clock.h\"\n#include \"platform/desktop/Host.h\"\n"}},
         "engine/platform/Files.cpp:2: includes platform/desktop/Host.h: engine/ never includes platform/\n"},
        {"comments and strings are not includes",
         {{"engine/base/Log.cpp",
           "// #include \"engine/ui/Widget.h\"\n/* old:\n#include \"engine/scene/Node.h\"\n*/\n"
           "const char* s = \"#include <engine/ui/Widget.h>\";\n#include MODULE_HEADER\n"}},
         ""},
        {"a comment opener inside a literal or a line comment",
         {{"engine/base/Glob.cpp", "const char* g = \"art/*.png\"; char q = '\\'';\n#include \"engine/scene/Node.h\"\n"
                                   "// every art/* file\n#include \"engine/ui/Widget.h\"\n"}},
         "engine/base/Glob.cpp:2: includes engine/scene/Node.h: engine/base sits below engine/scene\n"
         "engine/base/Glob.cpp:4: includes engine/ui/Widget.h: engine/base sits below engine/ui\n"},
        {"a folder the order does not know",
         {{"engine/physics/Body.h", "#include \"engine/base/Ref.h\"\n"},
          {"engine/base/Shape.h", "#include \"engine/physics/Body.h\"\n"},
          {"engine/Everything.h", "#include \"engine/ui/Widget.h\"\n"}},
         "engine/Everything.h: file outside every folder of the order\n"
         "engine/base/Shape.h:1: includes engine/physics/Body.h: engine/physics has no place in the order\n"
         "engine/physics: folder has no place in the order\n"},
    };
    for (const PlantCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new tree for each case keeps one case's planted files out of the next.
        Tree t;
        writeCleanEngine(t);
        for (const auto& [path, text] : c.files) t.write(path, text);
        EXPECT_EQ(layering::describe(layering::checkLayers(t.root(), kSmallEngine)), c.expected);
    }
}

TEST(Layering, FoldersOnOneLevelMayIncludeEachOther)
{
    Tree t;
    t.write("Classes/Data/Base64.h", "#pragma once\n");
    // Flies and Barriers both sit on level 1, so this include and the one back from CBarrier.h are
    // allowed, as is the step down to Data at 0.
    t.write("Classes/Flies/CHero.h", "#include \"Classes/Barriers/CBarrier.h\"\n#include \"Classes/Data/Base64.h\"\n");
    t.write("Classes/Barriers/CBarrier.h", "#include \"Classes/Flies/CHero.h\"\n");
    // The one upward include: Data is 0 and Flies is 1. "Base64.h" is found beside this file and
    // stays within Data.
    t.write("Classes/Data/CDataTools.cpp", "#include \"Base64.h\"\n#include \"Classes/Flies/CHero.h\"\n");
    LayerOrder order{"Classes", layering::levelsFromList("Data,Barriers Flies,Run"), {"platform"}};
    EXPECT_EQ(layering::describe(layering::checkLayers(t.root(), order)),
              "Classes/Data/CDataTools.cpp:2: includes Classes/Flies/CHero.h: Classes/Data sits below Classes/Flies\n");
}

TEST(Layering, AMissingTreeIsAnErrorNotAPass)
{
    Tree t;
    // The new tree holds no engine folder at all. Without the exception, a wrong source path would
    // yield an empty list and look like a passing check.
    EXPECT_THROW(layering::checkLayers(t.root(), kSmallEngine), std::runtime_error);
}

TEST(SettingsKeys, GameAndHostsNameEveryKeyByItsConstant)
{
    auto found = layering::findKeyLiterals(FLYFEAST_SOURCE_DIR, {"Classes", "platform"});
    EXPECT_TRUE(found.empty()) << layering::describe(found);
}

TEST(SettingsKeys, PlantedLiteralKeysAreFound)
{
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"constants only",
         "int a = UtilTools::getIntegerForKey(SettingsKeys::kLevel);\nstore.hasKey(SettingsKeys::kLastLevel);\n", ""},
        {"UtilTools getter", "\nint a = UtilTools::getIntegerForKey(\"nl\");\n",
         "Classes/Run/Game.cpp:2: getIntegerForKey(\"nl\"\n"},
        {"the store, spaced and across lines",
         "store.setStringForKey ( \"nm\", name);\nengine::SettingsStore::getInstance().hasKey(\n    \"ln\");\n",
         "Classes/Run/Game.cpp:1: setStringForKey ( \"nm\"\nClasses/Run/Game.cpp:2: hasKey(     \"ln\"\n"},
        {"comments and other strings are not calls",
         "// UtilTools::getIntegerForKey(\"nl\")\n/* setIntegerForKey(\"ms\", 1); */\nlog(\"getIntegerForKey\");\n"
         "const char* s = \"a // b\"; int x = getIntegerForKey(\"es\");\n",
         "Classes/Run/Game.cpp:4: getIntegerForKey(\"es\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        // Holds the bare literal "nl" outside a getter or setter call, which must not be reported,
        // or the constants could not be defined.
        t.write("Classes/Data/SettingsKeys.h", "constexpr const char* kLevel = \"nl\";\n");
        t.write("platform/desktop/Host.cpp", "int l = UtilTools::getIntegerForKey(SettingsKeys::kLevel);\n");
        t.write("Classes/Run/Game.cpp", c.text);
        // A literal call in a text file; no expected result lists it, so the search has to pass
        // over files that are not source.
        t.write("Classes/Run/notes.txt", "getIntegerForKey(\"nl\")\n");
        EXPECT_EQ(layering::describe(layering::findKeyLiterals(t.root(), {"Classes", "platform"})), c.expected);
    }
    Tree t;
    // Placed several folders deep to show that the search goes down through subfolders.
    t.write("platform/android/jni/Glue.cpp", "bool b = settings.hasKey(\"ifp\");\n");
    EXPECT_EQ(layering::describe(layering::findKeyLiterals(t.root(), {"platform"})),
              "platform/android/jni/Glue.cpp:1: hasKey(\"ifp\"\n");
    // This tree has only platform, so asking for Classes must throw rather than return an empty,
    // passing result.
    EXPECT_THROW(layering::findKeyLiterals(t.root(), {"Classes"}), std::runtime_error);
}

} // namespace
