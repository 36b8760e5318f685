#pragma once
// The game's wire format: the body it posts, the names it may register and the answers it reads.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace flyfeast::server {

// The name the game signs in with at every start; it is never a player of its own.
inline constexpr std::string_view kAnonymousName = "佚名";

// The longest name, in code points.
inline constexpr size_t kMaxNameLength = 6;

// Longest request body the server reads; the game's longest message is far below it.
inline constexpr size_t kMaxBodyBytes = 4096;

// The fields of a posted body, keys without their quotes, values as the bytes between the
// separators. The game inserts values bare, so nothing is unquoted or decoded.
using Fields = std::map<std::string, std::string>;

// Reads "jsonDataInput={"k":v,...}". Returns nothing for anything else: no prefix, no braces,
// an unquoted key, a pair without ':', a duplicate key. "jsonDataInput=" alone gives no fields.
std::optional<Fields> parseBody(std::string_view body);

// A name a player may register: 1-6 code points of valid UTF-8, no control characters, none of
// the characters that would break the bare body, no space at either end, and not the sign-in name.
bool isValidName(std::string_view name);

// A non-negative whole number as the game sends it (digits only, fits 31 bits), else nothing.
std::optional<int64_t> parseCount(std::string_view text);

// Text as a JSON string literal, quotes included; UTF-8 passes through unchanged.
std::string jsonQuote(std::string_view text);

// {"1":"<status>","3":"<payload>"}
std::string envelope(std::string_view status, std::string_view payload);
std::string failureEnvelope();

struct ScoreRecord {
    std::string name;
    int64_t score = 0;
    int64_t level = 0;
    int64_t rank = 0;
};

// [{"userName":...,"userScore":n,"userLevel":n,"topLevel":n},...]: the player's own record first.
std::string scoreArrayText(const ScoreRecord& own, const std::vector<ScoreRecord>& top);

// {"userName":...,"userCode":...}
std::string userRecordText(std::string_view name, std::string_view code);

} // namespace flyfeast::server
