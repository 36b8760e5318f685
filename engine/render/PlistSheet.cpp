// The property-list sheet reader; pure, so fuzzing needs no textures.
#include "engine/render/PlistSheet.h"

#include <tinyxml2.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {

namespace {

using tinyxml2::XMLElement;

// The value element following <key>name</key> in a <dict>, or null.
const XMLElement* dictValue(const XMLElement* dict, const char* name)
{
    // Only direct children are searched and the first matching key wins. The value may be an
    // element of any kind, so callers check its name.
    for (const XMLElement* k = dict->FirstChildElement("key"); k; k = k->NextSiblingElement("key")) {
        const char* text = k->GetText();
        if (text && std::strcmp(text, name) == 0) return k->NextSiblingElement();
    }
    return nullptr;
}

// Besides NaN and infinity, which strtof accepts as text, this refuses magnitudes of 1e7 and up,
// which keeps later casts to int in range.
bool isFinite(float v) { return std::isfinite(v) && std::fabs(v) < 1e7f; }

// Numbers out of "{{x,y},{w,h}}" or "{x,y}"; braces and spaces are ignored.
bool readNumbers(const char* text, float* out, int count)
{
    // "{{2,3},{40,50}}" with a count of 4 gives 2, 3, 40, 50. The count must match exactly: a
    // third number in "{1,2,3}" fails when 2 are wanted, and so does "12px", because strtof stops
    // at the p and the next round reads nothing. On failure `out` may be partly filled.
    if (!text) return false;
    int n = 0;
    const char* p = text;
    while (*p) {
        if (*p == '{' || *p == '}' || *p == ',' || *p == ' ' || *p == '\t' || *p == '\n' || *p == '\r') {
            ++p;
            continue;
        }
        if (n == count) return false;
        char* end = nullptr;
        float v = std::strtof(p, &end);
        if (end == p || !isFinite(v)) return false;
        out[n++] = v;
        p = end;
    }
    return n == count;
}

// Null means the field is missing or not a <string>, while an empty <string> gives "". Callers
// rely on the difference: a missing offset is allowed, an empty one is an error.
const char* stringValue(const XMLElement* dict, const char* name)
{
    const XMLElement* v = dictValue(dict, name);
    if (!v || std::strcmp(v->Name(), "string") != 0) return nullptr;
    return v->GetText() ? v->GetText() : "";
}

// Accepts <real> and <integer> alike. Text after the number is ignored, unlike in readNumbers.
// `out` counts only when the result is true, though a failed parse may have written to it; a
// missing field leaves it alone.
bool numberValue(const XMLElement* dict, const char* name, float& out)
{
    const XMLElement* v = dictValue(dict, name);
    if (!v || (std::strcmp(v->Name(), "real") != 0 && std::strcmp(v->Name(), "integer") != 0)) return false;
    if (!v->GetText()) return false;
    char* end = nullptr;
    out = std::strtof(v->GetText(), &end);
    return end != v->GetText() && isFinite(out);
}

// Property lists write booleans as empty <true/> or <false/> elements, so the element's name is
// the value; a missing key counts as false.
bool boolValue(const XMLElement* dict, const char* name)
{
    const XMLElement* v = dictValue(dict, name);
    return v && std::strcmp(v->Name(), "true") == 0;
}

// A string field by either of its names (format 3 renamed them).
const char* eitherString(const XMLElement* dict, const char* a, const char* b)
{
    // The second name is tried only when the first is missing; an empty string under the first
    // name is still taken.
    const char* s = stringValue(dict, a);
    return s ? s : stringValue(dict, b);
}

// Fills everything in `f` but the name, which the caller sets beforehand because the error
// messages quote it. Format 0 keeps each number under its own key; formats 1 to 3 pack them into
// brace strings.
bool readFrame(const XMLElement* dict, int format, ParsedFrame& f, std::string& error)
{
    if (format == 0) {
        float x, y, w, h, ox = 0, oy = 0, W, H;
        if (!numberValue(dict, "x", x) || !numberValue(dict, "y", y) || !numberValue(dict, "width", w) ||
            !numberValue(dict, "height", h)) {
            error = "frame \"" + f.name + "\" lacks x, y, width or height";
            return false;
        }
        numberValue(dict, "offsetX", ox);
        numberValue(dict, "offsetY", oy);
        // Without an original size the frame counts as untrimmed, and its own width and height are
        // used.
        if (!numberValue(dict, "originalWidth", W)) W = w;
        if (!numberValue(dict, "originalHeight", H)) H = h;
        f.rect = Rect(x, y, w, h);
        f.offset = Vec2(ox, oy);
        // The sign is dropped, so an originalWidth of -32 is read as 32 and passes the check for
        // negatives below.
        f.originalSize = Size(std::fabs(W), std::fabs(H));
        f.rotated = false;
    } else {
        float r[4], o[2] = {0, 0}, s[2];
        if (!readNumbers(eitherString(dict, "frame", "textureRect"), r, 4)) {
            error = "frame \"" + f.name + "\" has no readable frame rectangle";
            return false;
        }
        const char* off = eitherString(dict, "offset", "spriteOffset");
        if (off && !readNumbers(off, o, 2)) {
            error = "frame \"" + f.name + "\" has a bad offset";
            return false;
        }
        const char* src = eitherString(dict, "sourceSize", "spriteSourceSize");
        if (src) {
            if (!readNumbers(src, s, 2)) {
                error = "frame \"" + f.name + "\" has a bad source size";
                return false;
            }
        } else {
            // No source size means nothing was trimmed: a frame of "{{2,3},{40,50}}" gets an
            // original size of 40 × 50.
            s[0] = r[2];
            s[1] = r[3];
        }
        // The rectangle is kept as the sheet gives it, also for a rotated frame; width and height
        // are not swapped here.
        f.rect = Rect(r[0], r[1], r[2], r[3]);
        f.offset = Vec2(o[0], o[1]);
        f.originalSize = Size(s[0], s[1]);
        f.rotated = boolValue(dict, "rotated") || boolValue(dict, "textureRotated");
    }
    // Offsets are left out of this check, since they may be negative. Zero sizes pass.
    if (f.rect.origin.x < 0 || f.rect.origin.y < 0 || f.rect.size.width < 0 || f.rect.size.height < 0 ||
        f.originalSize.width < 0 || f.originalSize.height < 0) {
        error = "frame \"" + f.name + "\" has a negative position or size";
        return false;
    }
    return true;
}

} // namespace

