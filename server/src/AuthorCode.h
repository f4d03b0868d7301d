#pragma once
// Author codes: what the account service hands a freshly logged-in client and "bind_user" checks.
// A code is "<userId>.<expiresAt>.<nonce>.<hmac>", signed with the server secret, so it names its
// user and cannot be stretched or moved to another user without the secret. "bind_user" spends it.
#include <cstdint>
#include <string>
#include <string_view>

#include "Clock.h"

namespace bpserver {

enum class AuthorCheck { Ok, Malformed, BadSignature, WrongUser, Expired };

class AuthorCodes {
  public:
    static constexpr std::int64_t kLifetimeSeconds = 300;

    AuthorCodes(std::string secret, Clock clock);

    std::string Issue(std::int64_t userId) const;
    AuthorCheck Verify(std::string_view code, std::int64_t userId) const;
    // The seed of an account's server game: the first 8 bytes, big-endian, of
    // HMAC-SHA256(secret, "<userId>:<game>"). Checkable by the server, not choosable by a player.
    std::uint64_t GameSeed(std::int64_t userId, std::int64_t game) const;

  private:
    std::string Sign(std::int64_t userId, std::int64_t expiresAt, std::string_view nonce) const;

    std::string _secret;
    Clock _clock;
};

}  // namespace bpserver
