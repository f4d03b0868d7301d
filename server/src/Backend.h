#pragma once
// The game server without its sockets. What one request goes through:
//   1. the network layer (Server) reads one HTTP request or one WebSocket frame, within size limits;
//   2. HandleHttp / HandleCommand parse it, check who is asking, and act for that player only;
//   3. every write is one SQLite transaction (Store); the reply text goes back on the same connection.
// The network layer runs on several threads, but every handler (and everything below it: the store,
// the limits, the caches) runs on one back-end thread at a time, so no handler ever races another.
// Parsing a frame and writing a reply's text touch nothing shared and run on the network threads.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "AuthorCode.h"
#include "Clock.h"
#include "Json.h"
#include "RulesConfig.h"
#include "ServerConfig.h"
#include "Store.h"
#include "Verifier.h"

namespace bpserver {

// What a WebSocket connection knows about its player; only "bind_user" changes it.
struct SessionState {
    std::int64_t userId = 0;
    std::string sessionId;
    bool Bound() const { return userId != 0; }
};

// A WebSocket request, parsed: its "cmd" and its "params" (an object when it sent none).
struct ParsedCommand {
    std::string cmd;
    Json params;
};

struct HttpResult {
    unsigned status = 200;
    std::string body;
    std::string contentType = "application/json";
    std::int64_t retryAfter = 0;  // seconds, sent as Retry-After when set (429)
};

// What the network layer knows of an HTTP request besides its method, target and body.
struct HttpPeer {
    std::string_view address;        // the client's IP address; empty in tests that need no limits
    std::string_view authorization;  // the Authorization header
};

struct BackendOptions {
    std::int64_t tokenLifetimeSeconds = 30LL * 86400;
    std::int64_t appId = 20446;
    std::int64_t idempotencyKeySeconds = 7LL * 86400;  // how long a repeated key gets its first reply
};

class Backend {
  public:
    // One WebSocket message: a journal batch of 64 KiB fits with its envelope, so a bigger one gets
    // its refusal rather than a closed connection.
    static constexpr std::size_t kMaxFrame = 80 * 1024;
    static constexpr std::size_t kMaxBody = 16 * 1024;  // one HTTP body, except /collect
    static constexpr std::size_t kMaxCollectBody = 1024 * 1024;
    static constexpr std::size_t kMaxRecord = 32 * 1024;  // a synced player record

    Backend(Store& store, AuthorCodes& codes, ServerConfig config, Clock clock, BackendOptions options = {});

    // The addresses clients are told: "http(s)://host:port" and "ws(s)://host:port/ws".
    void SetPublicAddress(const std::string& host, std::uint16_t port, bool tls);
    const std::string& PublicBase() const { return _publicBase; }

    // One WebSocket frame; the reply to send, or nothing (heartbeats, frames that are not requests).
    // ParseCommand, then RunCommand, then ReplyText.
    std::optional<std::string> HandleCommand(SessionState& session, std::string_view frame);
    // Nothing for a heartbeat or a frame that is not a request. Touches no state: any thread.
    static std::optional<ParsedCommand> ParseCommand(std::string_view frame);
    // The command's "result"; on the back end's thread.
    Json RunCommand(SessionState& session, const ParsedCommand& command);
    // {"cmd":…,"result":…}. Touches no state: any thread.
    static std::string ReplyText(const std::string& cmd, const Json& result);
    HttpResult HandleHttp(std::string_view method, std::string_view target, std::string_view body,
                          HttpPeer peer = {});

    Store& GetStore() { return _store; }
    const ServerConfig& Config() const { return _config; }
    void ReplaceConfig(ServerConfig config) {  // between requests only
        _config = std::move(config);
        _rules.Clear();
    }
    std::int64_t Now() const { return _clock(); }

  private:
    using Handler = Json (Backend::*)(SessionState&, const Json& params);

