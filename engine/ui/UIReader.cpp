// The UI file reader: JSON in, widget tree out, or one clear complaint.
#include "engine/ui/UIReader.h"

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Localization.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Label.h"
#include "engine/ui/LabelAtlas.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextField.h"

#include <json/json.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace engine::ui {

namespace {

// Turns a JSON layout into a tree of widgets, or into a null result with a message kept for
// lastError. widgetFromString parses the text, checks the top-level keys, loads the sprite sheets
// and hands the root to Builder. Builder makes each widget by its type, applies the shared keys
// and recurses into the children, carrying a path such as "root.children[2]" for messages. A bad
// value throws ReadError from any depth, and a single catch turns it into the message. The last
// error is kept per thread and cleared when a new parse starts.
thread_local std::string t_lastError;

// Deeper trees than this are not layouts but damage.
constexpr int kMaxDepth = 64;
constexpr float kMaxFontSize = 256;
// Caps each side of a label's text area; 4096 itself is still accepted.
constexpr float kMaxTextArea = 4096;
constexpr int kMaxAtlasCell = 4096;

// Returns null for a missing key, which callers treat as "use the default". A key holding JSON
// null is found, and then refused by the type checks. The value must be an object, so callers
// check that first.
const Json::Value* findKey(const Json::Value& object, const char* key)
{
    return object.find(key, key + std::strlen(key));
}

bool isAssetName(const std::string& name)
{
    // An empty name passes, since it means "no picture"; callers that need a name test for empty
    // themselves.
    if (name.empty()) return true;
    if (name[0] == '/' || name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    std::size_t start = 0;
    // Compares whole path segments, so "ui/../a.png" is refused but "ui/a..b.png" passes. The <=
    // lets the last segment be checked too: for "a/b" start goes 0, 2, 4 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

// Thrown by Builder::fail and caught in widgetFromString; where is the path to the widget inside
// the file.
struct ReadError {
    std::string where;
    std::string what;
};

class Builder {
public:
    Widget* build(const Json::Value& w, const std::string& where, int depth);

private:
    // Marked noreturn so that functions ending in a call to it need no return value after it.
    [[noreturn]] void fail(const std::string& where, const std::string& what) { throw ReadError{where, what}; }

    const Json::Value* member(const Json::Value& w, const char* key) { return findKey(w, key); }

    // A missing key gives the default without any checks; a present one must be a number of at
    // most ten million either way.
    float number(const Json::Value& w, const char* key, float def, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return def;
        if (!v->isNumeric()) fail(where, std::string("'") + key + "' must be a number");
        double d = v->asDouble();
        // Tested as a double before narrowing. Whole numbers within this range also survive the
        // conversion to float exactly.
        if (!std::isfinite(d) || std::fabs(d) > 1e7) fail(where, std::string("'") + key + "' is out of range");
        return static_cast<float>(d);
    }

    int integer(const Json::Value& w, const char* key, int def, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return def;
        // A whole number written as 3.0 is accepted, 3.5 is not, and 3000000000 fails isInt
        // because it does not fit an int.
        if (!v->isIntegral() || !v->isInt()) fail(where, std::string("'") + key + "' must be an integer");
        return v->asInt();
    }

    bool boolean(const Json::Value& w, const char* key, bool def, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return def;
        // Numbers do not stand in for booleans: 1 and 0 are refused.
        if (!v->isBool()) fail(where, std::string("'") + key + "' must be true or false");
        return v->asBool();
    }

    std::string string(const Json::Value& w, const char* key, const std::string& def, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return def;
        if (!v->isString()) fail(where, std::string("'") + key + "' must be a string");
        return v->asString();
    }

    // Returns false and leaves out untouched when the key is missing, so callers can keep a
    // default in it or reuse one variable for several keys.
    bool pair(const Json::Value& w, const char* key, Vec2& out, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return false;
        if (!v->isArray() || v->size() != 2 || !(*v)[0].isNumeric() || !(*v)[1].isNumeric())
            fail(where, std::string("'") + key + "' must be an array of two numbers");
        double x = (*v)[0].asDouble(), y = (*v)[1].asDouble();
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > 1e7 || std::fabs(y) > 1e7)
            fail(where, std::string("'") + key + "' is out of range");
        out = Vec2(static_cast<float>(x), static_cast<float>(y));
        return true;
    }

    bool size(const Json::Value& w, const char* key, Size& out, const std::string& where)
    {
        Vec2 v;
        if (!pair(w, key, v, where)) return false;
        // Builds on pair for the shape and range checks and adds that neither side may be below
        // zero; zero is allowed.
        if (v.x < 0 || v.y < 0) fail(where, std::string("'") + key + "' must not be negative");
        out = Size(v.x, v.y);
        return true;
    }

    bool color(const Json::Value& w, const char* key, Color4B& out, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return false;
        bool ok = v->isArray() && (v->size() == 3 || v->size() == 4);
        // ok is part of the loop condition, so the loop stops at the first bad component and does
        // not run at all when the shape is wrong.
        for (Json::ArrayIndex i = 0; ok && i < v->size(); ++i) {
            const Json::Value& c = (*v)[i];
            ok = c.isIntegral() && c.isInt() && c.asInt() >= 0 && c.asInt() <= 255;
        }
        if (!ok) fail(where, std::string("'") + key + "' must be [r, g, b] or [r, g, b, a] of integers 0-255");
        auto at = [&](Json::ArrayIndex i) { return static_cast<std::uint8_t>((*v)[i].asInt()); };
        // Three components mean fully opaque. A missing key has already returned false with out
        // unchanged, which createButton and build use to keep white as the default.
        out = Color4B(at(0), at(1), at(2), v->size() == 4 ? at(3) : 255);
        return true;
    }

    // A missing key gives an empty picture, which makers read as "not set". A plain string is
    // short for {"file": name}.
    Picture picture(const Json::Value& w, const char* key, const std::string& where)
    {
        const Json::Value* v = member(w, key);
        if (!v) return Picture();
        if (v->isString()) return Picture{assetName(v->asString(), key, where), TextureResType::Local};
        if (v->isObject()) {
            const Json::Value* file = member(*v, "file");
            const Json::Value* frame = member(*v, "frame");
            // Exactly one of the two keys must be present; an object with both, or with neither,
            // falls through to the failure.
            if (file && !frame && file->isString())
                return Picture{assetName(file->asString(), key, where), TextureResType::Local};
            if (frame && !file && frame->isString()) return Picture{frame->asString(), TextureResType::Plist};
        }
        fail(where, std::string("'") + key + "' must be a file name, {\"file\": name} or {\"frame\": name}");
    }

    // A file named by a UI file is an asset: a relative name that stays inside the asset folders.
    std::string assetName(const std::string& name, const char* key, const std::string& where)
    {
        if (isAssetName(name)) return name;
        fail(where, std::string("'") + key + "' must be a relative asset name without '..': '" + name + "'");
    }

    // Empty names fall back to `fallback` (the pressed and disabled looks).
    static Picture orElse(const Picture& p, const Picture& fallback) { return p.empty() ? fallback : p; }

    bool insets(const Json::Value& w, Insets& out, const std::string& where)
    {
        const Json::Value* v = member(w, "scale9");
        // Writing false means the same as leaving the key out. Writing true is refused below,
        // because the insets themselves are needed.
        if (!v || (v->isBool() && !v->asBool())) return false;
        bool ok = v->isArray() && v->size() == 4;
        for (Json::ArrayIndex i = 0; ok && i < 4; ++i) ok = (*v)[i].isNumeric() && (*v)[i].asDouble() >= 0;
        if (!ok) fail(where, "'scale9' must be [left, top, right, bottom] of non-negative numbers, or false");
        out = Insets{static_cast<float>((*v)[0].asDouble()), static_cast<float>((*v)[1].asDouble()),
                     static_cast<float>((*v)[2].asDouble()), static_cast<float>((*v)[3].asDouble())};
        return true;
    }

    // Text is drawn into images of about its size, so sizes stay within what a screen needs.
    float fontSize(const Json::Value& w, const std::string& where)
    {
        float fs = number(w, "fontSize", 20, where);
        // The number is refused rather than clamped, so a mistake in the file is reported instead
        // of drawn at another size.
        if (fs <= 0 || fs > kMaxFontSize) fail(where, "'fontSize' must be above 0 and at most 256");
        return fs;
    }

    int percent(const Json::Value& w, int def, const std::string& where)
    {
        // Out-of-range whole numbers are clamped, so 150 becomes 100 and -5 becomes 0, but a
        // fraction such as 2.5 is refused by integer.
        return std::clamp(integer(w, "percent", def, where), 0, 100);
    }

    TextAlignment alignment(const Json::Value& w, const std::string& where)
    {
        std::string a = string(w, "alignment", "left", where);
        if (a == "left") return TextAlignment::Left;
        if (a == "center") return TextAlignment::Center;
        if (a == "right") return TextAlignment::Right;
        fail(where, "'alignment' must be left, center or right");
    }

    char startChar(const Json::Value& w, const char* key, const std::string& where)
    {
        std::string s = string(w, key, "0", where);
        // size counts bytes, so a character such as "é", two bytes in UTF-8, is refused along with
        // empty and longer strings.
        if (s.size() != 1) fail(where, std::string("'") + key + "' must be one ASCII character");
        return s[0];
    }

    // One maker per widget type; each reads the keys its type knows.
    Widget* create(const std::string& type, const Json::Value& w, const std::string& where);
    Widget* createPanel(const Json::Value& w, const std::string& where);
    Widget* createButton(const Json::Value& w, const std::string& where);
    Widget* createImage(const Json::Value& w, const std::string& where);
    Widget* createLabel(const Json::Value& w, const std::string& where);
    Widget* createAtlasLabel(const Json::Value& w, const std::string& where);
    Widget* createProgressBar(const Json::Value& w, const std::string& where);
    Widget* createSlider(const Json::Value& w, const std::string& where);
    Widget* createScrollView(const Json::Value& w, const std::string& where);
    Widget* createTextField(const Json::Value& w, const std::string& where);
    Widget* createCheckBox(const Json::Value& w, const std::string& where);
    void applyCommon(Widget* widget, const Json::Value& w, const std::string& where);
};

Widget* Builder::createPanel(const Json::Value& w, const std::string& where)
{
    Panel* p = Panel::create();
    Color4B c;
    if (color(w, "backgroundColor", c, where)) p->setBackgroundColor(c);
    Insets in;
    if (insets(w, in, where)) p->setBackgroundImageScale9(true, in);
    // A missing or empty image leaves the panel with just its colour, if one was given.
    Picture bg = picture(w, "backgroundImage", where);
    if (!bg.empty()) p->setBackgroundImage(bg.name, bg.type);
    p->setClippingEnabled(boolean(w, "clipping", false, where));
    return p;
}

Widget* Builder::createButton(const Json::Value& w, const std::string& where)
{
    Button* b = Button::create();
    Insets in;
    if (insets(w, in, where)) b->setScale9Enabled(true, in);
    Picture normal = picture(w, "normal", where);
    Picture pressed = orElse(picture(w, "pressed", where), normal);
    Picture disabled = orElse(picture(w, "disabled", where), normal);
    b->loadTextureNormal(normal.name, normal.type);
    // A look that equals the normal one, whether by fallback or because the file repeats it, is
    // not loaded a second time.
    if (pressed.name != normal.name || pressed.type != normal.type) b->loadTexturePressed(pressed.name, pressed.type);
    if (disabled.name != normal.name || disabled.type != normal.type)
        b->loadTextureDisabled(disabled.name, disabled.type);
    float zoom = number(w, "pressedZoom", 1, where);
    if (zoom <= 0) fail(where, "'pressedZoom' must be above 0");
    b->setPressedZoom(zoom);
    if (const Json::Value* t = member(w, "title")) {
        // Errors inside the title carry this longer path, for example "root.children[1].title".
        const std::string at = where + ".title";
        if (!t->isObject()) fail(where, "'title' must be an object");
        b->setTitleFontName(string(*t, "font", "Arial", at));
        float fs = fontSize(*t, at);
        b->setTitleFontSize(fs);
        // White is set beforehand because color leaves c alone when the key is missing. An alpha
        // value is accepted by the check but dropped in the Color3B.
        Color4B c(255, 255, 255, 255);
        color(*t, "color", c, at);
        b->setTitleColor(Color3B(c.r, c.g, c.b));
        b->setTitleText(Localization::getInstance().text(string(*t, "text", "", at)));
    }
    return b;
}

Widget* Builder::createImage(const Json::Value& w, const std::string& where)
{
    ImageView* i = ImageView::create();
    Insets in;
    if (insets(w, in, where)) i->setScale9Enabled(true, in);
    Picture p = picture(w, "picture", where);
    if (!p.empty()) i->loadTexture(p.name, p.type);
    return i;
}

Widget* Builder::createLabel(const Json::Value& w, const std::string& where)
{
    Label* l = Label::create();
    l->setFontName(string(w, "font", "Arial", where));
    float fs = fontSize(w, where);
    l->setFontSize(fs);
    l->setTextHorizontalAlignment(alignment(w, where));
    Size area;
    // Without an area the label keeps its own way of sizing; with one, each side is capped before
    // it is applied.
    if (size(w, "area", area, where)) {
        if (area.width > kMaxTextArea || area.height > kMaxTextArea) fail(where, "'area' must be at most 4096 × 4096");
        l->setTextAreaSize(area);
    }
    // A UI file's texts are the game's own, shown in the player's language.
    l->setText(Localization::getInstance().text(string(w, "text", "", where)));
    return l;
}

Widget* Builder::createAtlasLabel(const Json::Value& w, const std::string& where)
{
    LabelAtlas* a = LabelAtlas::create();
    // Presence is tested first so that a missing key gets its own message; the defaults passed
    // further down would otherwise lead to a misleading one.
    if (!member(w, "atlas")) fail(where, "'atlas' is required");
    if (!member(w, "cellWidth") || !member(w, "cellHeight")) fail(where, "'cellWidth' and 'cellHeight' are required");
    int cw = integer(w, "cellWidth", 0, where), ch = integer(w, "cellHeight", 0, where);
    if (cw <= 0 || ch <= 0 || cw > kMaxAtlasCell || ch > kMaxAtlasCell)
        fail(where, "'cellWidth' and 'cellHeight' must be 1 to 4096");
    std::string atlas = string(w, "atlas", "", where);
    // The empty test is needed as well, since isAssetName lets an empty name through.
    if (atlas.empty() || !isAssetName(atlas)) fail(where, "'atlas' must be a relative asset name without '..'");
    a->setProperty(string(w, "string", "", where), atlas, cw, ch, startChar(w, "startChar", where));
    return a;
}

Widget* Builder::createProgressBar(const Json::Value& w, const std::string& where)
{
    LoadingBar* bar = LoadingBar::create();
    std::string d = string(w, "direction", "left", where);
    if (d != "left" && d != "right") fail(where, "'direction' must be left or right");
    bar->setDirection(d == "left" ? LoadingBarDirection::Left : LoadingBarDirection::Right);
    // A bar is full unless the file says otherwise, whereas a slider starts at 0.
    bar->setPercent(percent(w, 100, where));
    Picture p = picture(w, "picture", where);
    if (!p.empty()) bar->loadTexture(p.name, p.type);
    return bar;
}

Widget* Builder::createSlider(const Json::Value& w, const std::string& where)
{
    Slider* s = Slider::create();
    Picture bar = picture(w, "bar", where);
    Picture progress = picture(w, "progress", where);
    Picture thumb = picture(w, "thumb", where);
    Picture thumbPressed = picture(w, "thumbPressed", where);
    if (!bar.empty()) s->loadBarTexture(bar.name, bar.type);
    if (!progress.empty()) s->loadProgressBarTexture(progress.name, progress.type);
    // loadThumbTextures takes one resource type for both pictures, so a pressed thumb of another
    // kind than the normal one is passed as empty, which means the normal look is used while
    // dragging.
    if (!thumb.empty() || !thumbPressed.empty())
        s->loadThumbTextures(thumb.name, thumbPressed.type == thumb.type ? thumbPressed.name : "", thumb.type);
    s->setPercent(percent(w, 0, where));
    return s;
}

Widget* Builder::createScrollView(const Json::Value& w, const std::string& where)
{
    ScrollView* s = ScrollView::create();
    std::string d = string(w, "direction", "vertical", where);
    if (d != "vertical" && d != "horizontal") fail(where, "'direction' must be vertical or horizontal");
    s->setDirection(d == "vertical" ? ScrollDirection::Vertical : ScrollDirection::Horizontal);
    s->setBounceEnabled(boolean(w, "bounce", false, where));
    // Clipping defaults to on here but to off for a panel, since scrolled content is normally
    // larger than its view.
    s->setClippingEnabled(boolean(w, "clipping", true, where));
    std::string layout = string(w, "layout", "none", where);
    if (layout == "none")
        s->setLayoutType(LayoutType::None);
    else if (layout == "vertical")
        s->setLayoutType(LayoutType::Vertical);
    else if (layout == "horizontal")
        s->setLayoutType(LayoutType::Horizontal);
    else
        fail(where, "'layout' must be none, vertical or horizontal");
    Color4B c;
    if (color(w, "backgroundColor", c, where)) s->setBackgroundColor(c);
    Picture bg = picture(w, "backgroundImage", where);
    if (!bg.empty()) s->setBackgroundImage(bg.name, bg.type);
    return s;
}

Widget* Builder::createTextField(const Json::Value& w, const std::string& where)
{
    TextField* f = TextField::create();
    f->setFontName(string(w, "font", "Arial", where));
    float fs = fontSize(w, where);
    f->setFontSize(fs);
    int max = integer(w, "maxLength", 0, where);
    if (max < 0) fail(where, "'maxLength' must not be negative");
    // The limit goes in before the text so that setText cuts it: with maxLength 4, "abcdef"
    // becomes "abcd".
    f->setMaxLength(max);
    f->setPasswordEnabled(boolean(w, "password", false, where));
    std::string symbol = string(w, "passwordChar", "*", where);
    // Counts code points, so a symbol of several bytes such as "•" is accepted, while an empty or
    // longer string is refused.
    if (utf8::length(symbol) != 1) fail(where, "'passwordChar' must be one character");
    f->setPasswordStyleText(symbol);
    // The placeholder is looked up in the player's language; the initial text is used as written,
    // because it stands for what a player would have typed.
    f->setPlaceHolder(Localization::getInstance().text(string(w, "placeholder", "", where)));
    f->setText(string(w, "text", "", where));
    return f;
}

Widget* Builder::createCheckBox(const Json::Value& w, const std::string& where)
{
    CheckBox* c = CheckBox::create();
    Picture box = picture(w, "box", where);
    Picture tick = picture(w, "tick", where);
    Picture boxPressed = picture(w, "boxPressed", where);
    Picture boxDisabled = picture(w, "boxDisabled", where);
    Picture tickDisabled = picture(w, "tickDisabled", where);
    // One resource kind per check box; mixing files and frames is not supported.
    for (const Picture* p : {&tick, &boxPressed, &boxDisabled, &tickDisabled}) {
        // Empty pictures are skipped because they load nothing, so their kind does not matter.
        if (!p->empty() && !box.empty() && p->type != box.type)
            fail(where, "check box pictures must all be files or all be frames");
    }
    // loadTextures takes a single kind for all five names; the box decides it, or the tick when
    // there is no box.
    TextureResType kind = box.empty() ? tick.type : box.type;
    c->loadTextures(box.name, boxPressed.name, boxDisabled.name, tick.name, tickDisabled.name, kind);
    c->setSelectedState(boolean(w, "selected", false, where));
    return c;
}

Widget* Builder::create(const std::string& type, const Json::Value& w, const std::string& where)
{
    using Maker = Widget* (Builder::*)(const Json::Value&, const std::string&);
    // Maps type names to member functions; a new widget type needs a maker and an entry here.
    // Names are compared exactly, so "Panel" is unknown.
    static const struct {
        const char* type;
        Maker make;
    } kMakers[] = {
        {"panel", &Builder::createPanel},           {"button", &Builder::createButton},
        {"image", &Builder::createImage},           {"label", &Builder::createLabel},
        {"atlaslabel", &Builder::createAtlasLabel}, {"progressbar", &Builder::createProgressBar},
        {"slider", &Builder::createSlider},         {"scrollview", &Builder::createScrollView},
        {"textfield", &Builder::createTextField},   {"checkbox", &Builder::createCheckBox},
    };
    for (const auto& m : kMakers)
        if (type == m.type) return (this->*m.make)(w, where);
    fail(where, "unknown widget type '" + type + "'");
}

// Runs after the type's maker, so a shared key overrides what the maker set up. Missing anchor,
// position, size and scale leave the widget as it is, while rotation, visibility, opacity, enabled
// and bright are set to their defaults.
void Builder::applyCommon(Widget* widget, const Json::Value& w, const std::string& where)
{
    Vec2 v;
    Size s;
    if (pair(w, "anchor", v, where)) widget->setAnchorPoint(v);
    if (pair(w, "position", v, where)) widget->setPosition(v);
    if (size(w, "size", s, where)) widget->setSize(s);
    if (pair(w, "scale", v, where)) {
        widget->setScaleX(v.x);
        widget->setScaleY(v.y);
    }
    widget->setRotation(number(w, "rotation", 0, where));
    widget->setVisible(boolean(w, "visible", true, where));
    int opacity = integer(w, "opacity", 255, where);
    // Checked before the cast, which would otherwise wrap 256 round to 0.
    if (opacity < 0 || opacity > 255) fail(where, "'opacity' must be 0-255");
    widget->setOpacity(static_cast<std::uint8_t>(opacity));
    // The default is the widget's current state, so types that take touches from creation, such as
    // a text field or slider, stay touchable when the key is missing.
    widget->setTouchEnabled(boolean(w, "touchEnabled", widget->isTouchEnabled(), where));
    widget->setEnabled(boolean(w, "enabled", true, where));
    widget->setBright(boolean(w, "bright", true, where));
}

Widget* Builder::build(const Json::Value& w, const std::string& where, int depth)
{
    // The root is at depth 0, so 64 levels are allowed and the 65th fails. The limit also bounds
    // this recursion.
    if (depth >= kMaxDepth) fail(where, "widgets are nested too deeply");
    if (!w.isObject()) fail(where, "a widget must be an object");
    const Json::Value* typeValue = member(w, "type");
    if (!typeValue) fail(where, "'type' is required");
    if (!typeValue->isString()) fail(where, "'type' must be a string");
    // Name and tag are read before creation, so a wrong type in either is reported before any
    // picture is loaded.
    const std::string name = string(w, "name", "", where);
    const int tag = integer(w, "tag", Node::kInvalidTag, where);
    // Checked before building so a widget's own log lines can name it.
    (void)integer(w, "z", 0, where);

    // Widgets are autoreleased, so a tree abandoned half-way is freed with the frame.
    const std::string type = typeValue->asString();
    Widget* widget = create(type, w, where);
    if (!widget) fail(where, "'" + type + "' could not be created");
    // Set before applyCommon and the children, so that messages logged from there on can use the
    // name.
    widget->setName(name);
    widget->setTag(tag);
    applyCommon(widget, w, where);
    if (auto* scroll = dynamic_cast<ScrollView*>(widget)) {
        // After the view's size, which the area may not be smaller than.
        Size inner = scroll->getContentSize();
        // Starts from the view's own size, which stays in place when innerSize is missing, so the
        // content area then just fills the view.
        size(w, "innerSize", inner, where);
        scroll->setInnerContainerSize(inner);
    }
    Color4B c(255, 255, 255, 255);
    if (color(w, "color", c, where)) widget->setColor(Color3B(c.r, c.g, c.b));

    if (const Json::Value* children = member(w, "children")) {
        if (!children->isArray()) fail(where, "'children' must be an array");
        for (Json::ArrayIndex i = 0; i < children->size(); ++i) {
            // Extends the path by the child's index, counted from 0, which is how a message deep
            // in the tree points at its widget.
            const std::string at = where + ".children[" + std::to_string(i) + "]";
            Widget* child = build((*children)[i], at, depth + 1);
            // The parent reads z from the child's JSON because addChild needs it; the child's own
            // build has already checked that it is an integer. The tag is passed again so that
            // adding the child keeps it.
            widget->addChild(child, integer((*children)[i], "z", 0, at), child->getTag());
        }
    }
    return widget;
}

// Stores and logs the message, then returns null so callers can write "return reject(...)". With a
// path it reads like "menu.json: root.children[1]: 'type' is required"; without one the middle
// part is left out.
Widget* reject(const std::string& source, const std::string& where, const std::string& what)
{
    t_lastError = source + ": " + (where.empty() ? "" : where + ": ") + what;
    log("ui: %s", t_lastError.c_str());
    return nullptr;
}

} // namespace

const std::string& UIReader::lastError()
{
    // Empty after a successful read on this thread. The reference is to the stored string itself,
    // so its content changes with the next read.
    return t_lastError;
}

Widget* UIReader::widgetFromFile(const std::string& requested)
{
    // A screen may be laid out again for a language's longer words.
    const std::string file = Localization::getInstance().asset(requested);
    std::optional<std::string> data = FileUtils::getInstance().getFileData(file);
    // Messages name the localized file that was actually tried, which may differ from the one
    // requested.
    if (!data) return reject(file, "", "cannot be read");
    return widgetFromString(*data, file);
}

Widget* UIReader::widgetFromString(const std::string& json, const std::string& source)
{
    // Cleared at the start so that a message from an earlier file is not mistaken for this one's.
    t_lastError.clear();
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value doc;
    std::string errors;
    if (!reader->parse(json.data(), json.data() + json.size(), &doc, &errors)) {
        // Keeps the first two lines, where JsonCpp puts the position and the reason. With fewer
        // line breaks the searches end in npos and the whole text is kept: no break at all makes
        // the inner result npos + 1, which is 0, and the outer search finds nothing either.
        std::string first = errors.substr(0, errors.find('\n', errors.find('\n') + 1));
        return reject(source, "", "not JSON: " + first);
    }
    if (!doc.isObject()) return reject(source, "", "the file must hold a JSON object");
    try {
        Builder b;
        const Json::Value* version = findKey(doc, "version");
        // The version may be left out; if present it must be the integer 1.
        if (version && !(version->isIntegral() && version->isInt() && version->asInt() == 1))
            return reject(source, "version", "only version 1 is known");
        const Json::Value* design = findKey(doc, "designSize");
        if (!design) return reject(source, "", "'designSize' is required");
        // The two sizes are tested as "not above 0" rather than "0 or less", a form that would
        // refuse NaN too.
        if (!design->isArray() || design->size() != 2 || !(*design)[0].isNumeric() || !(*design)[1].isNumeric() ||
            !((*design)[0].asDouble() > 0) || !((*design)[1].asDouble() > 0))
            return reject(source, "designSize", "must be two numbers above 0");
        // Sheets are loaded before the root is built, so that pictures given as {"frame": name}
        // can find their frames.
        if (const Json::Value* sheets = findKey(doc, "sheets")) {
            if (!sheets->isArray()) return reject(source, "sheets", "must be an array of file names");
            for (Json::ArrayIndex i = 0; i < sheets->size(); ++i) {
                if (!(*sheets)[i].isString()) return reject(source, "sheets", "must be an array of file names");
                const std::string sheet = (*sheets)[i].asString();
                // An empty name is refused separately, because isAssetName accepts it.
                if (!isAssetName(sheet) || sheet.empty())
                    return reject(source, "sheets", "'" + sheet + "' is not a relative asset name without '..'");
                // A sheet that cannot be loaded is logged and the read goes on; a malformed name,
                // by contrast, rejects the file.
                if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet))
                    log("ui: %s: sheet '%s' cannot be read", source.c_str(), sheet.c_str());
            }
        }
        const Json::Value* root = findKey(doc, "root");
        if (!root) return reject(source, "", "'root' is required");
        return b.build(*root, "root", 0);
    } catch (const ReadError& e) {
        // Every Builder::fail ends up here, whatever the depth, with the path of the widget at
        // fault.
        return reject(source, e.where, e.what);
    } catch (const Json::Exception& e) {
        // JsonCpp throws its own exceptions when a value is used as a type it is not; they become
        // a plain message without a path.
        return reject(source, "", e.what());
    }
}

} // namespace engine::ui
