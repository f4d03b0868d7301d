// The HTTP side: game info, the login SDK's account service, the analytics collector and the
// downloadable tables.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Backend.h"
#include "Crypto.h"

namespace bpserver {
namespace {

// The limit is in bytes and also caps the login token, so an oversized one is never hashed or
// looked up.
constexpr std::size_t kMaxIdText = 128;
constexpr std::size_t kMaxCollectLine = 16 * 1024;
constexpr std::size_t kMaxCollectLines = 5000;
constexpr std::uintmax_t kMaxFileSize = 16 * 1024 * 1024;

// The replace handler swaps invalid UTF-8 for the replacement character. With the default strict
// handler, dump would throw on such text and the reply would be lost.
HttpResult JsonResult(unsigned status, const Json& body) {
    return HttpResult{status, body.dump(-1, ' ', false, Json::error_handler_t::replace)};
}

// The body repeats the HTTP status as its code, while successful replies carry code 0.
HttpResult Error(unsigned status, const char* info) {
    return JsonResult(status, Json{{"code", status}, {"info", info}});
}

HttpResult TooMany(std::int64_t retryAfter) {
    HttpResult r =
        JsonResult(429, Json{{"code", 429}, {"info", "TOO_MANY_REQUESTS"}, {"retry_after", retryAfter}});
    r.retryAfter = retryAfter;
    return r;
}

// The token of "Authorization: Bearer TOKEN"; empty for anything else.
std::string_view BearerToken(std::string_view header) {
    constexpr std::string_view scheme = "bearer ";
    if (header.size() <= scheme.size()) return {};
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(header[i])) != scheme[i]) return {};
    std::string_view token = header.substr(scheme.size());
    while (!token.empty() && token.front() == ' ')
        token.remove_prefix(1);
    while (!token.empty() && token.back() == ' ')
        token.remove_suffix(1);
    return token;
}

// A missing key passes; a present one must be a string of at most kMaxIdText bytes, so null or a
// number is refused. On a non-object, find returns end() and the check would pass, which is why
// callers test is_object first.
bool ShortString(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() || (it->is_string() && it->get_ref<const std::string&>().size() <= kMaxIdText);
}

}  // namespace

Backend::Backend(Store& store, AuthorCodes& codes, ServerConfig config, Clock clock, BackendOptions options)
    : _store(store), _codes(codes), _config(std::move(config)), _clock(std::move(clock)), _options(options) {}

void Backend::SetPublicAddress(const std::string& host, std::uint16_t port, bool tls) {
    _host = host;
    _port = port;
    const std::string hostPart = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    const std::string authority = hostPart + ":" + std::to_string(port);
    _publicBase = (tls ? "https://" : "http://") + authority;
    _wsUrl = (tls ? "wss://" : "ws://") + authority + "/ws";
}

HttpResult Backend::HandleHttp(std::string_view method, std::string_view target, std::string_view body,
                               HttpPeer peer) {
    const auto q = target.find('?');
    const std::string_view path = target.substr(0, q);
    const std::string_view query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
    try {
        return Retrying([&]() -> HttpResult {
            Maintain();
            if (path == "/game_info")
                return method == "GET" ? GameInfo(query) : Error(405, "METHOD_NOT_ALLOWED");
            if (path == "/account/guest")
                return method == "POST" ? GuestLogin(body, peer.address) : Error(405, "METHOD_NOT_ALLOWED");
            if (path == "/account/token")
                return method == "POST" ? TokenLogin(body) : Error(405, "METHOD_NOT_ALLOWED");
            if (path == "/collect")
                return method == "POST" ? Collect(body, peer.authorization)
                                        : Error(405, "METHOD_NOT_ALLOWED");
            if (path.substr(0, 7) == "/files/") {
                return method == "GET" ? File(path.substr(7)) : Error(405, "METHOD_NOT_ALLOWED");
            }
            return Error(404, "NOT_FOUND");
        });
    } catch (const UnavailableError& e) {
        std::cerr << "error in " << path << ": " << e.what() << "\n";
        return Error(503, "DATABASE_UNAVAILABLE");
    } catch (const std::exception& e) {
        std::cerr << "error in " << path << ": " << e.what() << "\n";
        return Error(500, "INTERNAL_ERROR");
    }
}

