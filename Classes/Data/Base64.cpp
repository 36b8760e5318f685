// Base64 encoding and the forgiving decoder that stops at the first character it does not know.
#include "Classes/Data/Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a character to its 6-bit value, or to -1 for anything outside the alphabet, "=" included;
// ParseData stops on that -1.
int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

} // namespace

std::string SaveData(const unsigned char* bytes, std::size_t length)
{
    std::string out;
    if (!bytes || length == 0) return out;
    // Four characters are needed per started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 =
    // 8.
    out.reserve((length + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        // Three bytes form 24 bits that are read back as four 6-bit indexes: "abc" is 0x616263,
        // which splits into 24, 22, 9, 35 and gives "YWJj".
        unsigned long group = (static_cast<unsigned long>(bytes[i]) << 16) |
                              (static_cast<unsigned long>(bytes[i + 1]) << 8) | bytes[i + 2];
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += kAlphabet[(group >> 6) & 63];
        out += kAlphabet[group & 63];
    }
    std::size_t left = length - i;
    if (left > 0) {
        // One or two bytes remain, and the unused low bits stay zero: "a" gives the indexes 24 and
        // 16, so "YQ==".
        unsigned long group = static_cast<unsigned long>(bytes[i]) << 16;
        if (left == 2) group |= static_cast<unsigned long>(bytes[i + 1]) << 8;
        out += kAlphabet[(group >> 18) & 63];
        out += kAlphabet[(group >> 12) & 63];
        out += left == 2 ? kAlphabet[(group >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string SaveData(const std::string& bytes)
{
    return SaveData(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

std::string ParseData(const std::string& text)
{
    std::string out;
    out.reserve(text.size() / 4 * 3 + 2);
    unsigned long group = 0;
    int count = 0;
    for (unsigned char c : text) {
        int v = sextet(c);
        if (v < 0) break; // "=" and anything foreign end the data
        // The group is cleared after four characters, so it holds at most 24 bits.
        group = (group << 6) | static_cast<unsigned long>(v);
        if (++count == 4) {
            out += static_cast<char>((group >> 16) & 0xFF);
            out += static_cast<char>((group >> 8) & 0xFF);
            out += static_cast<char>(group & 0xFF);
            group = 0;
            count = 0;
        }
    }
    // A trailing group of two or three characters carries one or two bytes; a lone character none.
    if (count == 2) {
        // Two characters carry 12 bits, of which the low four are padding: "YQ" gives 1552, and
        // 1552 >> 4 is 97, "a".
        out += static_cast<char>((group >> 4) & 0xFF);
    } else if (count == 3) {
        // Three characters carry 18 bits, of which the low two are padding: "YWI" gives 99720,
        // whose shifts yield 97 and 98, "ab".
        out += static_cast<char>((group >> 10) & 0xFF);
        out += static_cast<char>((group >> 2) & 0xFF);
    }
    return out;
}
