// The WebSocket commands: one reply per request, routed by "cmd", acting for the bound player only.
#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <iostream>
#include <unordered_map>

#include "Backend.h"
#include "Crypto.h"

namespace bpserver {
namespace {

constexpr std::size_t kMaxText = 128;
constexpr int kWithdrawLogRows = 50;
constexpr std::array<std::string_view, 4> kAdTypes = {"reward", "interstitial", "bannerAd", "nativeFeed"};

Json Ok() {
    return Json{{"code", 0}};
}

// For requests that could not be carried out. RedOpen and RedWithdraw report their own refusals
// differently, with code 0 and "status" false.
Json Error(int code, const char* info) {
    return Json{{"code", code}, {"info", info}};
}

// For replies only: the ledger adds and compares whole cents, so no rounding error builds up in a
// balance.
double Money(std::int64_t cents) {
    return static_cast<double>(cents) / 100.0;
}

std::string MoneyText(std::int64_t cents) {
    char buf[32];
    // 1205 cents become "12.05"; without the zero padding they would read "12.5".
    std::snprintf(buf, sizeof buf, "%lld.%02lld", static_cast<long long>(cents / 100),
                  static_cast<long long>(cents % 100));
    return buf;
}

std::optional<std::int64_t> CentsOf(const Json& obj, const char* key) {
    const auto v = NumberOf(obj, key);
    // The bound comes before the rounding, so the product stays far inside 64 bits.
    if (!v || *v < 0 || *v > 1.0e9) return std::nullopt;
    // Rounds rather than truncates: 1.15 * 100.0 is slightly below 115 in a double and would lose
    // a cent. An amount under half a cent becomes 0.
    return std::llround(*v * 100.0);
}

// A short text parameter; nothing when it is too long to be honest.
std::optional<std::string> ShortText(const Json& params, const char* key, std::size_t max = kMaxText) {
    std::string s = TextOf(params, key);
    if (s.size() > max) return std::nullopt;
    return s;
}

bool IsAdType(std::string_view t) {
    return std::find(kAdTypes.begin(), kAdTypes.end(), t) != kAdTypes.end();
}

std::string Trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n\f\v");
    const auto e = s.find_last_not_of(" \t\r\n\f\v");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

bool IsWord(char c) {
    // isalnum is undefined for negative values, which bytes of non-ASCII text are where char is
    // signed; hence the cast.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

}  // namespace

// The client's own address check, written out by hand: local part [A-Za-z0-9_-]+ followed by
// (.\w+)*, then "@", one or more "\w+." labels and a last label of 2 to 5 word characters.
bool IsEmailAddress(std::string_view text) {
    // Measured before trimming, so surrounding blanks count towards the 254 bytes.
    if (text.size() > 254) return false;
    const std::string s = Trim(text);
    const auto at = s.find('@');
    if (at == std::string::npos || at == 0) return false;
    // Both views point into s, the trimmed copy, which must stay alive and unchanged while they
    // are used.
    const std::string_view local(s.data(), at);
    const std::string_view domain(s.data() + at + 1, s.size() - at - 1);
    std::size_t i = 0;
    while (i < local.size() && (IsWord(local[i]) || local[i] == '-'))
        ++i;
    if (i == 0) return false;
    while (i < local.size()) {
        if (local[i] != '.') return false;
        const std::size_t start = ++i;
        while (i < local.size() && IsWord(local[i]))
            ++i;
        // Each dot needs a word character after it, so "a..b" and a local part ending in a dot are
        // refused.
        if (i == start) return false;
    }
    const auto lastDot = domain.rfind('.');
    if (lastDot == std::string_view::npos) return false;
    const std::string_view tld = domain.substr(lastDot + 1);
    if (tld.size() < 2 || tld.size() > 5 || !std::all_of(tld.begin(), tld.end(), IsWord)) return false;
    // Every label before the last one: one or more word characters, each ended by a dot.
    for (std::size_t start = 0;;) {
        // For "mail.example.com" lastDot is 12: the first label ends at 4, the second at 12, and
        // the loop returns. find cannot run off the end, because start never passes lastDot. An
        // empty label, as in "a..com", shows up as dot == start.
        const auto dot = domain.find('.', start);
        if (dot == start || !std::all_of(domain.begin() + static_cast<std::ptrdiff_t>(start),
                                         domain.begin() + static_cast<std::ptrdiff_t>(dot), IsWord)) {
            return false;
        }
        if (dot == lastDot) return true;
        start = dot + 1;
    }
}

std::optional<ParsedCommand> Backend::ParseCommand(std::string_view frame) {
    // Frames that are not requests get no reply: without a command there is nothing to echo.
    if (frame.size() > kMaxFrame) return std::nullopt;
    Json request = ParseBounded(frame);
    if (!request.is_object()) return std::nullopt;
    const auto cmdIt = request.find("cmd");
    if (cmdIt == request.end() || !cmdIt->is_string()) return std::nullopt;
    ParsedCommand parsed;
    // Moved out rather than copied: request is local and its "cmd" is not read again.
    parsed.cmd = std::move(cmdIt->get_ref<std::string&>());
    if (parsed.cmd.empty() || parsed.cmd.size() > 64) return std::nullopt;
    if (parsed.cmd == "heart_beat") return std::nullopt;
    const auto paramsIt = request.find("params");
    // Params of a wrong type are passed on as they are, so that RunCommand can answer BAD_PARAMS;
    // refusing them here would leave the client without a reply.
    parsed.params = paramsIt == request.end() ? Json::object() : std::move(*paramsIt);
    return parsed;
}

// Turns the failures of a handler into reply codes. The checks run from the outside in: known
// command, usable params, bound session. A handler may therefore rely on params being an object
// and, apart from BindUser, on s.userId being set.
Json Backend::RunCommand(SessionState& session, const ParsedCommand& command) {
    struct Route {
        Handler handler;
        bool ledger = false;  // changes the cash ledger: one transaction, idempotency keys
    };
    // Built once, on the first command. The string_view keys are fine because they point at
    // literals. A new command that changes the wallet needs the ledger flag, or its reads and
    // writes would not share the transaction RunLedger opens.
    static const std::unordered_map<std::string_view, Route> handlers = {
        {"bind_user", {&Backend::BindUser}},
        {"profile_save_uuid", {&Backend::SaveUuid}},
        {"profile_get_game_info", {&Backend::GetGameInfo}},
        {"profile_sync", {&Backend::ProfileSync}},
        {"level_set_level", {&Backend::SetLevel}},
        {"profile_rule", {&Backend::ProfileRule}},
        {"profile_setup", {&Backend::ProfileSetup}},
        {"tool_save_ad_info", {&Backend::SaveAdInfo}},
        {"tool_ad_count", {&Backend::AdCount}},
        {"redenvelope_get_config", {&Backend::RedGetConfig}},
        {"redenvelope_status", {&Backend::RedStatus}},
        {"redenvelope_withdraw_log", {&Backend::RedWithdrawLog}},
        {"redenvelope_balance", {&Backend::RedBalance}},
        {"redenvelope_sync", {&Backend::RedSync, true}},
        {"redenvelope_open", {&Backend::RedOpen, true}},
        {"redenvelope_withdraw", {&Backend::RedWithdraw, true}},
        {"game_seed", {&Backend::GameSeed}},
        {"journal_upload", {&Backend::JournalUpload, true}},
    };

    Maintain();
    const std::string& cmd = command.cmd;
    const Json& params = command.params;
    const auto handler = handlers.find(cmd);
    if (handler == handlers.end()) return Error(ReplyCode::UnknownCommand, "UNKNOWN_COMMAND");
    if (!params.is_object()) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    if (cmd != "bind_user" && !session.Bound()) return Error(ReplyCode::NotBound, "NOT_BOUND");
    try {
        const Route& route = handler->second;
        // The whole lambda runs again after a lost race, up to 8 attempts in all, so a handler
        // must not depend on what an earlier attempt left in the session. BindUser meets this by
        // starting from an empty one.
        return Retrying([&] {
            return route.ledger ? RunLedger(session, cmd, params, route.handler)
                                : (this->*(route.handler))(session, params);
        });
    } catch (const UnavailableError& e) {
        // The details go to the log; the client gets a fixed text that tells it trying again may
        // help.
        std::cerr << "error in " << cmd << ": " << e.what() << "\n";
        return Error(ReplyCode::Unavailable, "DATABASE_UNAVAILABLE");
    } catch (const std::exception& e) {
        std::cerr << "error in " << cmd << ": " << e.what() << "\n";
        return Error(ReplyCode::Internal, "INTERNAL_ERROR");
    }
}

std::string Backend::ReplyText(const std::string& cmd, const Json& result) {
    // The same text as an object {"cmd", "result"} would dump to, without building one.
    std::string reply = R"({"cmd":)";
    // By default dump throws on invalid UTF-8. The replace handler writes a substitute character
    // instead, so odd bytes in a text cannot cost the client its reply.
    reply += Json(cmd).dump(-1, ' ', false, Json::error_handler_t::replace);
    reply += R"(,"result":)";
    reply += result.dump(-1, ' ', false, Json::error_handler_t::replace);
    reply += '}';
    return reply;
}

std::optional<std::string> Backend::HandleCommand(SessionState& session, std::string_view frame) {
    const auto command = ParseCommand(frame);
    if (!command) return std::nullopt;
    return ReplyText(command->cmd, RunCommand(session, *command));
}

bool IsIdempotencyKey(std::string_view text) {
    return !text.empty() && text.size() <= 64 && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
    });
}

