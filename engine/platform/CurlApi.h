// libcurl loaded when the first HTTP client is made, not at start: its libraries take about
// half of a start's loading time, and most starts (headless runs, screenshots) never send a
// request.
#pragma once

#include <curl/curl.h>

#include <string>
#include <vector>

namespace engine {

/// The libcurl entry points the HTTP client uses.
struct CurlApi {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
    void (*easy_cleanup)(CURL* easy) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    curl_slist* (*slist_append)(curl_slist* list, const char* line) = nullptr;
    void (*slist_free_all)(curl_slist* list) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
    CURLMcode (*multi_poll)(CURLM* multi, curl_waitfd extra[], unsigned count, int timeoutMs, int* ready) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left) = nullptr;
    CURLMcode (*multi_wakeup)(CURLM* multi) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;

    /// The library names tried, in order, when none are given.
    static std::vector<std::string> defaultNames();
    /// Opens the first of `names` that loads and has every entry point; false with `error`
    /// saying what was tried and why it failed.
    bool load(const std::vector<std::string>& names, std::string& error);
    /// The process's copy, loaded on the first call; null (and logged once) when libcurl cannot
    /// be loaded, and HTTP requests then fail with that reason.
    static const CurlApi* shared(std::string* error = nullptr);
};

} // namespace engine
