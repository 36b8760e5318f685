// Text input routing and the UTF-8 helpers text fields count characters with.
#include "engine/input/TextInput.h"

namespace engine {

// Typing from the host goes to the single attached delegate, after invalid UTF-8 has been
// stripped. Attaching and detaching update that pointer before any callback runs, so a callback
// sees the new state, and the host hook is told when entry starts or stops. The utf8 helpers share
// one sequence decoder, except dropLast, which only looks for continuation bytes.
TextInput& TextInput::getInstance()
{
    static TextInput instance;
    return instance;
}

void TextInput::attach(TextInputDelegate* delegate)
{
    if (!delegate || delegate == m_delegate) return;
    TextInputDelegate* previous = m_delegate;
    m_delegate = delegate;
    // The host's entry stays up while typing moves from one field to another.
    if (previous) previous->didDetach();
    else if (m_hostHook) m_hostHook(true);
    // The callbacks above may have attached another delegate or detached this one, so it is
    // checked again.
    if (m_delegate == delegate) delegate->didAttach();
}

void TextInput::detach(TextInputDelegate* delegate)
{
    if (!delegate || delegate != m_delegate) return;
    // Cleared first, so a hook or didDetach that calls detach again finds nothing to do.
    m_delegate = nullptr;
    if (m_hostHook) m_hostHook(false);
    delegate->didDetach();
}

void TextInput::detach() { detach(m_delegate); }

void TextInput::insertText(const std::string& text)
{
    if (!m_delegate) return;
    std::string clean = utf8::sanitize(text);
    std::size_t lineEnd = clean.find_first_of("\r\n");
    // Without a line break lineEnd is npos and the whole text is kept. "ab\ncd" inserts "ab", ends
    // the entry and drops "cd".
    std::string before = clean.substr(0, lineEnd);
    if (!before.empty()) m_delegate->insertText(before);
    if (lineEnd != std::string::npos) detach();
}

void TextInput::deleteBackward()
{
    if (m_delegate) m_delegate->deleteBackward();
}

namespace utf8 {

namespace {
// Length of the valid sequence starting at s[i], or 0 when it is not one.
std::size_t sequenceLength(const std::string& s, std::size_t i)
{
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    std::size_t n;
    unsigned long cp;
    if (c < 0x80) return 1;
    // C0 and C1 could only start overlong forms, so two-byte leads begin at C2.
    if (c >= 0xC2 && c <= 0xDF) { n = 2; cp = c & 0x1Fu; }
    else if (c >= 0xE0 && c <= 0xEF) { n = 3; cp = c & 0x0Fu; }
    else if (c >= 0xF0 && c <= 0xF4) { n = 4; cp = c & 0x07u; }
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((byte(i + k) & 0xC0u) != 0x80u) return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 2, then 130, then 8364, which is
        // U+20AC.
        cp = (cp << 6) | (byte(i + k) & 0x3Fu);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if ((n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}
} // namespace

std::size_t length(const std::string& s)
{
    std::size_t count = 0;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequenceLength(s, i);
        if (n) ++count;
        // An invalid byte is skipped alone, so decoding picks up again at the very next byte.
        i += n ? n : 1;
    }
    return count;
}

std::string sanitize(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = sequenceLength(s, i);
        if (n) out.append(s, i, n);
        i += n ? n : 1;
    }
    return out;
}

std::string prefix(const std::string& s, std::size_t count)
{
    std::size_t i = 0;
    for (; i < s.size() && count > 0; --count) {
        std::size_t n = sequenceLength(s, i);
        // An invalid byte uses up one of the count here, whereas length() does not count it;
        // sanitize first if the two must agree.
        i += n ? n : 1;
    }
    return s.substr(0, i);
}

std::string dropLast(const std::string& s)
{
    if (s.empty()) return s;
    // Steps back over continuation bytes to the lead byte: for "a" followed by a three-byte
    // character, i goes 3, 2, 1 and "a" remains.
    std::size_t i = s.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0u) == 0x80u) --i;
    return s.substr(0, i);
}

} // namespace utf8

} // namespace engine
