// The answer to an HttpRequest, as the game thread receives it.
#pragma once

#include "engine/base/Ref.h"

#include <string>
#include <vector>

namespace engine {

class HttpRequest;

/// What came back: success, status, body and header bytes, or why it failed.
class HttpResponse : public Ref {
public:
    /// A new autoreleased response for `request` (retained), or null without one.
    static HttpResponse* create(HttpRequest* request);
    ~HttpResponse() override;

    /// The request answered; never null.
    HttpRequest* getRequest() const { return m_request; }
    /// The request's tag.
    const std::string& getTag() const;
    /// True when the transfer completed with a 2xx status.
    bool isSucceeded() const { return m_succeeded; }
    /// The HTTP status code, or 0 when no answer arrived.
    long getStatusCode() const { return m_statusCode; }
    /// The body bytes as received.
    const std::vector<char>& getBody() const { return m_body; }
    /// The raw header bytes: status line and header lines, CRLF-separated.
    const std::vector<char>& getHeaderBytes() const { return m_headers; }
    /// Why the request failed (transport error or status), empty on success.
    const std::string& getErrorText() const { return m_errorText; }

    /// Sets the outcome; the client calls it before delivery.
    void setResult(bool succeeded, long statusCode, std::string errorText);
    /// The body to fill before delivery.
    std::vector<char>& body() { return m_body; }
    /// The header bytes to fill before delivery.
    std::vector<char>& headerBytes() { return m_headers; }

private:
    HttpResponse() = default;
    HttpRequest* m_request = nullptr;
    bool m_succeeded = false;
    long m_statusCode = 0;
    std::vector<char> m_body;
    std::vector<char> m_headers;
    std::string m_errorText;
};

} // namespace engine