// Wraps a handler so that its changes and the stored reply are committed together. A client that
// lost the answer can repeat the request with the same key and get the first reply back, without
// the handler running again. Without a key, each request is applied anew.
Json Backend::RunLedger(SessionState& s, const std::string& cmd, const Json& p, Handler handler) {
    const auto keyIt = p.find("idempotency_key");
    // An explicit null counts as no key; a key of another type or with other characters is refused
    // before the transaction begins.
    const bool keyed = keyIt != p.end() && !keyIt->is_null();
    if (keyed && (!keyIt->is_string() || !IsIdempotencyKey(keyIt->get_ref<const std::string&>()))) {
        return Error(ReplyCode::BadRequest, "BAD_IDEMPOTENCY_KEY");
    }
    const std::string key = keyed ? keyIt->get<std::string>() : std::string();
    const std::int64_t now = Now();
    auto tx = _store.Begin();
    if (keyed) {
        if (const auto first = _store.FindIdempotencyKey(s.userId, key)) {
            // Handing out the stored reply here would answer one command with another's result, so
            // a key stays tied to the command that first used it.
            if (first->command != cmd)
                return Error(ReplyCode::IdempotencyKeyReused, "IDEMPOTENCY_KEY_REUSED");
            Json reply = Json::parse(first->reply, nullptr, false);
            if (!reply.is_discarded()) return reply;
            // Running the handler again could pay twice, so an unreadable reply ends as an
            // internal error.
            throw std::runtime_error("unreadable stored reply for an idempotency key");
        }
    }
    Json result = (this->*handler)(s, p);
    // Refusals are stored as well. A "DAILY_LIMIT" saved under a key comes back for that key while
    // it is kept, even on the next day, so a fresh attempt needs a new key.
    if (keyed)
        _store.SaveIdempotencyKey(s.userId, key, cmd,
                                  result.dump(-1, ' ', false, Json::error_handler_t::replace), now);
    tx.Commit();
    return result;
}

