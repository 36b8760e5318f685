// What each contact sheet shows and how its actors are posed, scaled and placed.
#include "tools/contactsheet/AssetSheets.h"

#include "tools/contactsheet/SheetBuilder.h"

#include "Classes/Run/CGameLayer.h"

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/RefPtr.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Localization.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/testing/Harness.h"
#include "engine/text/Label.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/UIReader.h"
#include "engine/ui/Widget.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <tuple>

namespace fs = std::filesystem;
using namespace engine;

namespace {

// The level sheets are 800 wide instead; the other sheets use this width, which is also the upper
// limit for a cell made by cellFor.
constexpr float kWidth = 1200;
// Nine fly cells to a row: three movements at three moments each.
const Size kFlyCell(kWidth / 9, 96);

// Game scales, so every sheet shows actors at the size a phone shows them.
constexpr float kHeroScale = 0.51f;
// The sheet headings spell these scales out as text, so a changed value needs its heading changed
// as well.
constexpr float kBuddyScale = 0.45f;
constexpr float kSpiderScale = 0.4f;
constexpr float kFrogScale = 0.7f;
constexpr float kBarrierScale = 0.5f;

// The hub and its dialogs go on their own sheet, drawn the way the hub puts them together.
const char* const kHubFiles[] = {"scence/mainscene/mainscene.json", "scence/mainscene/beizhanscene.json",
                                 "scence/mainscene/selectNanDu.json", "scence/mainscene/selectGuanQia.json",
                                 "scence/mainscene/selectGuanQia_item.json", "scence/mainscene/jieSuoGuanQia.json",
                                 "scence/mainscene/tiaozhanUI.json", "scence/mainscene/tiaozhan_item.json",
                                 "scence/mainscene/beizhanscene_item.json", "scence/mainscene/shangchengscene.json",
                                 "scence/mainscene/jiesuansUI.json", "scence/mainscene/exchange.json",
                                 "scence/mainscene/paihangbang.json"};

// The preparation panel's rows after the wheel's, as the game fills them: icon, name picture, description.
struct PropRow {
    // These are paths and a source text, not loaded objects: fillPropRows loads the pictures for
    // each new row and sends the text through Localization.
    const char* icon;
    const char* name;
    const char* text;
};
// Order and count matter: fillPropRows reads entry row - 1 for rows 1 to 5, and shows the third
// entry as the one already held.
const PropRow kPropRows[] = {
    {"scence/mainscene/nailaokuai.png", "scence/mainscene/meiweinailaozhuan.png", "每次游戏都会消耗一块奶酪哦！ "},
    {"scence/mainscene/wudi.png", "scence/mainscene/wudijiasu.png", "在前两关，你就是神！ "},
    {"scence/mainscene/shouhumuou.png", "scence/mainscene/shouhu.png", "其实就是第二条生命，不夸张！ "},
    {"scence/mainscene/wan.png", "scence/mainscene/kuaidao.png", "所有小蝶留下的味道都是我的！ "},
    {"scence/mainscene/jiangzhuang.png", "scence/mainscene/chihuo.png", "吃饭都不疯狂,还能干点啥!干点啥!!!"},
};

bool isHubFile(const std::string& file)
{
    // Matches the whole path relative to the asset root, with forward slashes. hud leaves out the
    // files listed here, so a hub dialog not on the list turns up on the HUD sheet.
    return std::find(std::begin(kHubFiles), std::end(kHubFiles), file) != std::end(kHubFiles);
}

int toInt(const ValueMap& m, const char* key)
{
    // A missing key and text that is not a number both read as 0, and a fraction is cut off: 12.5
    // gives 12.
    auto it = m.find(key);
    return it == m.end() ? 0 : std::atoi(it->second.c_str());
}

// A cell big enough for the armature's bounds at `scale`, with room for what moves past them.
Size cellFor(const ArmatureData& data, float scale, float rotation)
{
    // Bounds of 200 x 100 at scale 0.5 come to 100 x 50, so the cell is 100 * 1.2 + 16 = 136 wide
    // and 50 * 1.2 + 30 = 90 high. The extra height also holds the label.
    float w = data.bounds.size.width * scale, h = data.bounds.size.height * scale;
    // A quarter turn lays the figure on its side. For -90 the remainder is 90, so width and height
    // change places; 0 and 180 give 0 and keep them.
    if (std::fmod(std::fabs(rotation), 180.0f) > 45) std::swap(w, h);
    // The limits keep small figures' labels readable and stop a large one from growing wider than
    // the sheet or taller than 400.
    return Size(std::clamp(w * 1.2f + 16, 100.0f, kWidth), std::clamp(h * 1.2f + 30, 84.0f, 400.0f));
}

// Every asset that cannot be drawn is printed and counted, so the run can fail at the end.
int g_failures = 0;

// The attribute lets the compiler check the arguments against the format, as it does for printf.
void complain(const char* format, ...) __attribute__((format(printf, 1, 2)));
void complain(const char* format, ...)
{
    std::fputs("contact_sheet: ", stderr);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    // The count outlives the sheet being drawn, so writeAll can report failure even when each
    // picture file was written. Callers end their format with a newline, since none is added here.
    ++g_failures;
}

// The wheel's row, then the five props' as the game fills them (the third held, so its buy button hides).
void fillPropRows(ui::ScrollView* list)
{
    // Rows are stacked by doLayout, so they are given no positions of their own; the heights
    // summed in length set how far the list reaches.
    list->setLayoutType(ui::LayoutType::Vertical);
    float length = 0;
    // Row 0 is the wheel's and stays as the UI file has it. Rows 1 to 5 take their pictures and
    // texts from kPropRows.
    for (int row = 0; row <= 5; ++row) {
        ui::Widget* item = ui::UIReader::widgetFromFile("scence/mainscene/beizhanscene_item.json");
        if (!item) {
            complain("scence/mainscene/beizhanscene_item.json: %s\n", ui::UIReader::lastError().c_str());
            // The same file is read for each row, so going on after a failure would only repeat
            // the complaint.
            break;
        }
        if (row > 0) {
            const PropRow& p = kPropRows[row - 1];
            // dynamic_cast gives null both for a missing widget and for one of another type, so a
            // row without this part just keeps its other contents.
            if (auto* icon = dynamic_cast<ui::ImageView*>(item->findByName("ImageView_touxiang"))) icon->loadTexture(p.icon);
            if (auto* name = dynamic_cast<ui::ImageView*>(item->findByName("ImageView_piaoqian"))) name->loadTexture(p.name);
            if (auto* coin = dynamic_cast<ui::ImageView*>(item->findByName("ImageView_zorgold")))
                coin->loadTexture("scence/mainscene/gold.png");
            if (auto* text = dynamic_cast<ui::Label*>(item->findByName("Label_explain")))
                text->setText(Localization::getInstance().text(p.text));
            if (auto* count = dynamic_cast<ui::Label*>(item->findByName("Label_shuliang")))
                count->setText(row == 3 ? "×1" : "×0");
            if (auto* price = dynamic_cast<ui::LabelAtlas*>(item->findByName("LabelAtlas_num")))
                price->setStringValue(std::to_string(row * 100));
            // A prop already held hides its buy button and shows the badge under it.
            if (row == 3)
                if (ui::Widget* buy = item->findByName("Button_buy")) buy->setVisible(false);
        }
        list->addChild(item);
        length += item->getContentSize().height;
    }
    // The inner container must hold all the rows before the layout runs; its width stays that of
    // the list, so the rows only run downwards.
    list->setInnerContainerSize(Size(list->getContentSize().width, length));
    list->doLayout();
}

} // namespace

