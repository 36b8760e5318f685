/*
 * Splits posted bodies into fields, checks names and counts, and builds the JSON text of the
 * answers. parseBody() cuts at bare separators without decoding, and isValidName() refuses those
 * separators, which is what lets a name travel without quotes. Answers are built from the inside
 * out: a record text given to envelope() as its payload is quoted once more as a string. The
 * functions keep no state between calls.
 */
#include "server/Protocol.h"

#include <cstdio>

namespace flyfeast::server {

namespace {

constexpr std::string_view kPrefix = "jsonDataInput=";

// Decodes one UTF-8 sequence at text[i], advancing i; rejects overlong forms, surrogates and
// anything past U+10FFFF.
std::optional<uint32_t> nextCodePoint(std::string_view text, size_t& i)
{
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    size_t length;
    uint32_t cp;
    uint32_t minimum;
    if ((lead & 0xE0) == 0xC0) {
        // minimum is the smallest code point that needs this many bytes, so a lower result is
        // overlong: C0 80 decodes to 0, below 0x80, and is refused.
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    // Checked before the continuation bytes are read, so a sequence cut off at the end never reads
    // past the view.
    if (i + length > text.size()) return std::nullopt;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return std::nullopt;
        // Each continuation byte adds six bits: E4 BD 9A gives 0x4, then 0x13D, then 0x4F5A.
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += length;
    return cp;
}

bool isForbidden(uint32_t cp)
{
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true; // control characters
    if (cp == 0x2028 || cp == 0x2029) return true;                          // line separators
    switch (cp) {
    case '"':
    case '\\':
    case ',':
    case ':':
    case '{':
    case '}':
    case '[':
    case ']':
    case '&':
    case '=':
    case '%':
    case '+':
        return true;
    default:
        return false;
    }
}

// Tested only at the two ends of a name, so these spaces may stand inside it.
bool isSpace(uint32_t cp)
{
    return cp == ' ' || cp == 0x3000 || cp == 0xA0;
}

} // namespace

std::optional<Fields> parseBody(std::string_view body)
{
    // substr() shortens the count to what is there, so a body shorter than the prefix just
    // compares unequal.
    if (body.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    std::string_view rest = body.substr(kPrefix.size());
    Fields fields;
    if (rest.empty()) return fields;
    if (rest.size() < 2 || rest.front() != '{' || rest.back() != '}') return std::nullopt;
    rest = rest.substr(1, rest.size() - 2);
    if (rest.empty()) return fields;
    while (true) {
        // Quotes do not protect a comma, so no value can contain one. Only the first colon splits
        // a pair: "t":1:2 gives t the value 1:2.
        const size_t comma = rest.find(',');
        const std::string_view pair = rest.substr(0, comma);
        const size_t colon = pair.find(':');
        if (colon == std::string_view::npos) return std::nullopt;
        const std::string_view key = pair.substr(0, colon);
        if (key.size() < 3 || key.front() != '"' || key.back() != '"') return std::nullopt;
        const std::string_view name = key.substr(1, key.size() - 2);
        if (name.find('"') != std::string_view::npos) return std::nullopt;
        if (!fields.emplace(std::string(name), std::string(pair.substr(colon + 1))).second) return std::nullopt;
        if (comma == std::string_view::npos) break;
        // After a trailing comma the rest is empty, and the next round refuses it as a pair
        // without a colon.
        rest = rest.substr(comma + 1);
    }
    return fields;
}

bool isValidName(std::string_view name)
{
    if (name.empty() || name == kAnonymousName) return false;
    size_t count = 0;
    uint32_t first = 0;
    uint32_t last = 0;
    for (size_t i = 0; i < name.size();) {
        const auto cp = nextCodePoint(name, i);
        if (!cp || isForbidden(*cp)) return false;
        // Counts code points, not bytes, so six Chinese characters of three bytes each pass.
        if (++count > kMaxNameLength) return false;
        if (count == 1) first = *cp;
        last = *cp;
    }
    return !isSpace(first) && !isSpace(last);
}

std::optional<int64_t> parseCount(std::string_view text)
{
    // Ten digits hold 2147483647 and cannot overflow int64_t, so the range check can wait until
    // after the loop, where 2147483648 is refused. Leading zeros count towards the ten.
    if (text.empty() || text.size() > 10) return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 0x7FFFFFFF) return std::nullopt;
    return value;
}

std::string jsonQuote(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        // Where char is signed, UTF-8 bytes are negative and would pass for control characters
        // below 0x20.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (u < 0x20 || u == 0x7F) {
                char buffer[8];
                std::snprintf(buffer, sizeof buffer, "\\u%04x", u);
                out += buffer;
            } else {
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

std::string envelope(std::string_view status, std::string_view payload)
{
    // The payload goes out as a string, not a nested object: {"a":1} becomes "{\"a\":1}", so a
    // reader has to parse it a second time.
    return "{\"1\":" + jsonQuote(status) + ",\"3\":" + jsonQuote(payload) + "}";
}

std::string failureEnvelope()
{
    return envelope("0", "");
}

namespace {
// The rank travels under the key topLevel, and the level under userLevel.
void appendRecord(std::string& out, const ScoreRecord& r)
{
    out += "{\"userName\":" + jsonQuote(r.name) + ",\"userScore\":" + std::to_string(r.score) +
           ",\"userLevel\":" + std::to_string(r.level) + ",\"topLevel\":" + std::to_string(r.rank) + "}";
}
} // namespace

// With an empty top the array holds only the own record.
std::string scoreArrayText(const ScoreRecord& own, const std::vector<ScoreRecord>& top)
{
    std::string out = "[";
    appendRecord(out, own);
    for (const auto& r : top) {
        out += ',';
        appendRecord(out, r);
    }
    out += ']';
    return out;
}

std::string userRecordText(std::string_view name, std::string_view code)
{
    return "{\"userName\":" + jsonQuote(name) + ",\"userCode\":" + jsonQuote(code) + "}";
}

} // namespace flyfeast::server
