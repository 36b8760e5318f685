// Digit-atlas text widgets.
#include "engine/ui/LabelAtlas.h"

#include "engine/base/Log.h"
#include "engine/text/Label.h"

namespace engine::ui {

// Draws a string from an atlas image through a child node. setProperty replaces that node,
// setStringValue changes the text of the existing one, and both offer its size through
// adoptPictureSize, while onSizeChanged centres it. Without a readable atlas there is no node, and
// just the text and settings are kept.
LabelAtlas* LabelAtlas::create() { return createAutoreleased<LabelAtlas>(); }

bool LabelAtlas::setProperty(const std::string& text, const std::string& atlasFile, int cellWidth, int cellHeight,
                             char startChar)
{
    m_text = text;
    m_atlas = atlasFile;
    m_cellWidth = cellWidth;
    m_cellHeight = cellHeight;
    m_startChar = startChar;
    // The old renderer goes first and the pointer is nulled, so the check after creation sees the
    // new result and a failed load does not leave the previous atlas on show.
    if (m_renderer) {
        m_renderer->removeFromParentAndCleanup(true);
        m_renderer = nullptr;
    }
    // A cell side of zero or less, or an empty file name, skips creation and ends in the failure
    // branch below.
    if (cellWidth > 0 && cellHeight > 0 && !atlasFile.empty())
        m_renderer = engine::LabelAtlas::create(text, atlasFile, cellWidth, cellHeight, startChar);
    if (!m_renderer) {
        log("ui: atlas label '%s': atlas '%s' (%d x %d) cannot be read", getName().c_str(), atlasFile.c_str(),
            cellWidth, cellHeight);
        adoptPictureSize(Size());
        return false;
    }
    m_renderer->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_renderer->setColor(getColor());
    addChild(m_renderer, kRendererZ);
    adoptPictureSize(m_renderer->getContentSize());
    return true;
}

void LabelAtlas::setStringValue(const std::string& text)
{
    m_text = text;
    if (!m_renderer) return;
    m_renderer->setString(text);
    adoptPictureSize(m_renderer->getContentSize());
}

void LabelAtlas::onSizeChanged()
{
    if (m_renderer) m_renderer->setPosition(getContentSize().width / 2, getContentSize().height / 2);
}

Widget* LabelAtlas::createCloneInstance() const { return LabelAtlas::create(); }

void LabelAtlas::copySpecialProperties(const Widget* source)
{
    auto* label = static_cast<const LabelAtlas*>(source);
    // Without an atlas name setProperty could only fail and log, so the text alone is copied.
    if (label->m_atlas.empty()) m_text = label->m_text;
    else setProperty(label->m_text, label->m_atlas, label->m_cellWidth, label->m_cellHeight, label->m_startChar);
}

} // namespace engine::ui