// Indexes the animation files by name without extension, so a/b/fish.ExportJson is found as "fish"
// and stored relative to the root. The other methods ask by that name, so it must equal the
// armature's own name. An unreadable folder ends the walk without throwing, and lookups of names
// not reached by then complain.
AssetSheets::AssetSheets(const std::string& assetRoot) : m_root(assetRoot)
{
    std::error_code ec;
    for (fs::recursive_directory_iterator it(assetRoot, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".ExportJson") continue;
        m_descriptions[it->path().stem().string()] = fs::relative(it->path(), assetRoot).string();
    }
}

// Finds the file for the name, registers it and builds the armature, or complains and returns
// null. The pose is not set yet on return: the sheet applies it later through whenOnStage, so an
// unknown movement is also reported only then.
Armature* AssetSheets::armature(SheetBuilder& sheet, const std::string& name, const std::string& movement,
                                float frame)
{
    auto it = m_descriptions.find(name);
    if (it == m_descriptions.end()) {
        complain("no animation file for \"%s\"\n", name.c_str());
        return nullptr;
    }
    // The file has to be registered before create, which looks the armature up by name.
    Armature* a = ArmatureDataManager::getInstance()->addArmatureFileInfo(it->second) ? Armature::create(name) : nullptr;
    if (!a) {
        complain("%s does not give an armature \"%s\"\n", it->second.c_str(), name.c_str());
        return nullptr;
    }
    auto data = ArmatureDataManager::getInstance()->getArmatureData(name);
    // The frame rate turns a frame number into seconds below. Data without a usable rate counts as
    // 30 frames a second, which also avoids dividing by zero.
    float fps = data && data->frameRate > 0 ? data->frameRate : 30;
    // Posed only once on stage: entering the stage would restart the clock. Held, in case the
    // caller drops it.
    sheet.whenOnStage([held = RefPtr<Armature>(a), movement, frame, fps] {
        if (!held->getAnimation()->play(movement))
            complain("%s has no movement \"%s\"\n", held->getArmatureName().c_str(),
                         movement.c_str());
        // play starts at the first frame and a single update moves the clock on: frame 12 at 24
        // frames a second is half a second. Frame 0 needs no step.
        if (frame > 0) held->getAnimation()->update(frame / fps);
    });
    return a;
}

// Draws one cell for each of `moments` points in each movement, spread from its first frame to its
// last. placeY is the height of the actor's origin as a part of the cell, and a cellSize without
// width means the size is worked out from the bounds.
void AssetSheets::movements(SheetBuilder& sheet, const std::string& name, float scale, float rotation, int moments,
                            float placeY, engine::Size cellSize)
{
    auto it = m_descriptions.find(name);
    if (it == m_descriptions.end() || !ArmatureDataManager::getInstance()->addArmatureFileInfo(it->second)) {
        complain("cannot load \"%s\"\n", name.c_str());
        return;
    }
    auto data = ArmatureDataManager::getInstance()->getArmatureData(name);
    if (!data) return;
    Size size = cellSize.width > 0 ? cellSize : cellFor(*data, scale, rotation);
    for (size_t i = 0; i < data->movements.size(); ++i) {
        const MovementData& m = data->movements[i];
        // Told before the cells are made, because the sheet needs the number and size of the
        // coming cells to keep one movement's moments together.
        sheet.keepTogether(moments, size);
        for (int k = 0; k < moments; ++k) {
            // Frames count from 0, so the last is duration - 1. A duration of 25 with three
            // moments gives frames 0, 12 and 24, and max keeps an empty movement at 0.
            float last = std::max(0.0f, m.duration - 1);
            // One moment means the first frame; the division by moments - 1 would otherwise be by
            // zero.
            float frame = moments > 1 ? std::round(last * k / (moments - 1)) : 0;
            std::string label = std::to_string(i) + " " + m.name + " f" + std::to_string(static_cast<int>(frame));
            // The cell comes before the armature, so a figure that cannot be made still leaves a
            // labelled gap where it belongs.
            Node* c = sheet.cell(size, label);
            if (Armature* a = armature(sheet, name, m.name, frame)) {
                a->setScale(scale);
                a->setRotation(rotation);
                // Uses the size of the cell that was actually made rather than the size asked for.
                a->setPosition(c->getContentSize().width / 2, c->getContentSize().height * placeY);
                c->addChild(a);
            }
        }
    }
}

// Draws the left end of a map off screen on a stage of its own and returns its main colour, used
// as the ground behind the sheets. If the map or the renderer cannot be made, the sky already in
// m_sky is kept.
Color4B AssetSheets::skyOf(const std::string& map)
{
    Harness h(Size(800, 480));
    TMXTiledMap* tmx = TMXTiledMap::create(map);
    if (!tmx) return m_sky;
    Scene* scene = Scene::create();
    scene->addChild(tmx);
    h.runScene(scene);
    auto renderer = SdlRenderer::createOffscreen(800, 480);
    if (!renderer) return m_sky;
    renderer->beginFrame();
    Director::getInstance()->drawScene(*renderer);
    // Pixels are read back below, so the queued drawing has to be flushed first.
    renderer->flush();
    // The backdrop's most common colour across the middle row is its sky.
    std::map<std::uint32_t, int> counts;
    // Every second pixel at half height gives 400 samples, enough to outvote whatever stands in
    // front of the sky.
    for (int x = 0; x < 800; x += 2) {
        Color4B c = renderer->readPixel(x, 240);
        // Red, green and blue are packed into one number as 0xRRGGBB so they can serve as a map
        // key; the return below shifts them apart again.
        ++counts[(c.r << 16) | (c.g << 8) | c.b];
    }
    // The loop has filled at least one entry, so best can be read without a check. On a tie the
    // smaller packed colour wins, as the map is sorted by key.
    auto best = std::max_element(counts.begin(), counts.end(),
                                 [](const auto& a, const auto& b) { return a.second < b.second; });
    return Color4B((best->first >> 16) & 255, (best->first >> 8) & 255, best->first & 255, 255);
}

// A failed save both counts as a failure and returns false, so the sheet method's own result tells
// its caller too.
bool AssetSheets::finish(SheetBuilder& sheet, const std::string& path)
{
    std::string error;
    if (!sheet.save(path, error)) {
        complain("%s\n", error.c_str());
        return false;
    }
    std::printf("wrote %s\n", path.c_str());
    return true;
}

