// One HTTP request of the game: where it goes, what it carries and who gets the answer.
#pragma once

#include "engine/base/Ref.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {

class HttpResponse;

/// A request for HttpClient; filled on the game thread, copied when sent.
class HttpRequest : public Ref {
public:
    /// The verbs the game uses.
    enum class Method { Get, Post };
    /// Runs on the game thread with the answer.
    using Callback = std::function<void(HttpResponse* response)>;

    /// A new autoreleased request (POST, no headers, no body, the client's time-outs).
    static HttpRequest* create();
    ~HttpRequest() override;

    /// The verb (POST by default).
    void setMethod(Method method) { m_method = method; }
    Method getMethod() const { return m_method; }
    /// The full URL, scheme included (http or https only).
    void setUrl(const std::string& url) { m_url = url; }
    const std::string& getUrl() const { return m_url; }
    /// Header lines as sent, e.g. "Content-Type: text/plain", in order.
    void setHeaders(const std::vector<std::string>& lines) { m_headers = lines; }
    const std::vector<std::string>& getHeaders() const { return m_headers; }
    /// The request body; `size` bytes from `data`, zero bytes included.
    void setBody(const char* data, std::size_t size) { m_body.assign(data, size); }
    void setBody(const std::string& body) { m_body = body; }
    const std::string& getBody() const { return m_body; }
    /// A label the answer handler uses to tell its requests apart.
    void setTag(const std::string& tag) { m_tag = tag; }
    const std::string& getTag() const { return m_tag; }
    /// Milliseconds allowed to connect; 0 takes the client's default.
    void setConnectTimeoutMs(long ms) { m_connectTimeoutMs = ms; }
    long getConnectTimeoutMs() const { return m_connectTimeoutMs; }
    /// Milliseconds allowed for the whole exchange; 0 takes the client's default.
    void setTimeoutMs(long ms) { m_timeoutMs = ms; }
    long getTimeoutMs() const { return m_timeoutMs; }

    /// Sets who handles the answer: `target` (may be null) is retained until `callback` has run
    /// or the request is dropped, so a scene whose member the callback calls outlives it.
    void setResponseCallback(Ref* target, Callback callback);
    /// The retained target, or null.
    Ref* getTarget() const { return m_target; }
    /// Whether a callback is set.
    bool hasCallback() const { return static_cast<bool>(m_callback); }

    /// Runs the callback once with `response`, then lets go of the callback and the target.
    void deliver(HttpResponse* response);
    /// Lets go of the callback and the target without running it.
    void dropCallback();

private:
    HttpRequest() = default;
    Method m_method = Method::Post;
    std::string m_url;
    std::vector<std::string> m_headers;
    std::string m_body;
    std::string m_tag;
    long m_connectTimeoutMs = 0;
    long m_timeoutMs = 0;
    Ref* m_target = nullptr;
    Callback m_callback;
};

} // namespace engine
