/*
 * Draws random bytes from the kernel, turns them into fixed-length codes, and digests or checks
 * such codes. newUserCode picks its characters from the alphabet that isCodeShape tests, so a code
 * it issues passes that check. Failure shows as false or an empty string, which callers must test
 * for before using the result.
 */
#include "server/Codes.h"

#include <cerrno>
#include <cstdio>
#include <openssl/evp.h>
#include <sys/random.h>

namespace flyfeast::server {

namespace {
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
static_assert(kAlphabet.size() == 62);
} // namespace

bool randomBytes(unsigned char* out, size_t count)
{
    // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so progress is
    // kept, and the fallback fills only what remains.
    size_t done = 0;
    while (done < count) {
        const ssize_t got = getrandom(out + done, count - done, 0);
        if (got > 0) {
            done += static_cast<size_t>(got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    if (done == count) return true;
    FILE* f = std::fopen("/dev/urandom", "rb");
    if (!f) return false;
    const bool ok = std::fread(out + done, 1, count - done, f) == count - done;
    std::fclose(f);
    return ok;
}

std::string newUserCode()
{
    std::string code;
    unsigned char pool[64];
    while (code.size() < kCodeLength) {
        if (!randomBytes(pool, sizeof pool)) return {};
        for (const unsigned char b : pool) {
            // 248 = 4 * 62: bytes above it are dropped so every character is equally likely.
            if (b >= 248) continue;
            // The remainder picks the character: 247 % 62 is 61, the final 'z'.
            code += kAlphabet[b % 62];
            if (code.size() == kCodeLength) break;
        }
    }
    return code;
}

std::string codeDigest(std::string_view code)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-256 gives 32 bytes, so 64 hex characters.
    if (EVP_Digest(code.data(), code.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < length; ++i) {
        out += hex[digest[i] >> 4];
        out += hex[digest[i] & 15];
    }
    return out;
}

bool isCodeShape(std::string_view text)
{
    if (text.size() != kCodeLength) return false;
    for (const char c : text) {
        if (kAlphabet.find(c) == std::string_view::npos) return false;
    }
    return true;
}

std::string base36(uint64_t n)
{
    std::string out;
    // The body runs at least once, so 0 gives "0"; 36 gives "10".
    do {
        out.insert(out.begin(), "0123456789abcdefghijklmnopqrstuvwxyz"[n % 36]);
        n /= 36;
    } while (n);
    return out;
}

} // namespace flyfeast::server
