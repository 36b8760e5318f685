// Opening a library by name and binding its entry points.
#include "engine/platform/LateLibrary.h"

#include <dlfcn.h>

namespace engine {

// Tries library names in order until one opens and supplies every entry point; reasons for failed
// candidates gather in one error text, emptied on success.
void* LibraryBinder::symbol(const char* name) const { return dlsym(m_library, name); }

bool openFirstLibrary(const std::vector<std::string>& names, const std::function<void(LibraryBinder&)>& bindAll,
                      const std::function<void()>& clear, std::string& error)
{
    error.clear();
    for (const std::string& name : names) {
        void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            // dlerror may return null, hence the fallback text.
            const char* why = dlerror();
            error += (error.empty() ? "" : "; ") + name + ": " + (why ? why : "cannot be opened");
            continue;
        }
        LibraryBinder binder(library);
        bindAll(binder);
        if (binder.missing().empty()) {
            error.clear();
            return true;
        }
        error += (error.empty() ? "" : "; ") + name + " lacks " + binder.missing();
        // Cleared before dlclose, because the bound slots point into the library being closed.
        clear();
        dlclose(library);
    }
    if (names.empty()) error = "no library named";
    return false;
}

} // namespace engine