Json Backend::BindUser(SessionState& s, const Json& p) {
    // A failed bind leaves the connection acting for nobody, whatever it was bound to before.
    s = SessionState{};
    const auto userId = IntOf(p, "userId");
    const auto codeIt = p.find("authorCode");
    if (!userId || *userId <= 0 || codeIt == p.end() || !codeIt->is_string()) {
        return Error(ReplyCode::AuthorCodeInvalid, "AUTHOR_CODE_INVALID");
    }
    // A malformed code and a bad signature get the same answer; an expired code has its own, so
    // the client can tell that it needs a new one.
    switch (_codes.Verify(codeIt->get_ref<const std::string&>(), *userId)) {
        case AuthorCheck::Ok:
            break;
        case AuthorCheck::Expired:
            return Error(ReplyCode::AuthorCodeExpired, "AUTHOR_CODE_EXPIRED");
        case AuthorCheck::WrongUser:
            return Error(ReplyCode::AuthorCodeOtherUser, "AUTHOR_CODE_OTHER_USER");
        case AuthorCheck::Malformed:
        case AuthorCheck::BadSignature:
            return Error(ReplyCode::AuthorCodeInvalid, "AUTHOR_CODE_INVALID");
    }
    const auto account = _store.FindAccount(*userId);
    // A correctly signed code may still name an account the store does not hold.
    if (!account) return Error(ReplyCode::AuthorCodeInvalid, "AUTHOR_CODE_INVALID");
    const std::string& code = codeIt->get_ref<const std::string&>();
    // The store is handed a hash, not the code itself. Verify has refused codes that expire more
    // than kLifetimeSeconds ahead, so the used mark lasts at least as long as the code could be
    // presented again.
    const auto bound = _store.BindWithCode(*userId, Sha256Hex(code), Now() + AuthorCodes::kLifetimeSeconds);
    if (bound == Store::BindResult::CodeUsed) return Error(ReplyCode::AuthorCodeUsed, "AUTHOR_CODE_USED");
    const bool created = bound == Store::BindResult::First;
    // The session is bound only after the code has been spent; each earlier return leaves userId
    // at 0.
    s.userId = *userId;
    s.sessionId = RandomHex(16);

    Json result = Ok();
    result["user_info"] =
        Json{{"name", account->name}, {"user_id", *userId}, {"location_name", _config.LocationName()}};
    result["session_id"] = s.sessionId;
    result["absn"] = "default";
    result["is_create"] = created;
    return result;
}

