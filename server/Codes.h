#pragma once
// User codes: the only credential a player has, so they come from the kernel's random source.

#include <cstdint>
#include <string>
#include <string_view>

namespace flyfeast::server {

// 22 letters and digits: about 131 random bits, safe to insert bare into the game's body.
inline constexpr size_t kCodeLength = 22;

// Fills the buffer from getrandom(2), falling back to /dev/urandom; false when neither works,
// in which case no code is issued.
bool randomBytes(unsigned char* out, size_t count);

// A fresh code, or an empty string when no randomness is available.
std::string newUserCode();

// What the database keeps instead of a code: its SHA-256 in hex, so a copy of the database or a
// backup hands out no one's credential. A code has about 131 random bits; no salt is needed.
std::string codeDigest(std::string_view code);

// `n` in base 36 (digits and lower-case letters): short unique suffixes for seeded players' names.
std::string base36(uint64_t n);

// Whether text has the shape of a code (length and alphabet), before any lookup.
bool isCodeShape(std::string_view text);

} // namespace flyfeast::server
