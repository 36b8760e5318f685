// The libcurl worker behind HttpClient and the frame hook that delivers its answers.
#include "engine/platform/HttpClient.h"

#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/platform/CurlApi.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"

#include <vector>

namespace engine {

namespace {
// Set once, before the worker starts, by the first client made.
const CurlApi* curl = nullptr;
} // namespace

/// One request as the worker sees it: a copy of the request's fields, so the game thread may keep
/// changing the request, and the result the worker fills in. The request pointer is only touched
/// on the game thread (reference counts are not thread-safe).
struct HttpTransfer {
    HttpRequest* request = nullptr;
    bool post = true;
    std::string url;
    std::vector<std::string> headers;
    std::string body;
    long connectTimeoutMs = 0;
    long timeoutMs = 0;
    std::size_t maxBytes = 0;

    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    std::vector<char> responseBody;
    std::vector<char> responseHeaders;
    bool tooLarge = false;
    bool succeeded = false;
    long statusCode = 0;
    std::string errorText;

    ~HttpTransfer()
    {
        if (easy) curl->easy_cleanup(easy);
        if (headerList) curl->slist_free_all(headerList);
    }
};

namespace {

std::size_t appendBounded(std::vector<char>& to, char* data, std::size_t size, HttpTransfer* t)
{
    if (to.size() + size > t->maxBytes) {
        t->tooLarge = true;
        return 0;  // any short count makes curl abort with a write error
    }
    to.insert(to.end(), data, data + size);
    return size;
}

std::size_t onBody(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<HttpTransfer*>(user);
    return appendBounded(t->responseBody, data, size * count, t);
}

std::size_t onHeader(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* t = static_cast<HttpTransfer*>(user);
    return appendBounded(t->responseHeaders, data, size * count, t);
}

bool hasLineBreak(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// Prepares the easy handle; false (with errorText set) when the request cannot be sent as given.
bool setUp(HttpTransfer& t)
{
    if (t.url.empty()) {
        t.errorText = "no URL";
        return false;
    }
    for (const std::string& line : t.headers) {
        if (hasLineBreak(line)) {
            t.errorText = "header line holds a line break: " + line.substr(0, line.find_first_of("\r\n"));
            return false;
        }
        t.headerList = curl->slist_append(t.headerList, line.c_str());
    }
    // Without this curl waits for a "100 Continue" on larger POST bodies.
    t.headerList = curl->slist_append(t.headerList, "Expect:");

    t.easy = curl->easy_init();
    if (!t.easy) {
        t.errorText = "curl_easy_init failed";
        return false;
    }
    CURL* e = t.easy;
    curl->easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl->easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl->easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
    curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl->easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl->easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl->easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, t.connectTimeoutMs);
    curl->easy_setopt(e, CURLOPT_TIMEOUT_MS, t.timeoutMs);
    curl->easy_setopt(e, CURLOPT_USERAGENT, "FlyFeast");
    if (t.post) {
        curl->easy_setopt(e, CURLOPT_POST, 1L);
        curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
        curl->easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
    } else {
        curl->easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    return true;
}

void finish(HttpTransfer& t, CURLcode result)
{
    curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.statusCode);
    if (t.tooLarge) {
        t.errorText = "answer larger than " + std::to_string(t.maxBytes) + " bytes";
    } else if (result != CURLE_OK) {
        t.errorText = t.errorBuffer[0] ? t.errorBuffer : curl->easy_strerror(result);
    } else if (t.statusCode < 200 || t.statusCode > 299) {
        t.errorText = "HTTP status " + std::to_string(t.statusCode);
    } else {
        t.succeeded = true;
    }
}

// Loads libcurl and starts it; false (the reason logged) when no request can be sent.
bool initCurlOnce()
{
    static const bool ok = [] {
        curl = CurlApi::shared();
        if (!curl) return false;
        // Must happen before any thread of ours runs: curl_global_init is not thread-safe.
        if (curl->global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK) return true;
        log("curl_global_init failed; HTTP requests will fail");
        return false;
    }();
    return ok;
}

} // namespace

HttpClient* HttpClient::getInstance()
{
    static HttpClient client;
    return &client;
}

HttpClient::HttpClient()
{
    if (initCurlOnce()) m_multi = curl->multi_init();
    m_frameHook = FrameHooks::add([this] { deliverFinished(); });
    if (m_multi) {
        m_worker = std::thread([this] { workerLoop(); });
    } else {
        log("HTTP client unavailable; requests will fail");
    }
}

HttpClient::~HttpClient()
{
    stopWorker();
    FrameHooks::remove(m_frameHook);
    // What is left may point at objects already torn down at exit, so its requests are not
    // released: the transfers go, the references they hold are leaked on purpose.
}

bool HttpClient::send(HttpRequest* request)
{
    if (!request) return false;
    if (m_shutDown) {
        log("HTTP client is shut down; dropping request to %s", request->getUrl().c_str());
        request->dropCallback();
        return false;
    }
    auto t = std::make_unique<HttpTransfer>();
    request->retain();
    t->request = request;
    t->post = request->getMethod() == HttpRequest::Method::Post;
    t->url = request->getUrl();
    t->headers = request->getHeaders();
    t->body = request->getBody();
    long connectMs = request->getConnectTimeoutMs();
    long totalMs = request->getTimeoutMs();
    t->connectTimeoutMs = connectMs > 0 ? connectMs : m_defaultConnectTimeoutMs;
    t->timeoutMs = totalMs > 0 ? totalMs : m_defaultTimeoutMs;
    t->maxBytes = m_maxResponseBytes;
    ++m_pending;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_multi) {
            m_queued.push_back(std::move(t));
        } else {
            t->errorText = "HTTP client unavailable";
            m_finished.push_back(std::move(t));
        }
    }
    if (m_multi) curl->multi_wakeup(static_cast<CURLM*>(m_multi));
    return true;
}