Json Backend::SaveUuid(SessionState& s, const Json& p) {
    const auto uuid = ShortText(p, "uuid");
    const auto googleId = ShortText(p, "googleId");
    const auto deviceId = ShortText(p, "deviceId");
    if (!uuid || !googleId || !deviceId) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    _store.SaveDeviceIds(s.userId, *uuid, *googleId, *deviceId);
    return Ok();
}

Json Backend::GetGameInfo(SessionState& s, const Json&) {
    Json result = Ok();
    if (const auto record = _store.FindRecord(s.userId)) {
        Json info = Json::parse(*record, nullptr, false);
        // A record that does not parse leaves "info" out, but the reply still succeeds and carries
        // "verified".
        if (info.is_object()) {
            // The cash fields travel in the record, but the ledger is the server's: a record the
            // client wrote can never raise what it adopts back.
            const Wallet w = _store.LoadWallet(s.userId);
            info["userID"] = s.userId;
            info["amountTotal"] = Money(w.balanceCents);
            info["LocalMoneyTimes"] = w.opened;
            result["info"] = std::move(info);
        }
    }
    // What the server has replayed, beside the record: the record's level is only a claim.
    result["verified"] = VerifiedJson(LoadVerified(s.userId), _store.LoadWallet(s.userId));
    return result;
}

