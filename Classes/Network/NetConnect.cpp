// Building and sending the server's messages, and reading what comes back.
#include "Classes/Network/NetConnect.h"

#include "Classes/Data/Language.h"
#include "Classes/Network/BaseBean.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/HttpRequest.h"
#include "engine/platform/HttpResponse.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Shared by every message: getCookies fills it from an answer and requestHeaders sends it back.
// getCookies leaves a line already held alone, so a new cookie is taken only after this is
// cleared.
std::string NetConnect::myCookies;

namespace {

// A function-local static is built on first use, so the address can be set or read even while
// other statics are still being initialised.
std::string& baseUrl()
{
    static std::string url;
    return url;
}

bool startsWithNoCase(const std::string& s, std::size_t at, const char* prefix)
{
    // The length test comes first, so the loop cannot index past the end of s. The casts matter
    // because tolower is undefined for negative char values.
    const std::size_t n = std::strlen(prefix);
    if (s.size() < at + n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[at + i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// The next code point of valid UTF-8 (no overlong forms, surrogates or values past U+10FFFF), or -1.
long nextCodePoint(const std::string& s, std::size_t& i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    // The lead byte gives the length, the first payload bits and the smallest value that needs
    // that length. For "é", bytes C3 A9, the lead leaves 3, and (3 << 6) | 0x29 gives 0xE9.
    std::size_t length;
    long cp;
    long minimum;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return -1;
    }
    // A sequence cut off at the end of the string is refused before its missing bytes are read.
    if (i + length > s.size()) return -1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    // The minimum rejects overlong forms: C0 A2 decodes to 0x22, a quote, but two bytes require at
    // least 0x80. The index moves only on success, so a caller must stop at -1 or it would loop on
    // the same byte.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return -1;
    i += length;
    return cp;
}

// Names go into the body without quotes, so JSON punctuation would end or split the value, and & =
// % + have meanings of their own in form encoding.
bool breaksTheBody(long cp)
{
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) return true; // control characters
    if (cp == 0x2028 || cp == 0x2029) return true;                          // line separators
    // strchr converts its argument to char, so without the range test U+0122 would match the quote
    // 0x22. It would also find the terminator for 0, which the control character test has already
    // caught.
    return cp < 0x80 && std::strchr("\"\\,:{}[]&=%+", static_cast<int>(cp)) != nullptr;
}

} // namespace

bool NetConnect::setBaseUrl(const std::string& url)
{
    if (url.empty()) {
        // With the address cleared, __postData returns false before it creates a request.
        baseUrl().clear();
        return true;
    }
    if (!startsWithNoCase(url, 0, "http://") && !startsWithNoCase(url, 0, "https://")) return false;
    // Spaces and control characters are refused anywhere in the address, and the old one stays in
    // place because nothing has been assigned yet.
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    // The operation is appended as it is, so a base given without its last '/' would lose a path step.
    baseUrl() = url.back() == '/' ? url : url + "/";
    return true;
}

const std::string& NetConnect::getBaseUrl()
{
    return baseUrl();
}

bool NetConnect::isSafeName(const std::string& name)
{
    if (name.empty()) return false;
    int count = 0;
    for (std::size_t i = 0; i < name.size();) {
        const long cp = nextCodePoint(name, i);
        // The limit counts code points, not bytes: six Chinese characters of three bytes each pass
        // at 18 bytes. An emoji built from several code points uses up several of the six.
        if (cp < 0 || breaksTheBody(cp) || ++count > 6) return false;
    }
    return true;
}

bool NetConnect::isSafeCode(const std::string& code)
{
    if (code.empty() || code.size() > 64) return false;
    for (char c : code)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string NetConnect::scoreBody(const std::string& name, int level, int score, const std::string& code)
{
    if (!isSafeName(name) || !isSafeCode(code)) return std::string();
    // The fixed text takes 38 characters and two ints at most 11 each, so the longest result is 60
    // plus the terminator, which fits in 64. Recount when a field is added.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, ",\"userLevel\":%d,\"userScore\":%d,\"userCode\":", level, score);
    // Name and code stand unquoted. For Bob, level 3, score 1200 and code a1 the body is
    // jsonDataInput={"userName":Bob,"userLevel":3,"userScore":1200,"userCode":a1,"gameCode":0,"begin":0}.
    return "jsonDataInput={\"userName\":" + name + numbers + code + ",\"gameCode\":0,\"begin\":0}";
}

std::string NetConnect::userOperateBody(const std::string& name)
{
    if (!isSafeName(name)) return std::string();
    return "jsonDataInput={\"userName\":" + name + ",\"userPass\":0}";
}

std::string NetConnect::nameBody()
{
    // There is no value to send, but the text must not be empty, since __postData takes an empty
    // body as a refusal.
    return "jsonDataInput=";
}

std::vector<std::string> NetConnect::requestHeaders()
{
    std::vector<std::string> lines{"Content-Type: application/x-www-form-urlencoded"};
    if (!myCookies.empty()) lines.push_back(myCookies);
    lines.push_back("Cookie: application/x-www-form-urlencoded");
    return lines;
}

bool NetConnect::__postData(const char* operation, const std::string& body, const char* tag, engine::Ref* target,
                            std::function<void(engine::HttpResponse*)> handler)
{
    // The body builders report an unusable name or code by returning an empty string, so callers
    // can pass their result straight in and check only this one.
    if (body.empty() || baseUrl().empty() || !operation || !tag) return false;
    engine::HttpRequest* request = engine::HttpRequest::create();
    request->setUrl(baseUrl() + operation);
    request->setMethod(engine::HttpRequest::Method::Post);
    request->setBody(body);
    request->setHeaders(requestHeaders());
    request->setTag(tag);
    // The engine counts its time-out over the whole exchange: the connection's five seconds and
    // then five for the answer.
    request->setConnectTimeoutMs(kConnectTimeoutMs);
    request->setTimeoutMs(kConnectTimeoutMs + kReadTimeoutMs);
    request->setResponseCallback(target, std::move(handler));
    return engine::HttpClient::getInstance()->send(request);
}

std::string NetConnect::getHead(const std::vector<char>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

void NetConnect::getCookies(const std::string& headers)
{
    if (!myCookies.empty()) return;
    // Header names are matched at the start of a line, in any case.
    for (std::size_t line = 0; line < headers.size();) {
        if (startsWithNoCase(headers, line, "Set-Cookie:")) {
            std::size_t from = line + std::strlen("Set-Cookie:");
            // From "Set-Cookie: SID=abc; Path=/" the cut leaves " SID=abc", trimming gives
            // "SID=abc", and the line kept is "Cookie: SID=abc". Without an end mark the value
            // runs to the end of the text.
            const std::size_t end = headers.find_first_of(";\r\n", from);
            std::string value = headers.substr(from, end == std::string::npos ? std::string::npos : end - from);
            const std::size_t first = value.find_first_not_of(" \t");
            const std::size_t last = value.find_last_not_of(" \t");
            value = first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
            // An empty or refused value ends the search, so later Set-Cookie lines of the same
            // answer are not tried.
            if (value.empty()) return;
            // Server text goes into a header line of ours: only visible ASCII gets there.
            for (char c : value)
                if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return;
            myCookies = "Cookie: " + value;
            return;
        }
        const std::size_t next = headers.find('\n', line);
        if (next == std::string::npos) break;
        line = next + 1;
    }
}

std::string NetConnect::getData(engine::HttpResponse* response)
{
    if (!response) return std::string();
    // The cookie is taken from whatever answer arrives, before anyone has looked at its status.
    getCookies(getHead(response->getHeaderBytes()));
    return getHead(response->getBody());
}

bool NetConnect::readEnvelope(const std::string& body, std::string& status, std::string& payload)
{
    Json::Value root = BaseBean::getJsonFromStr(body.c_str());
    // This has to come before the key lookups: JsonCpp does not allow looking up a string key in
    // an array or a plain value. A missing key yields null, which then fails the isString test.
    if (!root.isObject()) return false;
    const Json::Value& s = root["1"];
    if (!s.isString()) return false;
    status = s.asString();
    payload.clear();
    // Any other status is still a well-formed answer, returned with an empty payload, so true does
    // not mean success and the caller must compare the status itself.
    if (status != "1") return true;
    const Json::Value& p = root["3"];
    if (!p.isString()) return false;
    payload = p.asString();
    return true;
}

std::string NetConnect::shownOwnName(const std::string& stored)
{
    return stored.empty() || stored == kAnonymousName ? Language::text(kAnonymousName) : stored;
}
