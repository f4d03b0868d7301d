/*
 * Wraps OpenSSL's random, digest and HMAC calls and returns their bytes as lower-case hex through
 * one shared helper. A failing OpenSSL call throws, so callers never receive a partial or empty
 * result in its place.
 */
#include "Crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace bpserver {
namespace {

// Writes the high four bits first, so the byte 0xA7 becomes "a7" and the text is twice as long as
// the data.
std::string ToHex(const unsigned char* data, std::size_t size) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = digits[data[i] >> 4];
        out[2 * i + 1] = digits[data[i] & 0xF];
    }
    return out;
}

}  // namespace

// The argument counts bytes, not characters: 16 gives 32 hex digits.
std::string RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    if (RAND_bytes(buf.data(), static_cast<int>(buf.size())) != 1) {
        throw std::runtime_error("no randomness available");
    }
    return ToHex(buf.data(), buf.size());
}

std::string Sha256Hex(std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), md, &len, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("sha256 failed");
    }
    return ToHex(md, len);
}

std::string HmacSha256Hex(std::string_view key, std::string_view data) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(data.data()), data.size(), md, &len) == nullptr) {
        throw std::runtime_error("hmac failed");
    }
    return ToHex(md, len);
}

bool ConstantTimeEqual(std::string_view a, std::string_view b) {
    // The lengths must match first because CRYPTO_memcmp reads a.size() bytes from both sides.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace bpserver