HttpResult Backend::GameInfo(std::string_view query) {
    std::string_view userId;
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        if (pair.substr(0, 8) == "user_id=") userId = pair.substr(8);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    }
    std::int64_t id = 0;
    const auto [ptr, ec] = std::from_chars(userId.data(), userId.data() + userId.size(), id);
    if (userId.empty() || ec != std::errc() || ptr != userId.data() + userId.size() || id < 0) {
        return Error(400, "BAD_USER_ID");
    }
    if (const std::string* instance = _config.InstanceFor(id)) {
        // "ws://host:port/path": the game reads "host"; "ip" and "port" are its older fields.
        const std::string_view rest = std::string_view(*instance).substr(instance->find("://") + 3);
        const std::string_view authority = rest.substr(0, rest.find('/'));
        const auto colon = authority.rfind(':');
        const bool hasPort =
            colon != std::string_view::npos && authority.find(']', colon) == std::string_view::npos;
        std::string ip(hasPort ? authority.substr(0, colon) : authority);
        if (ip.size() > 2 && ip.front() == '[') ip = ip.substr(1, ip.size() - 2);
        std::int64_t port = instance->starts_with("wss://") ? 443 : 80;
        if (hasPort) std::from_chars(authority.data() + colon + 1, authority.data() + authority.size(), port);
        return JsonResult(200, Json{{"code", 0}, {"host", *instance}, {"ip", ip}, {"port", port}});
    }
    return JsonResult(200, Json{{"code", 0}, {"host", _wsUrl}, {"ip", _host}, {"port", _port}});
}

// Shared by both logins. It issues an author code on each call, and an account the store cannot
// find gives an empty name instead of an error.
Json Backend::LoginReply(std::int64_t userId, const std::string& token, std::int64_t expiresAt) {
    const auto account = _store.FindAccount(userId);
    return Json{{"code", 0},
                {"userId", userId},
                {"token", token},
                {"tokenExpiresAt", expiresAt},
                {"authorCode", _codes.Issue(userId)},
                {"userName", account ? account->name : std::string()},
                {"purl", ""}};
}

void Backend::Maintain() {
    const std::int64_t now = Now();
    if (_maintainedAt != 0 && now - _maintainedAt < 3600) return;
    _maintainedAt = now;
    _store.Prune(now, now - _options.idempotencyKeySeconds,
                 now - _config.Limits().collectRetentionDays * 86400);
    // Full buckets carry no history worth keeping.
    const Limits& l = _config.Limits();
    std::erase_if(_guestBuckets, [&](const auto& entry) {
        const Bucket& b = entry.second;
        return b.tokens +
                   static_cast<double>(now - b.at) * static_cast<double>(l.guestRatePerMinute) / 60.0 >=
               static_cast<double>(l.guestBurst);
    });
}

std::int64_t Backend::TakeGuestToken(std::string_view address) {
    const Limits& l = _config.Limits();
    if (l.guestRatePerMinute <= 0 || address.empty()) return 0;
    const std::int64_t now = Now();
    const double burst = static_cast<double>(l.guestBurst);
    const double perSecond = static_cast<double>(l.guestRatePerMinute) / 60.0;
    auto [it, added] = _guestBuckets.try_emplace(std::string(address), Bucket{burst, now});
    Bucket& b = it->second;
    b.tokens = std::min(burst, b.tokens + static_cast<double>(now - b.at) * perSecond);
    b.at = now;
    if (b.tokens >= 1.0) {
        b.tokens -= 1.0;
        return 0;
    }
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil((1.0 - b.tokens) / perSecond)));
}