// Shows the four fly figures in fixed cells of 1200 / 9, about 133 wide, so three movements with
// three moments each fill a row. The top views are turned by -90, the angle level uses for turned
// maps.
bool AssetSheets::flies(const std::string& path)
{
    SheetBuilder sheet(kWidth, m_light, m_sky);
    sheet.heading("player's fly, side view: cy1cmstandby at game scale 0.51");
    movements(sheet, "cy1cmstandby", kHeroScale, 0, 3, 0.5f, kFlyCell);
    sheet.heading("player's fly, top view for turned levels: cy1fs00, turned -90 as the game does, scale 0.51");
    movements(sheet, "cy1fs00", kHeroScale, -90, 3, 0.5f, kFlyCell);
    sheet.heading("companion, side view: cycmhuangcang at scale 0.45");
    movements(sheet, "cycmhuangcang", kBuddyScale, 0, 3, 0.5f, kFlyCell);
    sheet.heading("companion, top view: cyfshuang00, turned -90, scale 0.45");
    movements(sheet, "cyfshuang00", kBuddyScale, -90, 3, 0.5f, kFlyCell);
    return finish(sheet, path);
}

// Shows what a fly meets during a run, section by section. Most figures go through movements; the
// countdown and the plain pictures are placed by hand, because one hangs on another actor and the
// others have no animation.
bool AssetSheets::barriers(const std::string& path)
{
    SheetBuilder sheet(kWidth, m_light, m_sky);
    sheet.heading("food at each bite stage (scale 1)");
    // One moment is enough here, as each bite stage is a movement of its own.
    for (const char* food : {"fish", "rou", "dangao", "shit"}) movements(sheet, food, 1, 0, 1);

    sheet.heading("countdown on a fish, hung at the food's bottom-left corner as the game does");
    if (auto data = ArmatureDataManager::getInstance()->addArmatureFileInfo(m_descriptions["chishidaojishi"])
                        ? ArmatureDataManager::getInstance()->getArmatureData("chishidaojishi")
                        : nullptr) {
        // The movement list comes from the registered data, so a movement added to the file
        // appears here without a change to the code.
        for (const MovementData& m : data->movements) {
            for (int k = 0; k < 4; ++k) {
                // Four moments from first to last frame: a duration of 31 gives frames 0, 10, 20
                // and 30.
                float frame = std::round(std::max(0.0f, m.duration - 1) * k / 3);
                Node* c = sheet.cell(Size(150, 150), m.name + " f" + std::to_string(static_cast<int>(frame)));
                Armature* food = armature(sheet, "fish", "whole", 0);
                Armature* count = armature(sheet, "chishidaojishi", m.name, frame);
                if (!food || !count) continue;
                food->setPosition(75, 55);
                // Added to the food and not to the cell, so without a position of its own the
                // countdown sits at the food's origin.
                food->addChild(count, 10);
                c->addChild(food);
            }
        }
    }
    sheet.heading("sweet (scale 1), patrol and net-casting spiders (scale 0.4), net");
    movements(sheet, "xiangwei", 1, 0, 3);
    movements(sheet, "xunluozhu", kSpiderScale, 0, 3);
    movements(sheet, "sawangzhu", kSpiderScale, 0, 3);
    movements(sheet, "sawang", kSpiderScale, 0, 4);
    sheet.heading("thread (at the spider's scale), web (scale 1), frog (0.7) and its tongue");
    // Each picture carries its own scale: the thread is shrunk with the spiders, the tongue keeps
    // its full size.
    for (auto [file, scale] : {std::pair<const char*, float>{"roles/sawang/tuwang.png", kSpiderScale},
                               {"roles/qingwa/shetou.png", 1.0f}}) {
        Sprite* s = Sprite::create(file);
        if (!s) {
            complain("cannot load %s\n", file);
            continue;
        }
        Size sz = s->getContentSize();
        // The cell grows with the scaled picture. A width of 300 at 0.4 needs 120 + 30 = 150,
        // while a narrow one gets 110 so that its file name fits.
        Node* c = sheet.cell(Size(std::max(110.0f, sz.width * scale + 30), std::max(120.0f, sz.height * scale + 36)),
                             fs::path(file).filename().string());
        s->setScale(scale);
        s->setPosition(c->getContentSize().width / 2, c->getContentSize().height / 2);
        c->addChild(s);
    }
    movements(sheet, "cemianwangdou00", 1, 0, 3);
    movements(sheet, "qingwa", kFrogScale, 0, 3);
    sheet.heading("sewage pieces and old water (scale 1), exhaust (scale 1, unturned)");
    for (const char* water : {"guankou", "luoshui", "luoshui2", "wushui"}) movements(sheet, water, 1, 0, 3);
    movements(sheet, "penqi", 1, 0, 4);
    sheet.heading("drip and rosin (barrier scale 0.5): fall, then impact");
    // They fall from well above the impact area their bounds describe.
    movements(sheet, "yudi", kBarrierScale, 0, 3, 0.2f, Size(100, 300));
    movements(sheet, "songzhiqiu", kBarrierScale, 0, 3, 0.2f, Size(100, 300));
    sheet.heading("the six bubbles (scale 1)");
    for (const char* b : {"bianshenqiu", "yinshen", "shouhumuou", "wudijiasu", "chihuozhengshu", "kuaidaowanlilai"})
        movements(sheet, b, 1, 0, 2);
    return finish(sheet, path);
}

// Shows effects on their own, and where they belong to another figure, on that figure: the
// guardian's on the fly, the loading animation over its doors.
bool AssetSheets::effects(const std::string& path)
{
    SheetBuilder sheet(kWidth, m_light, m_sky);
    sheet.heading("hit effect (scale 1)");
    movements(sheet, "pengzhuangtexiao", 1, 0, 4);
    sheet.heading("guardian: revive effect and following puppet, hung on the player's fly (0.51)");
    for (const char* effect : {"muouxiaoguo", "shgqgensui"}) {
        auto data = ArmatureDataManager::getInstance()->addArmatureFileInfo(m_descriptions[effect])
                        ? ArmatureDataManager::getInstance()->getArmatureData(effect)
                        : nullptr;
        if (!data) continue;
        for (const MovementData& m : data->movements) {
            for (int k = 0; k < 4; ++k) {
                float frame = std::round(std::max(0.0f, m.duration - 1) * k / 3);
                Node* c = sheet.cell(Size(150, 150), std::string(effect) + " " + m.name + " f" +
                                                         std::to_string(static_cast<int>(frame)));
                // Both figures are asked for the same frame number, each converted to seconds with
                // its own frame rate.
                Armature* fly = armature(sheet, "cy1cmstandby", "cy1cmfly", frame);
                Armature* fx = armature(sheet, effect, m.name, frame);
                if (!fly || !fx) continue;
                fly->setScale(kHeroScale);
                fly->setPosition(75, 50);
                // As a child of the fly the effect shrinks with it to 0.51, so it gets no scale of
                // its own.
                fly->addChild(fx, 10);
                c->addChild(fly);
            }
        }
    }
    sheet.heading("level banner (scale 1)");
    movements(sheet, "guanqia", 1, 0, 4);
    sheet.heading("loading animation, and the loading screen with both doors closed");
    movements(sheet, "loading", 1, 0, 4);
    Node* screen = sheet.cell(Size(800, 480), "loading screen: ZUO.png, YOU.png, loading");
    Sprite* left = Sprite::create("scence/zhandou/ZUO.png");
    Sprite* right = Sprite::create("scence/zhandou/YOU.png");
    if (left && right) {
        float w = left->getContentSize().width;
        Size area = screen->getContentSize();
        // Each door is pushed flush against its side by half its own width: a door 400 wide stands
        // at x 200 on the left and 600 on the right.
        left->setPosition(w / 2, area.height / 2);
        right->setPosition(area.width - right->getContentSize().width / 2, area.height / 2);
        screen->addChild(left);
        screen->addChild(right);
    } else {
        complain("cannot load the loading doors\n");
    }
    if (Armature* a = armature(sheet, "loading", "Animation1", 10)) {
        a->setPosition(screen->getContentSize().width / 2, screen->getContentSize().height / 2);
        // Depth 100 keeps the animation in front of both doors, which have the default depth.
        screen->addChild(a, 100);
    }
    return finish(sheet, path);
}

