// Opening libcurl by name and finding its entry points.
#include "engine/platform/CurlApi.h"

#include "engine/base/Log.h"
#include "engine/platform/LateLibrary.h"

namespace engine {

// Fills a table of function pointers from whichever libcurl can be opened at run time, so callers
// go through the table instead of linking to the library. load() tries a list of names, and
// shared() keeps one table for the process using the default names.
std::vector<std::string> CurlApi::defaultNames()
{
    // The development package's own library first, then the other builds a system may carry.
    return {FLYFEAST_LIBCURL_SONAME, "libcurl.so.4", "libcurl-gnutls.so.4", "libcurl.so"};
}

bool CurlApi::load(const std::vector<std::string>& names, std::string& error)
{
    // The second callback resets the table to null pointers, so entry points of a rejected library
    // are not mixed with those of the next.
    return openFirstLibrary(
        names,
        [this](LibraryBinder& b) {
            // Each string must be libcurl's exported name for the member beside it, and a new
            // member needs a line here or it stays null.
            b.bind("curl_global_init", global_init);
            b.bind("curl_easy_init", easy_init);
            b.bind("curl_easy_setopt", easy_setopt);
            b.bind("curl_easy_getinfo", easy_getinfo);
            b.bind("curl_easy_cleanup", easy_cleanup);
            b.bind("curl_easy_strerror", easy_strerror);
            b.bind("curl_slist_append", slist_append);
            b.bind("curl_slist_free_all", slist_free_all);
            b.bind("curl_multi_init", multi_init);
            b.bind("curl_multi_add_handle", multi_add_handle);
            b.bind("curl_multi_remove_handle", multi_remove_handle);
            b.bind("curl_multi_perform", multi_perform);
            b.bind("curl_multi_poll", multi_poll);
            b.bind("curl_multi_info_read", multi_info_read);
            b.bind("curl_multi_wakeup", multi_wakeup);
            b.bind("curl_multi_cleanup", multi_cleanup);
        },
        [this] { *this = CurlApi{}; }, error);
}

const CurlApi* CurlApi::shared(std::string* error)
{
    // The first lambda does the load and the second reports the reason when it fails.
    return loadOnce<CurlApi>(
        [](CurlApi& api, std::string& why) { return api.load(defaultNames(), why); },
        [](const std::string& why) { log("HTTP: libcurl cannot be loaded (%s); requests will fail", why.c_str()); },
        error);
}

} // namespace engine
