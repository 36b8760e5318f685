// Libraries opened when first needed instead of at start: every library the loader maps at start
// costs every start its loading time, and many starts (headless runs, screenshots) never use them.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Finds a library's entry points by name and notes the ones it lacks.
class LibraryBinder {
public:
    explicit LibraryBinder(void* library) : m_library(library) {}
    template <typename F>
    void bind(const char* name, F& slot)
    {
        slot = reinterpret_cast<F>(symbol(name));
        if (!slot) m_missing += std::string(m_missing.empty() ? "" : ", ") + name;
    }
    const std::string& missing() const { return m_missing; }

private:
    void* symbol(const char* name) const;
    void* m_library;
    std::string m_missing;
};

/// Opens the first of `names` in which `bindAll` finds every entry point, and keeps it open for
/// the rest of the process. `clear` undoes a partial binding before the next name is tried.
/// False with `error` saying what was tried and why each failed.
bool openFirstLibrary(const std::vector<std::string>& names, const std::function<void(LibraryBinder&)>& bindAll,
                      const std::function<void()>& clear, std::string& error);

} // namespace engine