// Collects single pictures, small scenes and then the UI files that are not the hub's. Two of the
// lists come from the folders under the asset root, so new files join the sheet by themselves.
// writeAll runs it once for each language.
bool AssetSheets::hud(const std::string& path)
{
    SheetBuilder sheet(kWidth, m_light, m_sky);
    sheet.heading("HUD pictures at design size");
    const char* pictures[] = {
        "scence/fightUI_1/nengliang.png", "scence/fightUI_1/huangse.png", "scence/fightUI_1/hong.png",
        "scence/mainscene/taskjindutiao.png", "scence/mainscene/taskjindutiaodiceng.png", "scence/mainscene/star.png",
        "ui/kuang.png", "scence/mainscene/shouhumuou.png", "scence/mainscene/qiannengyao.png",
        "scence/mainscene/shiwuzhuanhuanji.png", "scence/mainscene/jiangzhuang.png", "scence/mainscene/nailaokuai.png",
        "scence/mainscene/wan.png", "scence/mainscene/qiaokeli.png"};
    // Shared by the fixed lists and the one read from disk. The picture is loaded before its cell
    // is made, so a missing file costs a complaint but leaves no gap.
    auto picture = [&](const std::string& file) {
        Sprite* s = Sprite::create(file);
        if (!s) {
            complain("cannot load %s\n", file.c_str());
            return;
        }
        Size sz = s->getContentSize();
        Node* c = sheet.cell(Size(std::clamp(sz.width + 24, 110.0f, kWidth), sz.height + 36),
                             fs::path(file).filename().string());
        s->setPosition(c->getContentSize().width / 2, c->getContentSize().height / 2);
        c->addChild(s);
    };
    for (const char* p : pictures) picture(p);
    // The picture is cut into 24 x 32 pieces counted from '0'. In ASCII ':' and ';' follow '9', so
    // they are pieces 10 and 11. Twelve pieces are 288 wide and fit the cell's 330.
    if (LabelAtlas* digits = LabelAtlas::create("0123456789:;", "labelatlasimg.png", 24, 32, '0')) {
        Node* c = sheet.cell(Size(330, 70), "labelatlasimg.png: 0123456789:;");
        digits->setAnchorPoint(Vec2(0.5f, 0.5f));
        digits->setPosition(165, c->getContentSize().height / 2);
        c->addChild(digits);
    }
    sheet.heading("the player's fly with its eat count and eat bar, and the mood bubbles (ui/littleface.plist)");
    if (Armature* fly = armature(sheet, "cy1cmstandby", "cy1cmeat2", 4)) {
        Node* c = sheet.cell(Size(150, 130), "fly, eat count, eat bar");
        fly->setScale(kHeroScale);
        fly->setPosition(75, 45);
        // The count and bar are the fly's children, so they shrink with it.
        if (LabelAtlas* n = LabelAtlas::create("12", "labelatlasimg.png", 24, 32, '0')) {
            n->setAnchorPoint(Vec2(0.5f, 0.5f));
            // The position is in the fly's own units: 20 here and 40 for the bar come out at about
            // 10 and 20 on the sheet after the fly's 0.51.
            n->setPositionY(20);
            fly->addChild(n, 100);
        }
        Sprite* back = Sprite::create("scence/mainscene/taskjindutiaodiceng.png");
        Sprite* bar = Sprite::create("scence/mainscene/taskjindutiao.png");
        if (back && bar) {
            for (Sprite* s : {back, bar}) {
                // The fly's scale applies as well, so the bar ends up at about a quarter of its
                // picture's size.
                s->setScale(0.5f);
                s->setPositionY(40);
            }
            // The empty bar has to lie under the filled one, so the depths rise from one to the
            // next, both above the count's 100.
            fly->addChild(back, 101);
            fly->addChild(bar, 102);
        }
        c->addChild(fly);
    }
    // Frames can be made by name only after their sheet has been read, so the bubbles are skipped
    // as a group if that fails.
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/littleface.plist")) {
        complain("cannot load ui/littleface.plist\n");
    } else {
        for (const char* f : {"face_bg.png", "face_npcbushi.png", "face_yunhou.png", "face_xwhou.png", "esile.png",
                              "face_qingwa.png", "haoe.png"}) {
            Sprite* s = Sprite::createWithSpriteFrameName(f);
            if (!s) {
                complain("ui/littleface.plist has no frame %s\n", f);
                continue;
            }
            Node* c = sheet.cell(Size(std::max(110.0f, s->getContentSize().width + 24), s->getContentSize().height + 36),
                                 f);
            s->setPosition(c->getContentSize().width / 2, c->getContentSize().height / 2);
            c->addChild(s);
        }
    }
    // Pictures drawn with words: each language has its own (assets/en/ holds the English ones).
    std::vector<std::string> worded;
    std::error_code wordedError;
    for (fs::recursive_directory_iterator it(m_root + "/en", wordedError), end; !wordedError && it != end;
         it.increment(wordedError))
        if (it->path().extension() == ".png") worded.push_back(fs::relative(it->path(), m_root + "/en").string());
    // A folder is walked in no fixed order; sorting keeps the layout the same from run to run.
    std::sort(worded.begin(), worded.end());
    // Without an English folder the walk ends at once, and the heading is left out with its
    // pictures.
    if (!worded.empty()) sheet.heading("pictures with words, in the sheet's language");
    for (const std::string& p : worded) picture(p);
    sheet.heading("death panels");
    for (const char* p : {"scence/mainscene/die_tilibuzu.png", "scence/mainscene/die_zhizhu1.png",
                          "scence/mainscene/die_zhizhu2.png", "scence/mainscene/die_zhizhu3.png",
                          "scence/mainscene/qingwa.png", "scence/mainscene/die_shuiguan.png",
                          "scence/mainscene/die_penqi.png", "scence/mainscene/hupao.png"})
        picture(p);

    // Every UI file there is, at design size: the HUD and the dialogs.
    std::vector<std::string> uiFiles;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(m_root, ec), end; !ec && it != end; it.increment(ec)) {
        std::string rel = fs::relative(it->path(), m_root).string();
        // Language folders hold variants (drawn through the language) and tables, not screens of their own.
        bool languageFile = rel.rfind("lang/", 0) == 0 || rel.rfind("en/", 0) == 0;
        // Asking for a slash leaves out JSON files lying directly in the root.
        if (it->path().extension() == ".json" && rel.find('/') != std::string::npos && !isHubFile(rel) && !languageFile)
            uiFiles.push_back(rel);
    }
    std::sort(uiFiles.begin(), uiFiles.end());
    if (!uiFiles.empty()) sheet.heading("UI files at design size (800 x 480), on a screen 1200 wide");
    for (const std::string& f : uiFiles) {
        ui::Widget* w = ui::UIReader::widgetFromFile(f);
        if (!w) {
            complain("%s: %s\n", f.c_str(), ui::UIReader::lastError().c_str());
            // 480 for the screen and 16 for the label band, as in hubScreen.
            continue;
        }
        // A full-width cell: what spills past 800 is what a wider phone shows.
        Node* c = sheet.cell(Size(kWidth, 496), f + " (the design width ends at the line)");
        // Dialogs dim more than the screen; clipped so the dim stays in its own cell.
        ui::Panel* frame = ui::Panel::create();
        frame->setSize(c->getContentSize());
        frame->setClippingEnabled(true);
        frame->addChild(w);
        c->addChild(frame);
        // A red line two points wide marks where the 800-wide design ends. It is added to the cell
        // and not to the clipped frame, at depth 1000 to stay in front.
        LayerColor* edge = LayerColor::create(Color4B(200, 40, 40, 255), 2, c->getContentSize().height);
        edge->setPosition(800, 0);
        c->addChild(edge, 1000);
    }
    return finish(sheet, path);
}

