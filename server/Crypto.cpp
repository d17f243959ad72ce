/*
 * Turns random bytes from the operating system into ids and tokens, and wraps the hashing,
 * comparing and decoding of secrets. Both generators draw through Fill, which throws rather than
 * return a buffer it could not fill. SameSecret compares hashes made by Sha256Hex, while
 * Base64Decode stands alone.
 */
#include "Crypto.h"

#include <openssl/evp.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace server {
namespace {

void Fill(unsigned char* p, std::size_t n) {
    // getrandom may deliver fewer bytes than asked, so the loop goes on until the buffer is full.
    while (n > 0) {
        ssize_t got = getrandom(p, n, 0);
        if (got < 0) throw std::runtime_error("no random source");
        p += got;
        n -= static_cast<std::size_t>(got);
    }
}

}  // namespace

std::string RandomAlnum(std::size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string out;
    out.reserve(length);
    unsigned char buf[64];
    while (out.size() < length) {
        Fill(buf, sizeof buf);
        for (unsigned char b : buf) {
            // 256 is not a multiple of 62: without this, the remainders 0 to 7 ("A" to "H") would
            // come up more often. A skipped byte adds nothing, and the outer loop draws another 64
            // when needed.
            if (b >= 248) continue;  // 248 = 4 * 62: keeps the draw uniform
            out += kAlphabet[b % 62];
            if (out.size() == length) break;
        }
    }
    return out;
}

std::string RandomToken() {
    unsigned char buf[32];
    Fill(buf, sizeof buf);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : buf) {
        out += kHex[b >> 4];
        out += kHex[b & 15];
    }
    return out;
}

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    unsigned int len = 0;
    EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 15];
    }
    return out;
}

bool SameSecret(std::string_view a, std::string_view b) {
    // Hashing first gives two strings of 64 digits whatever the input lengths, so one index serves
    // both.
    const std::string ha = Sha256Hex(a), hb = Sha256Hex(b);
    unsigned char diff = 0;
    for (std::size_t i = 0; i < ha.size(); ++i) diff |= static_cast<unsigned char>(ha[i] ^ hb[i]);
    return diff == 0;
}

std::string Base64Decode(std::string_view text) {
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        if (c == '=') break;
        int v = value(c);
        // One foreign character, line breaks and the URL-safe "-" and "_" included, discards
        // everything decoded so far. The empty result looks the same as that of an empty text.
        if (v < 0) return {};
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        bits += 6;
        // A byte is ready once 8 bits have gathered. "TQ==" gives 19 and 16, so acc is 1232 with
        // 12 bits; shifted right by 4 that is 77, "M", and the 4 bits left at the "=" are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace server
