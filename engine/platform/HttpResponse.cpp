// The answer record handed to HTTP callbacks.
#include "engine/platform/HttpResponse.h"

#include "engine/platform/HttpRequest.h"

namespace engine {

// Ties an answer to its request: create retains the request and the destructor releases it, so
// getTag can read through it for as long as the response lives.
HttpResponse* HttpResponse::create(HttpRequest* request)
{
    if (!request) return nullptr;
    auto* response = new HttpResponse();
    request->retain();
    response->m_request = request;
    response->autorelease();
    return response;
}

HttpResponse::~HttpResponse()
{
    if (m_request) m_request->release();
}

const std::string& HttpResponse::getTag() const { return m_request->getTag(); }

// Replaces the three outcome fields together; body and header bytes are filled separately.
void HttpResponse::setResult(bool succeeded, long statusCode, std::string errorText)
{
    m_succeeded = succeeded;
    m_statusCode = statusCode;
    m_errorText = std::move(errorText);
}

} // namespace engine