// Draws one hub screen of the given width, closed or with the preparation panel open. Both share
// the backdrop, widgets, fly, countdown and leaderboard; after the icon sparkles the closed form
// returns early and the open one goes on to hide widgets and add its panel. The backdrop and the
// main UI file are needed, so a failure there ends the screen.
void AssetSheets::hubScreen(SheetBuilder& sheet, float width, bool panelOpen)
{
    const std::string title = std::to_string(static_cast<int>(width)) + " x 480" +
                              (panelOpen ? ", preparation panel open, points full" : ", 3 points, next in 09:10");
    // 16 points more for the cell's label band under the screen.
    Node* c = sheet.cell(Size(width, 496), title);
    ui::Panel* screen = ui::Panel::create();
    screen->setSize(Size(width, 480));
    // Narrow screens cut the 800-wide design, and without clipping the overhang would show in the
    // neighbouring cells.
    screen->setClippingEnabled(true);
    c->addChild(screen);
    // As the hub builds itself: backdrop centred with its decoration, the screen hugging the right edge,
    // the display fly with its name, the countdown centred at the top.
    Sprite* backdrop = Sprite::create("scence/mainscene/beijing.jpg");
    if (!backdrop) {
        complain("cannot load scence/mainscene/beijing.jpg\n");
        return;
    }
    // Centred, so a narrow screen loses the same amount of backdrop on both sides.
    backdrop->setPosition(width / 2, 240);
    screen->addChild(backdrop);
    if (Armature* deco = armature(sheet, "babakaishiBG", "Animation1", 60)) {
        // A child is placed in its parent's units from the parent's corner, so half the backdrop's
        // size is its middle.
        deco->setPosition(backdrop->getContentSize().width / 2, backdrop->getContentSize().height / 2);
        backdrop->addChild(deco, 1);
    }
    ui::Widget* ui = ui::UIReader::widgetFromFile("scence/mainscene/mainscene.json");
    if (!ui) {
        complain("scence/mainscene/mainscene.json: %s\n", ui::UIReader::lastError().c_str());
        return;
    }
    // Half of the 800-wide design is 400, so its right edge meets the screen's at each width. At
    // 640 the middle is at 240 and the left 160 points are cut off; at 1066 it is at 666 and 266
    // points stay free on the left.
    ui->setPosition(width - 400, 240);
    screen->addChild(ui, 2);
    if (Armature* fly = armature(sheet, "cy1cmstandby", "cy1cmfly", 3)) {
        fly->setScale(kHeroScale);
        fly->setPosition(200, 240);
        if (Label* name = Label::create("佚名", "Arial", 50)) {
            // In the fly's units: the name is its child and shrinks with it to 0.51, which is why
            // the font size is 50.
            name->setPosition(20, 100);
            fly->addChild(name);
        }
        screen->addChild(fly, 2);
    }
    const float countdownX = width / 2 + 20;
    if (Label* countdown = Label::create(panelOpen ? "" : "09:10", "Arial", 30)) {
        // Half the label's height plus a gap of 4 below the top edge: a label 40 high has its
        // middle at 480 - 20 - 4 = 456.
        countdown->setPosition(countdownX, 480 - countdown->getContentSize().height / 2 - 4);
        screen->addChild(countdown, 2);
        if (panelOpen) {
            if (Sprite* full = Sprite::create("scence/shuxing/max.png")) {
                full->setPosition(countdownX - 30, 480 - 21);
                screen->addChild(full, 2);
            }
        }
    }
    // The leaderboard as the game fills it: the player's own row, then a row per player.
    if (auto* own = dynamic_cast<ui::Label*>(ui->findByName("Label_top_name"))) own->setText("佚名");
    if (auto* board = dynamic_cast<ui::ScrollView*>(ui->findByName("ScrollView_paihang"))) {
        board->setLayoutType(ui::LayoutType::Vertical);
        // Sample rows, already in falling order of score, because the rank is simply counted up as
        // they are added.
        const std::tuple<const char*, const char*, const char*> players[] = {
            {"嗡嗡嗡", "lv.12", "48210"}, {"小飞侠", "lv.9", "30544"}, {"苍蝇王", "lv.7", "21870"}};
        float length = 0;
        int rank = 1;
        for (const auto& [name, level, score] : players) {
            ui::Widget* row = ui::UIReader::widgetFromFile("scence/mainscene/paihangbang.json");
            if (!row) {
                complain("scence/mainscene/paihangbang.json: %s\n", ui::UIReader::lastError().c_str());
                break;
            }
            if (auto* l = dynamic_cast<ui::Label*>(row->findByName("Label_name"))) l->setText(name);
            if (auto* l = dynamic_cast<ui::Label*>(row->findByName("Label_level"))) l->setText(level);
            if (auto* a = dynamic_cast<ui::LabelAtlas*>(row->findByName("LabelAtlas_gold"))) a->setStringValue(score);
            if (auto* a = dynamic_cast<ui::LabelAtlas*>(row->findByName("LabelAtlas_xuhao")))
                a->setStringValue(std::to_string(rank++));
            board->addChild(row);
            length += row->getContentSize().height;
        }
        // As in fillPropRows, the summed row heights are set before the layout places the rows.
        board->setInnerContainerSize(Size(board->getContentSize().width, length));
        board->doLayout();
    }
    const int shown = panelOpen ? 5 : 3;
    // The five point pictures are numbered from 0, so with three points numbers 3 and 4 are
    // hidden. With five the loop does not run.
    for (int i = shown; i < 5; ++i)
        if (ui::Widget* point = ui->findByName("ImageView_dongli_" + std::to_string(i))) point->setVisible(false);
    // One animation file serves both icons: each has a movement of its own and an offset that sets
    // the sparkle on its picture. hub repeats these pairs and must stay in step.
    for (auto [icon, movement, at] : {std::tuple<const char*, const char*, Vec2>{"ImageView_baoshi", "Animation1", Vec2(0, 0)},
                                      {"ImageView_gold", "Animation2", Vec2(5, 2)}}) {
        ui::Widget* w = ui->findByName(icon);
        Armature* sparkle = armature(sheet, "baoshixiaoguo", movement, 8);
        if (w && sparkle) {
            sparkle->setPosition(at);
            w->addChild(sparkle);
        }
    }
    ui::Widget* start = ui->findByName("Button_beizhan");
    if (!panelOpen) {
        Armature* glow = armature(sheet, "beizhanxiaoguo", "Animation1", 20);
        // The start button carries the glow only while the panel is closed; in the open form the
        // glow moves to the panel's own button.
        if (start && glow) start->addChild(glow);
        return;
    }
    // The leaderboard and the start button are hidden, not removed. They lie above the panel in
    // depth and would otherwise cover it.
    if (ui::Widget* board = ui->findByName("Panel_paihang")) board->setVisible(false);
    if (start) start->setVisible(false);
    ui::Widget* panel = ui::UIReader::widgetFromFile("scence/mainscene/beizhanscene.json");
    if (!panel) {
        complain("scence/mainscene/beizhanscene.json: %s\n", ui::UIReader::lastError().c_str());
        return;
    }
    if (auto* list = dynamic_cast<ui::ScrollView*>(panel->findByName("ScrollView_list"))) fillPropRows(list);
    // The game adds the panel to the hub at its default depth, so it lies under the screen's widgets.
    ui::Widget* holder = ui::Panel::create();
    // Centres the 800-wide panel: the offset is 133 on a 1066-wide screen, 0 at 800 and -80 at
    // 640, where both sides are cut by 80.
    holder->setPosition(Vec2((width - 800) / 2, 0));
    holder->addChild(panel);
    // The backdrop has the same depth but was added earlier, so the panel is drawn over it and
    // still under the widgets at depth 2.
    screen->addChild(holder, 0);
    Armature* glow = armature(sheet, "beizhanxiaoguo", "Animation2", 20);
    if (ui::Widget* begin = panel->findByName("Button_begin"); begin && glow) {
        glow->setPosition(-10, 2);
        begin->addChild(glow);
    }
}