Json Backend::ProfileSync(SessionState& s, const Json& p) {
    const auto it = p.find("server");
    if (it == p.end() || !it->is_object()) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    const std::string text = it->dump(-1, ' ', false, Json::error_handler_t::replace);
    // The limit applies to the compact dump that is saved, so whitespace in the client's text does
    // not count.
    if (text.size() > kMaxRecord) return Error(ReplyCode::BadRequest, "RECORD_TOO_LARGE");
    const auto l = IntOf(*it, "currentLevel");
    // A missing or out-of-range level does not fail the sync: the record is saved and the stored
    // level stays as it was.
    const std::int64_t level = l && *l >= 1 && *l <= 1000000 ? *l : _store.Level(s.userId);
    _store.SaveRecord(s.userId, text, level, Now());
    return Ok();
}

Json Backend::SetLevel(SessionState& s, const Json& p) {
    const auto level = IntOf(p, "level");  // the client sends its level minus one
    if (!level || *level < 0 || *level >= 1000000) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    // A client sending 40 is stored as level 41 and gets 40 echoed back. The largest accepted
    // value, 999999, becomes 1000000, the same top level ProfileSync allows.
    _store.SetLevel(s.userId, *level + 1, Now());
    Json result = Ok();
    result["level"] = *level;
    return result;
}

Json Backend::ProfileRule(SessionState& s, const Json& p) {
    const auto group = ShortText(p, "group", 64);
    if (!group) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    Json result = Ok();
    result["group"] = *group;
    result["rule_result"] = Json::object();
    result["rule_config"] = Json::object();
    // Without a matching layer both objects stay empty and the reply still succeeds. With one, its
    // id is the key in both, which ties the flag to its configuration.
    if (const Layer* layer = _config.LayerFor(*group, s.userId, _store.Level(s.userId))) {
        result["rule_result"][layer->id] = true;
        result["rule_config"][layer->id] = _config.ServedCached(layer->value, _publicBase);
    }
    return result;
}

Json Backend::ProfileSetup(SessionState&, const Json&) {
    Json result = Ok();
    // The key is left out, not sent empty, when no setting is configured.
    if (!_config.RedEnvelopeSetting().empty()) {
        result["redenvelope_setting"] = _config.ServedCached(_config.RedEnvelopeSetting(), _publicBase);
    }
    return result;
}

Json Backend::SaveAdInfo(SessionState& s, const Json& p) {
    const auto provider = ShortText(p, "provider", 64);
    const auto slotId = ShortText(p, "slotId", 64);
    const auto adType = ShortText(p, "adType", 64);
    const auto adInfo = p.find("ad_info");
    // A missing "ad_info" gives an empty price, which is accepted; only an overlong price is
    // refused.
    const std::string price = adInfo == p.end() ? std::string() : TextOf(*adInfo, "price");
    if (!provider || !slotId || !adType || !IsAdType(*adType) || price.size() > 32) {
        return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    }
    _store.SaveAdInfo(s.userId, *provider, *slotId, *adType, price, Now());
    return Ok();
}

Json Backend::AdCount(SessionState& s, const Json& p) {
    const auto type = ShortText(p, "type", 64);
    if (!type || !IsAdType(*type)) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    _store.CountAd(s.userId, UtcDay(Now()), *type);
    return Ok();
}

// Starts the daily count afresh when the stored day is not today. A wallet from day 20000 with 7
// opened today reads as 0 on day 20001, while its lifetime count and balance stay. Only the copy
// changes: nothing is written until the caller saves it.
Wallet Backend::TodayWallet(std::int64_t userId) {
    Wallet w = _store.LoadWallet(userId);
    const std::int64_t today = UtcDay(Now());
    if (w.day != today) {
        w.day = today;
        w.openedToday = 0;
    }
    return w;
}

bool Backend::CampaignOver(const Wallet& w) const {
    const std::int64_t endsAt = _config.Campaign().endsAt;
    // An endsAt of 0 sets no common end, and at the very second of endsAt the campaign is already
    // over.
    return w.isEnd || (endsAt > 0 && Now() >= endsAt);
}