    HttpResult GameInfo(std::string_view query);
    HttpResult GuestLogin(std::string_view body, std::string_view address);
    HttpResult TokenLogin(std::string_view body);
    HttpResult Collect(std::string_view body, std::string_view authorization);
    // Hourly: deletes expired tokens and codes, old keys and analytics lines past their retention.
    void Maintain();
    // Takes one guest creation from the address's bucket; the seconds to wait when it is empty.
    std::int64_t TakeGuestToken(std::string_view address);
    HttpResult File(std::string_view name);
    Json LoginReply(std::int64_t userId, const std::string& token, std::int64_t expiresAt);

    // A ledger command in one transaction, applied once per (user, "idempotency_key") when it has one.
    Json RunLedger(SessionState& s, const std::string& cmd, const Json& p, Handler handler);

    Json BindUser(SessionState& s, const Json& p);
    Json SaveUuid(SessionState& s, const Json& p);
    Json GetGameInfo(SessionState& s, const Json& p);
    Json ProfileSync(SessionState& s, const Json& p);
    Json SetLevel(SessionState& s, const Json& p);
    Json ProfileRule(SessionState& s, const Json& p);
    Json ProfileSetup(SessionState& s, const Json& p);
    Json SaveAdInfo(SessionState& s, const Json& p);
    Json AdCount(SessionState& s, const Json& p);
    Json RedGetConfig(SessionState& s, const Json& p);
    Json RedStatus(SessionState& s, const Json& p);
    Json RedWithdrawLog(SessionState& s, const Json& p);
    Json RedBalance(SessionState& s, const Json& p);
    Json RedSync(SessionState& s, const Json& p);
    Json RedOpen(SessionState& s, const Json& p);
    Json RedWithdraw(SessionState& s, const Json& p);
    Json GameSeed(SessionState& s, const Json& p);
    Json JournalUpload(SessionState& s, const Json& p);

    // The account's replayed journal (a fresh one when it has none); throws on an unreadable row.
    VerifiedAccount LoadVerified(std::int64_t userId);
    // {"level", "total", "score", "best", "packets_owed", "packets_opened", "balance"}
    Json VerifiedJson(const VerifiedAccount& a, const Wallet& w) const;

    // Runs `work` again when its transaction lost a race with another instance's, a few times.
    template <class Work>
    auto Retrying(Work&& work) -> decltype(work()) {
        for (int attempt = 1;; ++attempt) {
            try {
                return work();
            } catch (const RetryableError&) {
                if (attempt >= kRetries) throw;
            }
        }
    }
    static constexpr int kRetries = 8;

    Wallet TodayWallet(std::int64_t userId);
    // The campaign is over for the player: ended for them, or for everyone by now.
    bool CampaignOver(const Wallet& w) const;

    Store& _store;
    AuthorCodes& _codes;
    ServerConfig _config;
    Clock _clock;
    BackendOptions _options;
    std::string _publicBase = "http://127.0.0.1:8765";
    std::string _wsUrl = "ws://127.0.0.1:8765/ws";
    std::string _host = "127.0.0.1";
    std::uint16_t _port = 8765;
    std::int64_t _maintainedAt = 0;
    struct Bucket {
        double tokens = 0;
        std::int64_t at = 0;
    };
    std::unordered_map<std::string, Bucket> _guestBuckets;  // by client address
    RulesConfigCache _rules;
};

// Reply codes besides 0 (success).
namespace ReplyCode {
inline constexpr int BadRequest = 400;
inline constexpr int NotBound = 401;
inline constexpr int UnknownCommand = 404;
inline constexpr int IdempotencyKeyReused = 409;  // the key came with another command before
inline constexpr int Internal = 500;
inline constexpr int Unavailable = 503;  // the database cannot be reached; try again
inline constexpr int AuthorCodeInvalid = 40101;
inline constexpr int AuthorCodeExpired = 40102;
inline constexpr int AuthorCodeOtherUser = 40103;
inline constexpr int AuthorCodeUsed = 40104;  // a code binds one session only
}  // namespace ReplyCode

bool IsEmailAddress(std::string_view text);
bool IsIdempotencyKey(std::string_view text);  // 1 to 64 of [A-Za-z0-9_-]

}  // namespace bpserver
