// Libraries opened when first needed instead of at start: every library the loader maps at start
// costs every start its loading time, and many starts (headless runs, screenshots) never use them.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace engine {

/// Finds a library's entry points by name and notes the ones it lacks.
class LibraryBinder {
public:
    explicit LibraryBinder(void* library) : m_library(library) {}
    template <typename F> void bind(const char* name, F& slot)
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

/// The process's one table of type `Api`, filled by `load(table, error)` on the first call from
/// any thread; null when that failed, with the reason in `error` when given. `onFailure` hears the
/// reason once.
template <typename Api>
const Api* loadOnce(bool (*load)(Api&, std::string&), void (*onFailure)(const std::string&), std::string* error)
{
    static Api api;
    static std::string why;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [&] {
        loaded = load(api, why);
        if (!loaded && onFailure) onFailure(why);
    });
    if (error) *error = why;
    return loaded ? &api : nullptr;
}

} // namespace engine