std::size_t HttpClient::pendingCount() const { return m_pending; }

void HttpClient::workerLoop()
{
    auto* multi = static_cast<CURLM*>(m_multi);
    std::vector<std::unique_ptr<HttpTransfer>> active;
    for (;;) {
        std::deque<std::unique_ptr<HttpTransfer>> incoming;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) break;
            incoming.swap(m_queued);
        }
        for (auto& t : incoming) {
            if (setUp(*t) && curl->multi_add_handle(multi, t->easy) == CURLM_OK) {
                active.push_back(std::move(t));
            } else {
                if (t->errorText.empty()) t->errorText = "could not start the transfer";
                std::lock_guard<std::mutex> lock(m_mutex);
                m_finished.push_back(std::move(t));
            }
        }

        int running = 0;
        curl->multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl->multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            CURL* easy = msg->easy_handle;
            CURLcode result = msg->data.result;
            curl->multi_remove_handle(multi, easy);
            for (auto it = active.begin(); it != active.end(); ++it) {
                if ((*it)->easy != easy) continue;
                finish(**it, result);
                // The easy handle goes now; the game thread only needs the result.
                curl->easy_cleanup((*it)->easy);
                (*it)->easy = nullptr;
                std::lock_guard<std::mutex> lock(m_mutex);
                m_finished.push_back(std::move(*it));
                active.erase(it);
                break;
            }
        }
        // Wakes early when a request is queued or the client stops.
        curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Abandoned transfers go back to the game thread, which decides whether to release them.
    std::lock_guard<std::mutex> lock(m_mutex);
    for (auto& t : active) {
        curl->multi_remove_handle(multi, t->easy);
        t->errorText = "abandoned at shut-down";
        m_finished.push_back(std::move(t));
    }
}

void HttpClient::stopWorker()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    if (m_worker.joinable()) {
        curl->multi_wakeup(static_cast<CURLM*>(m_multi));
        m_worker.join();
    }
    if (m_multi) {
        // Easy handles of abandoned transfers must go before the multi handle that held them.
        for (auto& t : m_finished) {
            if (t->easy) {
                curl->easy_cleanup(t->easy);
                t->easy = nullptr;
            }
        }
        curl->multi_cleanup(static_cast<CURLM*>(m_multi));
        m_multi = nullptr;
    }
}

void HttpClient::shutdown()
{
    if (m_shutDown) return;
    m_shutDown = true;
    stopWorker();
    std::deque<std::unique_ptr<HttpTransfer>> dropped;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dropped.swap(m_queued);
        for (auto& t : m_finished) dropped.push_back(std::move(t));
        m_finished.clear();
    }
    for (auto& t : dropped) {
        t->request->dropCallback();
        t->request->release();
    }
    m_pending = 0;
}

void HttpClient::deliverFinished()
{
    std::deque<std::unique_ptr<HttpTransfer>> done;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_finished.empty() || m_shutDown) return;
        done.swap(m_finished);
    }
    for (auto& t : done) {
        if (m_shutDown) {
            // A callback shut the client down: the rest are dropped like any pending request.
            t->request->dropCallback();
            t->request->release();
            continue;
        }
        HttpResponse* response = HttpResponse::create(t->request);
        response->setResult(t->succeeded, t->statusCode, t->errorText);
        response->body().swap(t->responseBody);
        response->headerBytes().swap(t->responseHeaders);
        if (!t->succeeded) log("HTTP %s failed: %s", t->url.c_str(), t->errorText.c_str());
        --m_pending;
        t->request->deliver(response);
        t->request->release();
    }
}

} // namespace engine
