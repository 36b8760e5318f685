// Opening libcurl by name and finding its entry points.
#include "engine/platform/CurlApi.h"

#include "engine/base/Log.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

std::vector<std::string> CurlApi::defaultNames()
{
    // The development package's own library first, then the other builds a system may carry.
    return {FLYFEAST_LIBCURL_SONAME, "libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};
}

namespace {

template <typename F>
bool bind(void* library, const char* name, F& slot, std::string& missing)
{
    slot = reinterpret_cast<F>(dlsym(library, name));
    if (!slot) missing += std::string(missing.empty() ? "" : ", ") + name;
    return slot != nullptr;
}

} // namespace

bool CurlApi::load(const std::vector<std::string>& names, std::string& error)
{
    error.clear();
    for (const std::string& name : names) {
        void* library = dlopen(name.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            error += (error.empty() ? "" : "; ") + name + ": " + (why ? why : "cannot be opened");
            continue;
        }
        std::string missing;
        bind(library, "curl_global_init", global_init, missing);
        bind(library, "curl_easy_init", easy_init, missing);
        bind(library, "curl_easy_setopt", easy_setopt, missing);
        bind(library, "curl_easy_getinfo", easy_getinfo, missing);
        bind(library, "curl_easy_cleanup", easy_cleanup, missing);
        bind(library, "curl_easy_strerror", easy_strerror, missing);
        bind(library, "curl_slist_append", slist_append, missing);
        bind(library, "curl_slist_free_all", slist_free_all, missing);
        bind(library, "curl_multi_init", multi_init, missing);
        bind(library, "curl_multi_add_handle", multi_add_handle, missing);
        bind(library, "curl_multi_remove_handle", multi_remove_handle, missing);
        bind(library, "curl_multi_perform", multi_perform, missing);
        bind(library, "curl_multi_poll", multi_poll, missing);
        bind(library, "curl_multi_info_read", multi_info_read, missing);
        bind(library, "curl_multi_wakeup", multi_wakeup, missing);
        bind(library, "curl_multi_cleanup", multi_cleanup, missing);
        if (missing.empty()) {
            error.clear();
            return true;  // kept open for the rest of the process
        }
        error += (error.empty() ? "" : "; ") + name + " lacks " + missing;
        *this = CurlApi{};
        dlclose(library);
    }
    if (names.empty()) error = "no library named";
    return false;
}

const CurlApi* CurlApi::shared(std::string* error)
{
    static CurlApi api;
    static std::string why;
    static bool loaded = false;
    static std::once_flag once;
    std::call_once(once, [] {
        loaded = api.load(defaultNames(), why);
        if (!loaded) log("HTTP: libcurl cannot be loaded (%s); requests will fail", why.c_str());
    });
    if (error) *error = why;
    return loaded ? &api : nullptr;
}

} // namespace engine
