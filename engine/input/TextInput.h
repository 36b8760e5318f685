// The seam between the platform's text entry (keyboard, IME) and the one widget taking typing.
#pragma once

#include <functional>
#include <string>

namespace engine {

/// Something that takes typed text while attached (a text field).
class TextInputDelegate {
public:
    virtual ~TextInputDelegate() = default;
    /// Typed text, always whole UTF-8 characters.
    virtual void insertText(const std::string& utf8) = 0;
    /// The erase key.
    virtual void deleteBackward() = 0;
    /// Typing now comes here.
    virtual void didAttach() {}
    /// Typing no longer comes here.
    virtual void didDetach() {}
};

/// Routes typing to at most one delegate and asks the host to show or hide its text entry.
class TextInput {
public:
    /// The process-wide dispatcher.
    static TextInput& getInstance();

    /// Sends typing to `delegate`, detaching whoever had it; the host's entry starts if idle.
    void attach(TextInputDelegate* delegate);
    /// Detaches `delegate` if it is the attached one; the host's entry stops.
    void detach(TextInputDelegate* delegate);
    /// Detaches whoever is attached.
    void detach();
    /// Whether anything takes typing.
    bool isAttached() const { return m_delegate != nullptr; }
    /// The delegate taking typing (not owned), or null.
    TextInputDelegate* getAttached() const { return m_delegate; }

    /// The host forwards typed text; invalid UTF-8 bytes are dropped, and a line break ends
    /// the entry (the text before it is inserted, then the delegate is detached).
    void insertText(const std::string& utf8);
    /// The host forwards the erase key.
    void deleteBackward();

    /// Called with true when text entry should start on the platform and false when it should
    /// stop (the desktop host turns SDL's text input on and off).
    void setHostHook(std::function<void(bool active)> hook) { m_hostHook = std::move(hook); }

private:
    TextInput() = default;
    TextInputDelegate* m_delegate = nullptr;
    std::function<void(bool)> m_hostHook;
};

/// Text helpers for UTF-8 strings.
namespace utf8 {
/// The number of code points; invalid bytes count as none.
std::size_t length(const std::string& s);
/// `s` with invalid or overlong sequences and stray bytes removed.
std::string sanitize(const std::string& s);
/// The first `count` code points of a valid string.
std::string prefix(const std::string& s, std::size_t count);
/// `s` without its last code point (a valid string).
std::string dropLast(const std::string& s);
} // namespace utf8

} // namespace engine