// Shows the hub closed and open at three widths, then its moving parts up close, the wheel before
// and after a spin, the prize pictures and the dialogs. Offsets and movement names repeat those in
// hubScreen, so a change to one needs the other.
bool AssetSheets::hub(const std::string& path)
{
    SheetBuilder sheet(kWidth, m_light, m_sky);
    sheet.heading("the hub as the game builds it: backdrop and its decoration, screen at (width - 400, 240), fly at (200, 240)");
    for (float width : {1066.0f, 800.0f, 640.0f}) hubScreen(sheet, width, false);
    sheet.heading("the hub with the preparation panel open (centred, under the screen's widgets), glow moved to its start");
    for (float width : {1066.0f, 800.0f, 640.0f}) hubScreen(sheet, width, true);
    sheet.heading("start glow (on a 232 x 88 button) and icon sparkles, at four moments");
    for (auto [name, movement, frames] : {std::tuple<const char*, const char*, int>{"beizhanxiaoguo", "Animation1", 48},
                                          {"beizhanxiaoguo", "Animation2", 36}}) {
        for (int k = 0; k < 4; ++k) {
            // Spreads four moments over the movement: 48 frames give 0, 16, 31 and 47, and 36 give
            // 0, 12, 23 and 35.
            float frame = std::round((frames - 1) * k / 3.0f);
            Node* c = sheet.cell(Size(290, 130), std::string(name) + " " + movement + " f" +
                                                     std::to_string(static_cast<int>(frame)));
            Sprite* button = Sprite::create("scence/mainscene/anniu_da.png");
            Armature* glow = armature(sheet, name, movement, frame);
            if (!button || !glow) continue;
            button->setPosition(145, 70);
            // Animation2 is the glow of the panel's button, so it gets the same shift as there.
            glow->setPosition(std::string(movement) == "Animation2" ? Vec2(-10, 2) : Vec2(0, 0));
            button->addChild(glow);
            c->addChild(button);
        }
    }
    // Each sparkle's brightest moments, and one between them.
    for (auto [icon, movement, moments, at] :
         {std::tuple<const char*, const char*, std::array<int, 4>, Vec2>{"scence/mainscene/zuanshi.png", "Animation1",
                                                                        {5, 23, 41, 50}, Vec2(0, 0)},
          {"scence/mainscene/jinbi.png", "Animation2", {11, 35, 57, 66}, Vec2(5, 2)}}) {
        for (int frame : moments) {
            Node* c = sheet.cell(Size(140, 100), std::string(movement) + " f" + std::to_string(static_cast<int>(frame)));
            Sprite* s = Sprite::create(icon);
            Armature* sparkle = armature(sheet, "baoshixiaoguo", movement, frame);
            if (!s || !sparkle) continue;
            // Enlarges the icon and, through it, the sparkle, so the offset between them still
            // fits.
            s->setScale(1.5f);
            s->setPosition(70, 54);
            sparkle->setPosition(at);
            s->addChild(sparkle);
            c->addChild(s);
        }
    }
    sheet.heading("the lucky wheel over the hub as the wheel builds itself: before the spin, and stopped on prize 5 (154 degrees)");
    // Both states are built from the same parts; spun chooses the middle picture and its depth,
    // the arrow's angle and whether the prize is shown.
    for (bool spun : {false, true}) {
        Node* cell = sheet.cell(Size(800, 496), spun ? "stopped: cap, prize picture 5, its name" : "before the spin: start button");
        ui::Panel* c = ui::Panel::create();
        c->setSize(Size(800, 480));
        c->setClippingEnabled(true);
        cell->addChild(c);
        Sprite* backdrop = Sprite::create("scence/mainscene/beijing.jpg");
        if (backdrop) {
            backdrop->setPosition(400, 240);
            c->addChild(backdrop);
        }
        // A plain holder at depth 3 keeps the whole wheel above the backdrop, and the depths of
        // its parts count only among themselves.
        Node* wheel = Node::create();
        c->addChild(wheel, 3);
        // Depths as the wheel uses them: the middle shows through the disc's open centre.
        const std::tuple<const char*, Vec2, int, float> parts[] = {
            {spun ? "diceng2.png" : "kaishichoujiang.png", Vec2(400, 239), spun ? 2 : 1, 0},
            {"diceng.png", Vec2(400, 240), 10, 0},
            {"jiantou.png", Vec2(400, 240), 11, spun ? 154.0f : 0.0f},
            {"dizuo.png", Vec2(400, 60), 15, 0},
        };
        for (const auto& [file, at, depth, turn] : parts) {
            Sprite* part = Sprite::create(file);
            if (!part) {
                complain("cannot load %s\n", file);
                continue;
            }
            part->setPosition(at);
            part->setRotation(turn);
            wheel->addChild(part, depth);
        }
        if (spun) {
            if (Sprite* prize = Sprite::create("scence/propsname/5.png")) {
                prize->setPosition(400, 240);
                // Depth 7 lies between the middle piece at 2 and the disc at 10, so the picture
                // shows through the opening. The name at 12 goes over the arrow at 11.
                wheel->addChild(prize, 7);
            } else {
                complain("cannot load scence/propsname/5.png\n");
            }
            if (Label* name = Label::create(Localization::getInstance().text("50枚钻石 "), "Arial", 15)) {
                name->setPosition(400, 200);
                wheel->addChild(name, 12);
            }
        }
    }
    sheet.heading("the prize pictures scence/propsname/1.png to 10.png");
    for (int prize = 1; prize <= 10; ++prize) {
        const std::string file = "scence/propsname/" + std::to_string(prize) + ".png";
        Sprite* s = Sprite::create(file);
        if (!s) {
            complain("cannot load %s\n", file.c_str());
            continue;
        }
        Node* c = sheet.cell(Size(120, 130), std::to_string(prize) + ".png");
        s->setPosition(60, 65);
        c->addChild(s);
    }
    sheet.heading("the hub's dialogs at design size on a 1200-wide screen (the red line marks 800), lists filled as the game fills them");
    // Each dialog is searched for both lists. One that has neither passes through the inner loop
    // unchanged.
    const std::pair<const char*, const char*> lists[] = {{"ScrollView_selectGuanQia", "scence/mainscene/selectGuanQia_item.json"},
                                                         {"ScrollView_tiaozhan", "scence/mainscene/tiaozhan_item.json"}};
    for (const char* f : {"scence/mainscene/selectNanDu.json", "scence/mainscene/selectGuanQia.json",
                          "scence/mainscene/jieSuoGuanQia.json", "scence/mainscene/tiaozhanUI.json",
                          "scence/mainscene/shangchengscene.json", "scence/mainscene/jiesuansUI.json",
                          "scence/mainscene/exchange.json"}) {
        ui::Widget* w = ui::UIReader::widgetFromFile(f);
        if (!w) {
            complain("%s: %s\n", f, ui::UIReader::lastError().c_str());
            continue;
        }
        for (const auto& [listName, rowFile] : lists) {
            auto* list = dynamic_cast<ui::ScrollView*>(w->findByName(listName));
            // The row file is read only when the dialog has its list, which saves loading a widget
            // with nowhere to go.
            ui::Widget* row = list ? ui::UIReader::widgetFromFile(rowFile) : nullptr;
            if (!list || !row) continue;
            list->setLayoutType(ui::LayoutType::Horizontal);
            list->addChild(row);
            // The list runs sideways and has a single row item, so the inner width is that item's
            // and the height stays the list's.
            list->setInnerContainerSize(Size(row->getContentSize().width, list->getContentSize().height));
            list->doLayout();
        }
        if (std::string(f) == "scence/mainscene/shangchengscene.json")
            if (auto* list = dynamic_cast<ui::ScrollView*>(w->findByName("ScrollView_list"))) fillPropRows(list);
        // The exchange's animation at the dialog's middle, part way through.
        if (std::string(f) == "scence/mainscene/exchange.json")
            if (Armature* shower = armature(sheet, "exchange", "Animation1", 12)) {
                shower->setPosition(400, 240);
                w->addChild(shower, 2);
            }
        // Made after the dialog has been read and filled, so a file that cannot be read takes up
        // no cell.
        Node* c = sheet.cell(Size(kWidth, 496), std::string(f) + " (the design width ends at the line)");
        ui::Panel* frame = ui::Panel::create();
        frame->setSize(c->getContentSize());
        frame->setClippingEnabled(true);
        frame->addChild(w);
        c->addChild(frame);
        LayerColor* edge = LayerColor::create(Color4B(200, 40, 40, 255), 2, c->getContentSize().height);
        edge->setPosition(800, 0);
        c->addChild(edge, 1000);
    }
    return finish(sheet, path);
}