// Frames are appended in file order, and a repeated name is kept twice. On failure `out` holds the
// frames read before the bad one, so it is only meaningful when the result is true.
bool parsePlistSheet(const std::string& xml, std::vector<ParsedFrame>& out, std::string& textureName,
                     std::string& error)
{
    out.clear();
    textureName.clear();
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        error = std::string("not XML: ") + (doc.ErrorStr() ? doc.ErrorStr() : "parse error");
        return false;
    }
    const XMLElement* plist = doc.FirstChildElement("plist");
    const XMLElement* root = plist ? plist->FirstChildElement("dict") : nullptr;
    if (!root) {
        error = "no <plist><dict> root";
        return false;
    }
    const XMLElement* frames = dictValue(root, "frames");
    if (!frames || std::strcmp(frames->Name(), "dict") != 0) {
        error = "no frames dictionary";
        return false;
    }
    // Used when there is no metadata or no readable format number.
    int format = 2;
    const XMLElement* meta = dictValue(root, "metadata");
    if (meta && std::strcmp(meta->Name(), "dict") == 0) {
        float f = 2;
        // Fractions are cut off, so 2.7 counts as format 2.
        if (numberValue(meta, "format", f)) format = static_cast<int>(f);
        const char* real = stringValue(meta, "realTextureFileName");
        const char* name = stringValue(meta, "textureFileName");
        // The real file name takes precedence unless it is empty; with neither present textureName
        // stays empty, which is not an error.
        if (real && *real) textureName = real;
        else if (name) textureName = name;
    }
    if (format < 0 || format > 3) {
        error = "unknown sheet format " + std::to_string(format);
        return false;
    }
    for (const XMLElement* k = frames->FirstChildElement(); k; k = k->NextSiblingElement()) {
        // Elements that are not keys are stepped over here instead of failing the sheet.
        if (std::strcmp(k->Name(), "key") != 0) continue;
        const XMLElement* value = k->NextSiblingElement();
        ParsedFrame f;
        f.name = k->GetText() ? k->GetText() : "";
        if (f.name.empty()) {
            error = "a frame without a name";
            return false;
        }
        // Two keys in a row also end here, because the first one's value is then the second <key>.
        if (!value || std::strcmp(value->Name(), "dict") != 0) {
            error = "frame \"" + f.name + "\" is not a dictionary";
            return false;
        }
        if (!readFrame(value, format, f, error)) return false;
        out.push_back(f);
        // Moves onto the dictionary just read, so the loop's step continues with the element after
        // it.
        k = value;
    }
    return true;
}

} // namespace engine
