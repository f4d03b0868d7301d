/*
 * Issues and checks author codes without keeping a list of them: what is needed to judge a code
 * travels in its text, under an HMAC. Issue and Verify share Sign, so a change to the signed text
 * invalidates the codes already handed out. Game seeds use the same secret, but their message
 * lacks the "author-code|" prefix, so the two kinds of message cannot coincide.
 */
#include "AuthorCode.h"

#include <charconv>

#include "Crypto.h"

namespace bpserver {
namespace {

bool ParseInt(std::string_view text, std::int64_t& out) {
    if (text.empty() || text.size() > 19) return false;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && out >= 0;
}

}  // namespace

AuthorCodes::AuthorCodes(std::string secret, Clock clock)
    : _secret(std::move(secret)), _clock(std::move(clock)) {}

std::string AuthorCodes::Sign(std::int64_t userId, std::int64_t expiresAt, std::string_view nonce) const {
    return HmacSha256Hex(_secret, "author-code|" + std::to_string(userId) + "|" + std::to_string(expiresAt) +
                                      "|" + std::string(nonce));
}

std::string AuthorCodes::Issue(std::int64_t userId) const {
    const std::int64_t expiresAt = _clock() + kLifetimeSeconds;
    // The nonce tells apart two codes of one user issued in the same second: each binds once.
    const std::string nonce = RandomHex(8);
    return std::to_string(userId) + "." + std::to_string(expiresAt) + "." + nonce + "." +
           Sign(userId, expiresAt, nonce);
}

AuthorCheck AuthorCodes::Verify(std::string_view code, std::int64_t userId) const {
    // A missing dot carries npos through the later searches, so one test of third covers all
    // three.
    const auto first = code.find('.');
    const auto second = first == std::string_view::npos ? first : code.find('.', first + 1);
    const auto third = second == std::string_view::npos ? second : code.find('.', second + 1);
    if (third == std::string_view::npos) return AuthorCheck::Malformed;
    std::int64_t codeUser = 0;
    std::int64_t expiresAt = 0;
    const std::string_view nonce = code.substr(second + 1, third - second - 1);
    if (!ParseInt(code.substr(0, first), codeUser) ||
        !ParseInt(code.substr(first + 1, second - first - 1), expiresAt) || nonce.empty() ||
        nonce.size() > 32) {
        return AuthorCheck::Malformed;
    }
    // Checked before user and expiry, so those answers are given only for codes signed with this
    // secret.
    if (!ConstantTimeEqual(code.substr(third + 1), Sign(codeUser, expiresAt, nonce)))
        return AuthorCheck::BadSignature;
    if (codeUser != userId) return AuthorCheck::WrongUser;
    const std::int64_t now = _clock();
    // A code issued at 1000 expires at 1300: it passes at 1299 and fails at 1300. An expiry more
    // than 300 seconds ahead, as after the clock was set back, also fails.
    if (now >= expiresAt || expiresAt - now > kLifetimeSeconds) return AuthorCheck::Expired;
    return AuthorCheck::Ok;
}

std::uint64_t AuthorCodes::GameSeed(std::int64_t userId, std::int64_t game) const {
    const std::string mac = HmacSha256Hex(_secret, std::to_string(userId) + ":" + std::to_string(game));
    return std::stoull(mac.substr(0, 16), nullptr, 16);
}

}  // namespace bpserver
