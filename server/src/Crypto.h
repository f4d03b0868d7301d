#pragma once
// Hashing, signing and randomness for the account service (OpenSSL underneath).
#include <cstddef>
#include <string>
#include <string_view>

namespace bpserver {

std::string RandomHex(std::size_t bytes);                                // from the system's CSPRNG
std::string Sha256Hex(std::string_view data);                            // lower-case hex
std::string HmacSha256Hex(std::string_view key, std::string_view data);  // lower-case hex
bool ConstantTimeEqual(std::string_view a, std::string_view b);          // no early exit on a mismatch

}  // namespace bpserver