// Draws one screen of a level: picks the busiest stretch of the map, moves the map so that it
// fills the cell, and puts an actor where each object of a known group stands. The actors become
// children of the map and keep map coordinates. An unreadable map is the one failure that ends it
// before a sheet is saved.
bool AssetSheets::level(const std::string& map, const std::string& title, const std::string& path)
{
    SheetBuilder sheet(800, m_light, m_sky);
    TMXTiledMap* tmx = TMXTiledMap::create(map);
    if (!tmx) {
        complain("cannot read %s\n", map.c_str());
        return false;
    }
    // The first tileset's name tells whether the level is flown towards -x. This decides the fly's
    // figures, side and angle and the turn of many actors; a map without tilesets counts as
    // unturned.
    bool turned = tmx->getTilesets().size() > 0 && tmx->getTilesets()[0].name.find("turned") != std::string::npos;

    // The screen with the most things on it; pipes count as one thing each.
    float mapWidth = tmx->getContentSize().width;
    std::vector<float> xs;
    for (TMXObjectGroup* g : tmx->getObjectGroups())
        for (const ValueMap& o : g->getObjects()) xs.push_back(static_cast<float>(toInt(o, "x")));
    float bestX = 0;
    int best = -1;
    // Tries windows 800 wide in steps of 40. Objects less than 60 from either edge do not count,
    // as they would be half cut off: the window at 400 counts x from 461 to 1139.
    for (float x0 = 0; x0 + 800 <= mapWidth; x0 += 40) {
        int n = static_cast<int>(std::count_if(xs.begin(), xs.end(), [&](float x) { return x > x0 + 60 && x < x0 + 740; }));
        // best starts at -1, so the first window is taken even when it is empty, and on a tie the
        // earlier one stays. A map narrower than 800 has no window and is shown from 0.
        if (n > best) best = n, bestX = x0;
    }
    sheet.heading(title + " - " + map + " at x " + std::to_string(static_cast<int>(bestX)) +
                  (turned ? ", turned: the fly heads to -x" : ", the fly heads to +x"));
    Node* screen = sheet.cell(Size(800, 480), "");
    // Moving the map to the left brings bestX to the cell's left edge, so nothing placed on it has
    // to be shifted.
    tmx->setPosition(-bestX, 0);
    screen->addChild(tmx);
    // As the game layer does: the pipes' cover over what lies inside them.
    if (TMXLayer* cover = tmx->layerNamed("sgw")) tmx->reorderChild(cover, CGameLayer::kGuanZiLayerOrder);

    // Poses the actor at frame 7 of its movement and adds it to the map at map coordinates. A
    // figure that cannot be made has been reported by armature and is just left out.
    auto place = [&](const std::string& name, float x, float y, float scale, float rotation, int z,
                     const std::string& movement) {
        if (Armature* a = armature(sheet, name, movement, 7)) {
            a->setScale(scale);
            a->setRotation(rotation);
            a->setPosition(x, y);
            tmx->addChild(a, z);
        }
    };
    for (TMXObjectGroup* g : tmx->getObjectGroups()) {
        const std::string& kind = g->getGroupName();
        // Spiders walk below the others at the order their group names by its property count.
        int downOrder = std::atoi(g->propertyNamed(std::to_string(g->getProperties().size())).c_str());
        for (const ValueMap& o : g->getObjects()) {
            float x = static_cast<float>(toInt(o, "x")), y = static_cast<float>(toInt(o, "y"));
            // The window is widened by 400 on both sides, since a long web or jet can reach into
            // view from an origin outside it.
            if (x < bestX - 400 || x > bestX + 1200) continue;
            // Depth 10000 puts actors in front of the map's layers while staying below the
            // companions at 10001 and the fly at 10002.
            if (kind == "xw") place("xiangwei", x, y, 1, 0, 10000, "piaofu");
            else if (kind == "qw") place("qingwa", x, y, kFrogScale, turned ? 180 : 0, 10000, "xiuxi");
            else if (kind == "pqy") place("penqi", x, y, 1, -60, 10000, "penqi");
            else if (kind == "pqz") place("penqi", x, y, 1, 60, 10000, "penqi");
            else if (kind == "fish" || kind == "rou" || kind == "dangao" || kind == "shit")
                place(g->propertyNamed("name"), x, y, 1, turned ? -90 : 0, 10000, "whole");
            else if (kind == "zzw") place("cemianwangdou00", x, y, 1, turned ? 180 : 0, 10000, "jingzhi");
            else if (kind == "ps") {
                // One object stands for a whole pipe, so three figures are placed at fixed
                // distances from it. The opening goes to depth 0, behind the water at 10000.
                place("luoshui", x + 4, y + 330, 1, 0, 10000, "Animation1");
                place("guankou", x + 4, y + 272, 1, 0, 0, "Animation1");
                place("luoshui2", x, y - 650, 1, 0, 10000, "Animation1");
            } else if (kind == "swz") place("sawangzhu", x, y, kSpiderScale, 0, downOrder ? downOrder : 10000, "xunluo");
            else if (kind == "xlz") place("xunluozhu", x, y, kSpiderScale, 0, downOrder ? downOrder : 10000, "xunluo");
            // Bubbles draw their power-up at random; show each kind's first.
            else if (kind == "bs") place("chihuozhengshu", x, y, 1, turned ? -90 : 0, 10000, "piaofu");
            else if (kind == "ys") place("bianshenqiu", x, y, 1, turned ? -90 : 0, 10000, "piaofu");
        }
    }
    // The player's fly and its two companions where a run keeps them: near the trailing edge.
    float flyX = turned ? bestX + 600 : bestX + 200;
    const char* hero = turned ? "cy1fs00" : "cy1cmstandby";
    const char* buddy = turned ? "cyfshuang00" : "cycmhuangcang";
    float turn = turned ? -90 : 0;
    place(hero, flyX, 240, kHeroScale, turn, 10002, "cy1cmfly");
    // The companions trail the fly, so their offset changes sign with the direction: flying to +x
    // they stand 60 and 40 to its left.
    place(buddy, flyX + (turned ? 60 : -60), 320, kBuddyScale, turn, 10001, "cy1cmfly");
    place(buddy, flyX + (turned ? 40 : -40), 150, kBuddyScale, turn, 10001, "cy1cmfly");
    return finish(sheet, path);
}

