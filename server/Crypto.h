#pragma once
// Secrets for the service: random ids and tokens from the OS and the one-way hash under which tokens are
// kept, so that a copy of the database signs nobody in.
#include <string>
#include <string_view>

namespace server {

// `length` letters and digits, each drawn uniformly from the OS's random source.
std::string RandomAlnum(std::size_t length);
// 256 random bits as 64 hex digits.
std::string RandomToken();
// SHA-256 as lower-case hex.
std::string Sha256Hex(std::string_view data);
// Compares without an early exit, so the time taken tells nothing about where two secrets differ.
bool SameSecret(std::string_view a, std::string_view b);
std::string Base64Decode(std::string_view text);

}  // namespace server
