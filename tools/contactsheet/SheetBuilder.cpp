// Contact sheet layout and the strip-by-strip offscreen render.
#include "tools/contactsheet/SheetBuilder.h"

#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/text/Label.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace engine;

namespace {
// The director's visible height at design size; each strip of the canvas is one screen.
constexpr float kStrip = 480;
// Taken out of the cell's own height, not added to it: a labelled cell 100 high leaves 84 for
// content.
constexpr float kLabelBand = 16;
constexpr float kHeading = 24;

// The 256 most common colours (at 5 bits a channel), every pixel mapped to its nearest one.
SDL_Surface* toPalette(SDL_Surface* rgba)
{
    // Packs red, green and blue into 15 bits and ignores alpha: (255, 128, 0) becomes 31 << 10 |
    // 16 << 5 | 0 = 32256. Each key indexes both tables of 1 << 15 entries.
    auto key = [](const std::uint8_t* p) { return ((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3); };
    std::vector<int> counts(1 << 15, 0);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        for (int x = 0; x < rgba->w; ++x) ++counts[key(row + 4 * x)];
    }
    std::vector<int> order(counts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // Stable, so equally common colours keep ascending key order and the same pixels give the same
    // palette.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return counts[a] > counts[b]; });
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, rgba->w, rgba->h, 8, SDL_PIXELFORMAT_INDEX8);
    if (!out) return nullptr;
    SDL_Color colours[256];
    int used = 0;
    for (; used < 256 && counts[order[used]] > 0; ++used) {
        // Stretches each 5-bit channel back to 0..255, so 31 gives 255 and 16 gives 131.
        int k = order[used];
        colours[used] = {static_cast<Uint8>(((k >> 10) & 31) * 255 / 31), static_cast<Uint8>(((k >> 5) & 31) * 255 / 31),
                         static_cast<Uint8>((k & 31) * 255 / 31), 255};
    }
    if (used == 0) colours[used++] = {255, 255, 255, 255};
    SDL_SetPaletteColors(out->format->palette, colours, 0, used);
    std::vector<int> nearest(1 << 15, -1);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        auto* dst = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch;
        for (int x = 0; x < rgba->w; ++x) {
            int k = key(row + 4 * x);
            // The first pixel met with a key settles the palette entry for all later pixels
            // sharing it, so the palette search runs once per key instead of once per pixel.
            if (nearest[k] < 0) {
                int best = 0, bestD = 1 << 30;
                for (int i = 0; i < used; ++i) {
                    int dr = colours[i].r - row[4 * x], dg = colours[i].g - row[4 * x + 1],
                        db = colours[i].b - row[4 * x + 2];
                    // Squared distance with green weighted most and blue least. On a tie the
                    // strict comparison below keeps the earlier entry, which is the more common
                    // colour.
                    int d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (d < bestD) bestD = d, best = i;
                }
                nearest[k] = best;
            }
            dst[x] = static_cast<std::uint8_t>(nearest[k]);
        }
    }
    return out;
}
} // namespace

SheetBuilder::SheetBuilder(float width, const Color4B& light, const Color4B& sky)
    : m_harness(new Harness(Size(width, kStrip))), m_width(width), m_light(light), m_sky(sky)
{
    // The retain is balanced by the release in the destructor, so the tree outlives the scene that
    // save() puts it in.
    m_root = Node::create();
    m_root->retain();
}

SheetBuilder::~SheetBuilder()
{
    // What the callbacks hold goes while the director still stands.
    m_onStage.clear();
    m_root->release();
    m_harness.reset();
}

void SheetBuilder::newRow()
{
    // A row with nothing in it is not closed, so repeated calls add no gap and don't disturb the
    // checker pattern.
    if (m_x == 0 && m_rowHeight == 0) return;
    m_rowTop += m_rowHeight;
    m_x = 0;
    m_rowHeight = 0;
    m_cells = 0;
    ++m_rows;
}

void SheetBuilder::heading(const std::string& text)
{
    newRow();
    LayerColor* band = LayerColor::create(Color4B(60, 44, 34, 255), m_width, kHeading);
    // m_rowTop grows downwards while y grows upwards, so things are placed at negative y. The
    // first heading spans -24 to 0.
    band->setPosition(0, -(m_rowTop + kHeading));
    if (Label* l = Label::create(text, "DejaVu Sans", 15)) {
        l->setAnchorPoint(Vec2(0, 0.5f));
        l->setPosition(8, kHeading / 2);
        band->addChild(l);
    }
    m_root->addChild(band);
    m_rowTop += kHeading;
}

void SheetBuilder::keepTogether(int cells, const Size& cellSize)
{
    // Must be called before the group's first cell. With a width of 800 and m_x at 500, four cells
    // of 100 would reach 900, so they start a new row. A group wider than the sheet still wraps in
    // cell().
    if (m_x > 0 && m_x + cells * cellSize.width > m_width) newRow();
}