HttpResult Backend::GuestLogin(std::string_view body, std::string_view address) {
    const Json req = ParseBounded(body, 4);
    if (!req.is_object() || !ShortString(req, "deviceId") || !ShortString(req, "clientId")) {
        return Error(400, "BAD_REQUEST");
    }
    if (const auto appId = IntOf(req, "appId"); appId && *appId != _options.appId)
        return Error(400, "UNKNOWN_APP");
    if (const std::int64_t wait = TakeGuestToken(address); wait > 0) return TooMany(wait);
    const std::int64_t now = Now();
    const std::int64_t userId = _store.CreateGuest(TextOf(req, "deviceId"), TextOf(req, "clientId"), now);
    // Only the token's hash is kept: a copied database logs nobody in.
    const std::string token = RandomHex(32);
    const std::int64_t expiresAt = now + _options.tokenLifetimeSeconds;
    _store.SaveToken(Sha256Hex(token), userId, expiresAt);
    return JsonResult(200, LoginReply(userId, token, expiresAt));
}

HttpResult Backend::TokenLogin(std::string_view body) {
    const Json req = ParseBounded(body, 4);
    if (!req.is_object() || !ShortString(req, "deviceId") || !ShortString(req, "clientId")) {
        return Error(400, "BAD_REQUEST");
    }
    const auto tokenIt = req.find("token");
    const std::int64_t now = Now();
    std::optional<TokenInfo> info;
    std::string hash;
    if (tokenIt != req.end() && tokenIt->is_string() &&
        tokenIt->get_ref<const std::string&>().size() <= kMaxIdText) {
        hash = Sha256Hex(tokenIt->get_ref<const std::string&>());
        info = _store.FindToken(hash);
    }
    if (!info || info->expiresAt <= now) return Error(401, "TOKEN_EXPIRED_ERROR");
    // Every login hands out a new token. The old one stays valid for a grace period, so a reply lost
    // on the way or a second device logging in with it does not lock the player out.
    const std::string token = RandomHex(32);
    const std::int64_t expiresAt = now + _options.tokenLifetimeSeconds;
    _store.RotateToken(hash, Sha256Hex(token), info->userId, expiresAt,
                       now + _config.Limits().tokenGraceSeconds);
    return JsonResult(200, LoginReply(info->userId, token, expiresAt));
}

HttpResult Backend::Collect(std::string_view body, std::string_view authorization) {
    const std::string_view token = BearerToken(authorization);
    const std::int64_t now = Now();
    std::optional<TokenInfo> info;
    if (!token.empty() && token.size() <= kMaxIdText) info = _store.FindToken(Sha256Hex(token));
    if (!info || info->expiresAt <= now) return Error(401, "UNAUTHORIZED");
    std::vector<std::string> lines;
    std::size_t rejected = 0;
    while (!body.empty()) {
        const auto nl = body.find('\n');
        std::string_view line = body.substr(0, nl);
        body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find_first_not_of(" \t") == std::string_view::npos) continue;
        const Json record =
            line.size() <= kMaxCollectLine ? ParseBounded(line) : Json(Json::value_t::discarded);
        if (record.is_object() && lines.size() < kMaxCollectLines) {
            lines.push_back(record.dump(-1, ' ', false, Json::error_handler_t::replace));
        } else {
            ++rejected;
        }
    }
    const Limits& l = _config.Limits();
    if (!_store.StoreAnalyticsFor(info->userId, lines, now, {l.collectLinesPerDay, l.collectBytesPerDay}))
        return TooMany(86400 - (now - UtcDay(now) * 86400));  // the quota starts afresh at 00:00 UTC
    return JsonResult(200, Json{{"code", 0}, {"stored", lines.size()}, {"rejected", rejected}});
}

HttpResult Backend::File(std::string_view name) {
    const auto path = _config.FilePath(name);
    std::error_code ec;
    // file_size reports failure through ec and returns the largest possible value, so a missing
    // file fails this test without throwing.
    if (!path || std::filesystem::file_size(*path, ec) > kMaxFileSize || ec) return Error(404, "NOT_FOUND");
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // This catches a file that could not be opened. An empty file sets the fail bit on text, not
    // on in, and is served as an empty 200.
    if (!in) return Error(404, "NOT_FOUND");
    return HttpResult{200, text.str(), "application/json"};
}

}  // namespace bpserver
