// A digit-atlas text widget: characters drawn from a grid of cells in one image.
#pragma once

#include "engine/ui/Widget.h"

namespace engine {
class LabelAtlas;
}

namespace engine::ui {

/// Shows a string from an atlas image; its size is the string's cells.
class LabelAtlas : public Widget {
public:
    /// An atlas label with no atlas yet (autoreleased).
    static LabelAtlas* create();
    /// Sets everything at once; false (and a log line) when the atlas cannot be read.
    bool setProperty(const std::string& text, const std::string& atlasFile, int cellWidth, int cellHeight,
                     char startChar);
    const char* getTypeName() const override { return "atlaslabel"; }

    /// Shows `text` (kept even while there is no atlas).
    void setStringValue(const std::string& text);
    const std::string& getStringValue() const { return m_text; }
    const std::string& getAtlasFile() const { return m_atlas; }
    int getCellWidth() const { return m_cellWidth; }
    int getCellHeight() const { return m_cellHeight; }
    char getStartChar() const { return m_startChar; }

    LabelAtlas() = default;

protected:
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void onSizeChanged() override;

private:
    engine::LabelAtlas* m_renderer = nullptr;
    std::string m_text;
    std::string m_atlas;
    int m_cellWidth = 0;
    int m_cellHeight = 0;
    char m_startChar = '0';
};

} // namespace engine::ui
