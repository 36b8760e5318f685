// The contact sheets of the game's asset families, each drawn with the engine the way the game shows it.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <map>
#include <string>

class SheetBuilder;

namespace engine {
class Armature;
class Node;
} // namespace engine

/// Builds and saves the sheets: flies, barriers, effects, HUD and dialogs, the hub, and level screens.
class AssetSheets {
public:
    /// Reads the animation files under `assetRoot` so armatures can be found by name.
    explicit AssetSheets(const std::string& assetRoot);

    /// Writes every sheet into `outDir`; false when any of them failed (each failure is printed).
    bool writeAll(const std::string& outDir);
    /// Shows texts and pictures in `language` from here on (its table under lang/); false when it cannot be read.
    bool useLanguage(const std::string& language);

private:
    bool flies(const std::string& path);
    bool barriers(const std::string& path);
    bool effects(const std::string& path);
    bool hud(const std::string& path);
    bool hub(const std::string& path);
    /// The hub's screen as the game builds it, on a screen `width` points wide; with the preparation panel open.
    void hubScreen(SheetBuilder& sheet, float width, bool panelOpen);
    bool level(const std::string& map, const std::string& title, const std::string& path);
    bool finish(SheetBuilder& sheet, const std::string& path);

    /// An armature registered from its file and posed at `frame` of `movement` once on stage.
    engine::Armature* armature(SheetBuilder& sheet, const std::string& name, const std::string& movement,
                               float frame);
    /// Every movement of `name` at `moments` evenly spaced frames, one cell each (sized from the
    /// armature's bounds unless `cellSize` is given), the actor `placeY` of the way up its cell.
    void movements(SheetBuilder& sheet, const std::string& name, float scale, float rotation, int moments,
                   float placeY = 0.5f, engine::Size cellSize = engine::Size());
    /// The sky colour of a level, sampled from its backdrop as the engine draws it.
    engine::Color4B skyOf(const std::string& map);

    std::string m_root;
    std::map<std::string, std::string> m_descriptions;  // armature name -> .ExportJson, relative
    engine::Color4B m_light{246, 242, 232, 255};
    engine::Color4B m_sky{150, 200, 240, 255};
    engine::Color4B m_turnedSky{150, 200, 240, 255};
};
