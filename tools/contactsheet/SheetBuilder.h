// Lays out labelled cells in rows on one tall canvas and renders it through the engine to a PNG.
#pragma once

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {
class Harness;
class Node;
} // namespace engine

/// One contact sheet: cells flow left to right and wrap; backgrounds alternate between a light
/// colour and the level's sky so dark and light art both read.
class SheetBuilder {
public:
    /// A sheet `width` points wide; alternating cell backgrounds `light` and `sky`.
    SheetBuilder(float width, const engine::Color4B& light, const engine::Color4B& sky);
    ~SheetBuilder();
    SheetBuilder(const SheetBuilder&) = delete;
    SheetBuilder& operator=(const SheetBuilder&) = delete;

    /// A full-width title band that starts a new row.
    void heading(const std::string& text);
    /// Moves to a new row unless `cells` cells of `cellSize` still fit in the current one.
    void keepTogether(int cells, const engine::Size& cellSize);
    /// A new cell of `size` with `label` along its bottom; returns the node to draw into
    /// (its (0, 0) is the cell's bottom-left corner, owned by the sheet).
    engine::Node* cell(const engine::Size& size, const std::string& label);
    /// Runs `f` once the sheet is on stage, before drawing (to pose animations at a moment).
    void whenOnStage(std::function<void()> f) { m_onStage.push_back(std::move(f)); }
    /// Draws the sheet and writes it as PNG; false with `error` set when it cannot.
    bool save(const std::string& path, std::string& error);

private:
    void newRow();

    std::unique_ptr<engine::Harness> m_harness;
    engine::Node* m_root = nullptr;
    float m_width;
    engine::Color4B m_light, m_sky;
    float m_x = 0, m_rowTop = 0, m_rowHeight = 0;
    int m_cells = 0;
    int m_rows = 0;
    std::vector<std::function<void()>> m_onStage;
};
