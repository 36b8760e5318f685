// The game server's client: the four message bodies, the request headers, the cookie and the answer envelope.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class HttpResponse;
class Ref;
} // namespace engine

/// Shared by the scenes that talk to the game server. Game thread only.
class NetConnect {
public:
    virtual ~NetConnect() = default;

    /// Message tags, which tell a scene's answers apart.
    static constexpr const char* kTagScore = "HTTP_MSG_GETSCORE";
    static constexpr const char* kTagSignIn = "HTTP_MSG_LIXIANZHUCE";
    static constexpr const char* kTagName = "HTTP_MSG_GETNAME";
    static constexpr const char* kTagRegister = "HTTP_MSG_ZHUCE";
    /// The name every anonymous sign-in carries.
    static constexpr const char* kAnonymousName = "佚名";
    /// The player's own stored name as the screen shows it: the game's anonymous name in the
    /// player's language (it stays "佚名" in the save and on the server), any other name as it is.
    /// No name stored yet (a start straight into a level skips the loading scene, which stores
    /// one) shows as the anonymous name, which is what a new player gets.
    static std::string shownOwnName(const std::string& stored);
    /// Seconds allowed to connect, then to read the answer.
    static constexpr long kConnectTimeoutMs = 5000;
    static constexpr long kReadTimeoutMs = 5000;

    /// The captured cookie line ("Cookie: name=value"), empty until a server sets one; never saved.
    static std::string myCookies;

    /// The server's base URL (http:// or https://, ending in '/'); false, keeping the old one, for
    /// anything else. An empty URL means no server: nothing is sent.
    static bool setBaseUrl(const std::string& url);
    static const std::string& getBaseUrl();

    /// A name that can stand bare in a body: 1–6 characters of valid UTF-8, no control characters
    /// or line separators, none of " \ , : { } [ ] & = % +.
    static bool isSafeName(const std::string& name);
    /// A user code that can stand bare in a body: 1–64 ASCII letters and digits.
    static bool isSafeCode(const std::string& code);

    /// The score upload's body, or empty (send nothing) when the name or the code would not stand bare.
    static std::string scoreBody(const std::string& name, int level, int score, const std::string& code);
    /// The sign-in's and the registration's body, or empty when the name would not stand bare.
    static std::string userOperateBody(const std::string& name);
    /// The name suggestion's body.
    static std::string nameBody();

    /// Sends one message: POST to base URL + `operation` with the game's headers and time-outs;
    /// `handler` runs on the game thread with the answer, `target` (may be null) retained until then.
    /// False, sending nothing, for an empty body or no server.
    static bool __postData(const char* operation, const std::string& body, const char* tag, engine::Ref* target,
                           std::function<void(engine::HttpResponse*)> handler);
    /// The header lines of a message, in order: the content type, the cookie line when there is one,
    /// and the fixed cookie line the server expects.
    static std::vector<std::string> requestHeaders();

    /// Captures the cookie from the answer's headers and returns its body.
    static std::string getData(engine::HttpResponse* response);
    /// Bytes as text.
    static std::string getHead(const std::vector<char>& bytes);
    /// The first Set-Cookie header's name=value (up to the first ';', CR or LF) becomes the cookie
    /// line, unless one is held already; a value with anything but visible ASCII is not taken.
    static void getCookies(const std::string& headers);

    /// Reads an answer body: a JSON object whose "1" is a string status and whose "3", when the
    /// status is "1", is a string payload. False for anything else.
    static bool readEnvelope(const std::string& body, std::string& status, std::string& payload);
};