Node* SheetBuilder::cell(const Size& size, const std::string& label)
{
    if (m_x > 0 && m_x + size.width > m_width) newRow();
    // Checkered so neighbours in a row and in a column differ.
    bool light = ((m_cells++ + m_rows) % 2) == 0;
    LayerColor* bg = LayerColor::create(light ? m_light : m_sky, size.width, size.height);
    // Cells hang from the row's top whatever their height: with m_rowTop at 24, a cell 100 high
    // spans -124 to -24.
    bg->setPosition(m_x, -(m_rowTop + size.height));
    m_root->addChild(bg);
    Node* content = Node::create();
    float band = label.empty() ? 0 : kLabelBand;
    content->setPosition(0, band);
    bg->addChild(content, 1);
    if (!label.empty()) {
        LayerColor* back = LayerColor::create(Color4B(255, 255, 255, 200), size.width, kLabelBand);
        bg->addChild(back, 2);
        if (Label* l = Label::create(label, "DejaVu Sans", 11)) {
            l->setColor(Color3B(30, 20, 12));
            l->setPosition(size.width / 2, kLabelBand / 2);
            // Shrinks long labels but never enlarges short ones: 120 wide in a cell of 100 is
            // scaled by 96 / 120 = 0.8.
            if (l->getContentSize().width > size.width - 4) l->setScale((size.width - 4) / l->getContentSize().width);
            back->addChild(l);
        }
    }
    m_x += size.width;
    m_rowHeight = std::max(m_rowHeight, size.height);
    // The caller gets the area above the label, with its origin at the bottom left. The node
    // belongs to the cell's background.
    content->setContentSize(Size(size.width, size.height - band));
    return content;
}

bool SheetBuilder::save(const std::string& path, std::string& error)
{
    // Closes the open row, since its height counts in m_rowTop only from then on.
    newRow();
    int width = static_cast<int>(m_width);
    int height = static_cast<int>(std::ceil(m_rowTop));
    if (height <= 0) {
        error = "the sheet is empty";
        return false;
    }
    Scene* scene = Scene::create();
    scene->addChild(m_root);
    m_harness->runScene(scene);
    // Runs once the scene is running and before the first strip is drawn, so the strips all show
    // what the callbacks set up.
    for (auto& f : m_onStage) f();
    Director::getInstance()->refreshDrawOrder();

    auto renderer = SdlRenderer::createOffscreen(width, static_cast<int>(kStrip));
    // RGBA32 stores the bytes as red, green, blue, alpha on any machine, which toPalette relies on
    // when it reads p[0] to p[2].
    SDL_Surface* sheet = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!renderer || !sheet) {
        error = std::string("cannot make an offscreen surface: ") + SDL_GetError();
        if (sheet) SDL_FreeSurface(sheet);
        return false;
    }
    bool ok = true;
    for (int strip = 0; strip * kStrip < height && ok; ++strip) {
        // Lifts the tree one screen per strip. For strip 1 the root sits at 960, so sheet rows 480
        // to 960 fill the screen from top to bottom.
        m_root->setPosition(0, kStrip * (strip + 1));
        renderer->beginFrame(Color4B(255, 255, 255, 255));
        Director::getInstance()->drawScene(*renderer);
        renderer->flush();
        SDL_Surface* shot = renderer->readSurface();
        if (!shot) {
            error = std::string("cannot read the rendered strip: ") + SDL_GetError();
            ok = false;
            break;
        }
        // Copies pixels as they are; blending would mix them with the sheet's still empty pixels.
        SDL_SetSurfaceBlendMode(shot, SDL_BLENDMODE_NONE);
        SDL_Rect dst{0, static_cast<int>(strip * kStrip), width, static_cast<int>(kStrip)};
        // The blit clips the last strip: a sheet 1000 high takes three strips, and the third gives
        // only its top 40 rows.
        SDL_BlitSurface(shot, nullptr, sheet, &dst);
        SDL_FreeSurface(shot);
    }
    // 256 colours keep the committed sheets small; the art is flat fills, so little is lost.
    SDL_Surface* rgb = ok ? toPalette(sheet) : nullptr;
    // Testing ok first keeps the message of a failed strip from being overwritten.
    if (ok && !rgb) {
        error = std::string("cannot reduce the sheet's colours: ") + SDL_GetError();
        ok = false;
    }
    if (ok && IMG_SavePNG(rgb, path.c_str()) != 0) {
        error = "cannot write " + path + ": " + IMG_GetError();
        ok = false;
    }
    if (rgb) SDL_FreeSurface(rgb);
    SDL_FreeSurface(sheet);
    m_root->removeFromParent();
    return ok;
}
