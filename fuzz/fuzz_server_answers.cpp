// Feeds arbitrary bytes to the readers of the game server's answers: the envelope, the leaderboard,
// the user record and the cookie capture must refuse what they cannot read, never crash or throw,
// and no server text may put a line break into a header line of ours.
#include "Classes/Network/NetConnect.h"
#include "Classes/Network/scoreT.h"
#include "Classes/Network/userT.h"
#include "engine/base/AutoreleasePool.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string status, payload;
    if (NetConnect::readEnvelope(text, status, payload) && status == "1") {
        scoreT::fromJsonArray(payload);
        userT::fromJson(payload);
    }
    scoreT::fromJsonArray(text);
    if (userT* user = userT::fromJson(text)) user->toJson();

    NetConnect::myCookies.clear();
    NetConnect::getCookies(text);
    for (const std::string& line : NetConnect::requestHeaders())
        if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    engine::AutoreleasePool::current().drain();
    return 0;
}