Json Backend::RedGetConfig(SessionState& s, const Json&) {
    const Wallet w = TodayWallet(s.userId);
    const Json times = {{"btnStatus", !CampaignOver(w)},
                        {"todayOpenTimes", w.openedToday},
                        {"levelOnceTimes", 1},
                        {"levelTotalTimes", 5},
                        {"currentDayPopTimes", 0},
                        {"currentLevelPopTimes", 0},
                        {"currentDayProduceTime", w.openedToday},
                        {"currentLevelProduceTime", 0}};
    Json result = Ok();
    // The config goes out as a string holding JSON, not as a nested object, so the client has to
    // parse it a second time.
    result["config"] = times.dump();
    return result;
}

Json Backend::RedStatus(SessionState& s, const Json&) {
    Json result = Ok();
    result["is_end"] = CampaignOver(_store.LoadWallet(s.userId));
    return result;
}

Json Backend::RedWithdrawLog(SessionState& s, const Json&) {
    Json list = Json::array();
    for (const auto& w : _store.Withdrawals(s.userId, kWithdrawLogRows)) {
        const std::time_t t = static_cast<std::time_t>(w.createdAt);
        std::tm tm{};
        // Dates and times in the log are UTC, whatever the server's time zone.
        gmtime_r(&t, &tm);
        char date[16];
        char time[16];
        std::strftime(date, sizeof date, "%Y-%m-%d", &tm);
        std::strftime(time, sizeof time, "%H:%M:%S", &tm);
        list.push_back(Json{{"account_type", w.accountType},
                            {"email", w.email},
                            {"date", date},
                            {"time", time},
                            {"status", w.paid},
                            {"qqq", MoneyText(w.amountCents)}});
    }
    Json result = Ok();
    result["list"] = std::move(list);
    return result;
}

Json Backend::RedBalance(SessionState& s, const Json&) {
    Json result = Ok();
    result["qqq"] = Money(_store.LoadWallet(s.userId).balanceCents);
    return result;
}

// Local mode: the client opened packets itself and reports how many. The server replays the same
// rules over its own ledger, so neither the claimed balance nor a count past the packets its
// replayed journal earned (of red-packet levels up to "level_max"), the daily limit or the local cap
// adds a cent. It does
// so whichever mode it serves now: a player who opened packets offline before it sent its settings
// keeps them once their journal has replayed.
Json Backend::RedSync(SessionState& s, const Json& p) {
    const auto claimed = IntOf(p, "total");
    if (!claimed || *claimed < 0) return Error(ReplyCode::BadRequest, "BAD_PARAMS");
    const CashRules& rules = _config.Cash();
    Wallet w = TodayWallet(s.userId);
    const VerifiedAccount verified = LoadVerified(s.userId);
    // Levels beyond the last red-packet level add nothing: with levelMax 20, a player at level 35
    // is counted as 21.
    const std::int64_t level = std::min(verified.level, rules.levelMax + 1);
    if (!CampaignOver(w)) {
        // The target is a lifetime total, not an increment. With 9 claimed, 6 owed and 7 allowed
        // it is 6; if 4 are already opened, the loop adds 2, and repeating the request adds none.
        const std::int64_t target = std::min({*claimed, verified.packetsOwed, rules.PacketsAllowed(level)});
        while (w.opened < target && w.openedToday < rules.openLimitDay) {
            // The amount depends on how many packets were opened before, so it is read before the
            // counter moves.
            const std::int64_t amount = rules.AmountOf(w.opened);
            // Reaching the cap counts as passing it: with a cap of 10000 and a balance of 9900, a
            // packet of 100 stays unopened.
            if (amount <= 0 || w.balanceCents + amount >= rules.moneyMaxCents) break;
            w.balanceCents += amount;
            ++w.opened;
            ++w.openedToday;
        }
        // Saved even when no packet was added, which also stores the day TodayWallet may have
        // moved on.
        _store.SaveWallet(s.userId, w);
    }
    Json result = Ok();
    // The reply carries the server's own figures, also when the claim was cut down or the campaign
    // is over.
    result["qqq"] = Money(w.balanceCents);
    result["total"] = w.opened;
    return result;
}

