// Standard base64 (RFC 4648 alphabet, "=" padding, no line breaks): the stored form of save files and settings.
#pragma once

#include <cstddef>
#include <string>

/// The base64 text of `length` bytes at `bytes` (empty for no bytes).
std::string SaveData(const unsigned char* bytes, std::size_t length);
/// The base64 text of the bytes of `bytes`.
std::string SaveData(const std::string& bytes);
/// The bytes decoded from `text`, up to its end, its first "=" or its first character outside the alphabet.
std::string ParseData(const std::string& text);
