// Every UI file shipped under assets/ reads, with every picture it names found.
#include "tests/engine/ui/UiTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace engine::ui;

// UI files are the assets' JSON files that carry a design size and a root widget.
std::vector<fs::path> shippedUiFiles(const fs::path& assets)
{
    std::vector<fs::path> found;
    std::error_code ec;
    // The error_code forms report a failed open or step through ec instead of throwing. A missing
    // folder therefore gives an empty list, which the test turns into a skip.
    for (fs::recursive_directory_iterator it(assets, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file() || it->path().extension() != ".json") continue;
        std::ifstream in(it->path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string s = text.str();
        // A plain text search, not a parse: a file with broken JSON is still picked up if both
        // keys appear, and then fails in the reader.
        if (s.find("\"designSize\"") != std::string::npos && s.find("\"root\"") != std::string::npos)
            found.push_back(it->path());
    }
    // Directory order is unspecified; sorting keeps the order of failures the same between runs.
    std::sort(found.begin(), found.end());
    return found;
}

using ShippedUiFiles = uitest::UiTest;

TEST_F(ShippedUiFiles, EveryShippedUiFileReadsWithAllItsPictures)
{
    const char* env = std::getenv("FLYFEAST_ASSETS");
    // Has to stop the test here, since building a path from a null pointer is not allowed.
    ASSERT_NE(env, nullptr) << "the test runner points FLYFEAST_ASSETS at assets/";
    const fs::path assets(env);
    const std::vector<fs::path> files = shippedUiFiles(assets);
    if (files.empty()) GTEST_SKIP() << "no UI files under " << assets;
    for (const fs::path& file : files) {
        const std::string name = fs::relative(file, assets).generic_string();
        // Emptied for each file, so that a line logged while reading is blamed on the right one.
        logLines.clear();
        Widget* root = UIReader::widgetFromFile(name);
        EXPECT_NE(root, nullptr) << UIReader::lastError();
        for (const std::string& line : logLines) ADD_FAILURE() << name << ": " << line;
        harness.step();  // frees the tree
    }
}

} // namespace