// Opens exactly one packet or names the first reason not to. The tests go from the campaign to the
// packets earned, the daily limit and the amount, and the wallet is written only when all of them
// pass.
Json Backend::RedOpen(SessionState& s, const Json&) {
    const CashRules& rules = _config.Cash();
    Wallet w = TodayWallet(s.userId);
    const char* refusal = nullptr;
    std::int64_t amount = 0;
    if (CampaignOver(w)) {
        refusal = "CAMPAIGN_ENDED";
    } else if (w.opened >= LoadVerified(s.userId).packetsOwed) {
        refusal = "NO_PACKET_WAITING";
    } else if (w.openedToday >= rules.openLimitDay) {
        refusal = "DAILY_LIMIT";
    } else if ((amount = rules.AmountOf(w.opened)) <= 0) {
        refusal = "NO_AMOUNT";
    } else {
        w.balanceCents += amount;
        ++w.opened;
        ++w.openedToday;
        _store.SaveWallet(s.userId, w);
    }
    Json result = Ok();
    result["status"] = refusal == nullptr;
    result["qqq"] = refusal == nullptr ? Money(amount) : 0.0;
    // On success this already includes the new packet; on a refusal it is the unchanged balance.
    result["total_qqq"] = Money(w.balanceCents);
    result["max_qqq"] = Money(rules.amountMaxCents);
    if (refusal != nullptr) result["info"] = refusal;
    return result;
}

Json Backend::RedWithdraw(SessionState& s, const Json& p) {
    const CashRules& rules = _config.Cash();
    const auto amount = CentsOf(p, "qqq");
    const std::string accountType = TextOf(p, "account_type");
    const std::string email = Trim(TextOf(p, "email"));
    auto refuse = [](const char* why) {
        Json r = Ok();
        r["status"] = false;
        r["info"] = why;
        return r;
    };
    // The tests that need only the request come first, so a bad one is refused before the wallet
    // is read.
    if (!amount || *amount <= 0) return refuse("BAD_AMOUNT");
    if (accountType != "paypal" && accountType != "amazon") return refuse("BAD_ACCOUNT_TYPE");
    if (!IsEmailAddress(email)) return refuse("BAD_EMAIL");
    // The same figure RedOpen sends as "max_qqq" is the smallest amount that can be withdrawn.
    if (*amount < rules.amountMaxCents) return refuse("BELOW_THRESHOLD");

    Wallet w = TodayWallet(s.userId);
    if (CampaignOver(w)) return refuse("CAMPAIGN_ENDED");
    if (*amount > w.balanceCents) return refuse("INSUFFICIENT_BALANCE");
    // The debit, the withdrawal row and the saved wallet share RunLedger's transaction, so a
    // payout is never recorded without its debit. The row starts as unpaid.
    w.balanceCents -= *amount;
    _store.AddWithdrawal(s.userId, Withdrawal{accountType, email, *amount, Now(), false});
    const std::int64_t limit = _config.Campaign().withdrawalsPerPlayer;
    // Counted after the new row is added, so this withdrawal is included: with a limit of 3, the
    // third one ends the campaign for the player. A limit of 0 sets no cap.
    if (limit > 0 &&
        static_cast<std::int64_t>(
            _store.Withdrawals(s.userId, static_cast<int>(std::min<std::int64_t>(limit, 1000000))).size()) >=
            limit)
        w.isEnd = true;
    // Saved after isEnd is settled, so the end of the campaign is stored together with the lower
    // balance.
    _store.SaveWallet(s.userId, w);
    Json result = Ok();
    result["status"] = true;
    result["is_end"] = CampaignOver(w);
    return result;
}

}  // namespace bpserver