// Reads and parses the whole table before switching, so a failure leaves the current language in
// place.
bool AssetSheets::useLanguage(const std::string& language)
{
    std::map<std::string, std::string> table;
    // This text is printed when the file cannot be read, as parseTable then does not run and
    // cannot set an error.
    std::string error = "missing";
    auto data = FileUtils::getInstance().getFileData("lang/" + language + ".json");
    if (!data || !Localization::parseTable(*data, table, error)) {
        complain("lang/%s.json: %s\n", language.c_str(), error.c_str());
        return false;
    }
    Localization::getInstance().setLanguage(language, std::move(table));
    return true;
}

// Draws the whole set in order: common sheets, the two language-dependent ones again in English,
// then the levels. The sky must be known before a sheet is built, as each sheet takes it when
// constructed.
bool AssetSheets::writeAll(const std::string& outDir)
{
    // Set first, because skyOf falls back to m_sky when a later map cannot be drawn.
    m_sky = skyOf("scence/normalmap1.tmx");
    m_turnedSky = skyOf("scence/normalmap6.tmx");
    bool ok = flies(outDir + "/flies.png");
    // The call stands left of &&, so a sheet is still drawn after an earlier one has failed.
    ok = barriers(outDir + "/barriers.png") && ok;
    ok = effects(outDir + "/effects.png") && ok;
    ok = hud(outDir + "/hud.png") && ok;
    ok = hub(outDir + "/hub.png") && ok;
    // The screens again in English, through the same table and pictures the game loads.
    if (useLanguage("en")) {
        ok = hud(outDir + "/hud-en.png") && ok;
        ok = hub(outDir + "/hub-en.png") && ok;
        // Switches back, so the level sheets are not drawn with the English pictures.
        Localization::getInstance().setLanguage("zh", {});
    } else {
        ok = false;
    }
    const std::pair<const char*, const char*> levels[] = {
        {"scence/map1.tmx", "easy level 1"},          {"scence/normalmap2.tmx", "normal level 2"},
        {"scence/normalmap6.tmx", "turned normal level 6"}, {"scence/hardmap3.tmx", "hard level 3"},
        {"scence/tiaozhan1.tmx", "challenge 1"},      {"scence/tiaozhan2.tmx", "challenge 2, turned"}};
    for (const auto& [map, title] : levels) {
        std::string name = fs::path(map).stem().string();
        // Each level gets its own map's colour, replacing the one before. level reads m_sky at
        // once, so this has to come first.
        m_sky = skyOf(map);
        ok = level(map, title, outDir + "/level-" + name + ".png") && ok;
    }
    if (g_failures > 0) std::fprintf(stderr, "contact_sheet: %d assets could not be drawn\n", g_failures);
    // A sheet can be saved with pictures missing from it, so the count of failures is asked as
    // well as the results.
    return ok && g_failures == 0;
}
