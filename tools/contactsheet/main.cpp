// contact_sheet OUT_DIR [ASSET_DIR]: draws every asset family through the engine, offscreen, one PNG each.
#include "tools/contactsheet/AssetSheets.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: contact_sheet OUT_DIR [ASSET_DIR]\n");
        return 2;
    }
    std::string assets = argc == 3 ? argv[2] : "";
    if (assets.empty()) {
        const char* env = std::getenv("FLYFEAST_ASSETS");
        assets = env && *env ? env : FLYFEAST_DEFAULT_ASSETS;
    }
    // Asset names resolve through the search path the engine reads at start-up.
    setenv("FLYFEAST_ASSETS", assets.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    std::error_code ec;
    std::filesystem::create_directories(argv[1], ec);
    if (ec) {
        std::fprintf(stderr, "contact_sheet: cannot create %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    if (!std::filesystem::is_directory(assets)) {
        std::fprintf(stderr, "contact_sheet: no asset folder at %s\n", assets.c_str());
        return 1;
    }
    AssetSheets sheets(assets);
    return sheets.writeAll(argv[1]) ? 0 : 1;
}
