// HTTP request fields and the one-shot hand-over of its answer.
#include "engine/platform/HttpRequest.h"

namespace engine {

HttpRequest* HttpRequest::create()
{
    auto* request = new HttpRequest();
    request->autorelease();
    return request;
}

HttpRequest::~HttpRequest() { dropCallback(); }

void HttpRequest::setResponseCallback(Ref* target, Callback callback)
{
    // Retain first: the new target may be the one already held.
    if (target) target->retain();
    Ref* old = m_target;
    m_target = target;
    m_callback = std::move(callback);
    if (old) old->release();
}

void HttpRequest::deliver(HttpResponse* response)
{
    Callback callback = std::move(m_callback);
    m_callback = nullptr;
    Ref* target = m_target;
    m_target = nullptr;
    if (callback) callback(response);
    // Only now may the requester go: the callback was one of its members.
    if (target) target->release();
}

void HttpRequest::dropCallback()
{
    m_callback = nullptr;
    Ref* target = m_target;
    m_target = nullptr;
    if (target) target->release();
}

} // namespace engine
