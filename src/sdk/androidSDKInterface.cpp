/*
 * Carries traffic between the game and the phone's native layer. Outbound methods become named
 * native calls; init, login and account binding travel as JSON commands, each preceded by a
 * redacted analytics copy. Inbound messages enter at Deliver, are decoded by HandleResponse from
 * Base64, URL escapes and JSON, and are matched by Dispatch to a table row whose event goes out on
 * SDKNotificationCenter. instance() registers Deliver as the receiver, so it has to run before
 * answers can arrive. The bridge reference and a small store of decoded ad answers are
 * process-wide state.
 */
#include "sdk/androidSDKInterface.h"
#include "engine/ProcessState.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "platform/Codec.h"
#include "platform/NativeLayer.h"
#include "sdk/BiEventTypeCommon.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKEventType.h"
#include "sdk/SDKNotificationCenter.h"
#include "sdk/Utils.h"

namespace sdkMediaInterface {

using Json = nlohmann::ordered_json;
using Script::Sdk::SDKBaseInfo;
using Script::Sdk::SDKEventType;
using Script::Sdk::SDKNotificationCenter;

namespace {

engine::Ref<androidSDKInterface>& Instance() {
    static engine::ProcessWide<engine::Ref<androidSDKInterface>> inst;
    return inst;
}

std::optional<std::string> NullIfEmpty(const std::optional<std::string>& s) {
    return s && !s->empty() ? s : std::nullopt;
}
// An absent value becomes a native null, but a present empty string goes through as it is. Callers
// that want empty treated as absent wrap the value in NullIfEmpty first.
platform::NativeArg Str(const std::optional<std::string>& s) {
    return s ? platform::NativeArg(*s) : platform::NativeArg(nullptr);
}

void Call(const std::string& method, std::vector<platform::NativeArg> args = {}) {
    platform::GetNativeLayer().Call(method, args);
}

// The login token and the author code stay out of logs and analytics records.
constexpr const char* kRedacted = "***";
// Overwrites values in place and descends into nested objects, so callers hand it a copy. A null
// token stays null, which lets a log still show that none was sent.
void RedactTokens(Json& j) {
    if (!j.is_object()) return;
    for (auto& [key, value] : j.items()) {
        if ((key == "token" || key == "authorCode") && !value.is_null())
            value = kRedacted;
        else if (value.is_object())
            RedactTokens(value);
    }
}

// Sends a JSON command after its analytics copy.
void Command(const Json& cmd, int biEvent) {
    // Only the copy is redacted: the native side needs the real token, so the untouched command is
    // what goes to callSDKFunction.
    Json copy = cmd;
    RedactTokens(copy);
    androidSDKInterface::sendBiLog(biEvent, copy.dump());
    Call("callSDKFunction", {cmd.dump()});
}

struct Row {
    const char* event;
    int biEvent;     // 0: none
    bool mopexLine;  // the ad-init, reward and interstitial rows log their dispatch
};

// Keys are matched exactly, case included, and a command without a row reaches no listener, so a
// new callback needs its row here. login_fail and login_failed share one event; login_cancel has
// its own event but is recorded under the same analytics id as a failure.
const std::unordered_map<std::string, Row>& Table() {
    static const std::unordered_map<std::string, Row> table = {
        {"mopex_init_success", {SDKEventType::MOPEX_INIT_SUCCESS, 0, true}},
        {"mopex_init_fail", {SDKEventType::MOPEX_INIT_FAIL, 0, true}},
        {"mopex_reward_load_success", {SDKEventType::MOPEX_REWARD_LOAD_SUCCESS, 0, true}},
        {"mopex_reward_load_fail", {SDKEventType::MOPEX_REWARD_LOAD_FAIL, 0, true}},
        {"mopex_reward_start", {SDKEventType::MOPEX_REWARD_START, 0, true}},
        {"mopex_reward_clicked", {SDKEventType::MOPEX_REWARD_CLICK, 0, true}},
        {"mopex_reward_completed", {SDKEventType::MOPEX_REWARD_COMPLETED, 0, true}},
        {"mopex_reward_closed", {SDKEventType::MOPEX_REWARD_CLOSED, 0, true}},
        {"mopex_reward_playBack_error", {SDKEventType::MOPEX_REWARD_PLAYBACK_ERROR, 0, true}},
        {"mopex_interstitial_load_success", {SDKEventType::MOPEX_INTERSTITIAL_LOAD_SUCCESS, 0, true}},
        {"mopex_interstitial_load_fail", {SDKEventType::MOPEX_INTERSTITIAL_LOAD_FAIL, 0, true}},
        {"mopex_interstitial_start", {SDKEventType::MOPEX_INTERSTITIAL_PLAY_START, 0, true}},
        {"mopex_interstitial_clicked", {SDKEventType::MOPEX_INTERSTITIAL_CLICK, 0, true}},
        {"mopex_interstitial_closed", {SDKEventType::MOPEX_INTERSTITIAL_CLOSED, 0, true}},
        {"mopex_interstitial_playBack_error", {SDKEventType::MOPEX_INTERSTITIAL_PLAYBACK_ERROR, 0, true}},
        {"mopex_Banner_load_success", {SDKEventType::MOPEX_BANNERAD_LOAD_SUCCESS, 0, false}},
        {"mopex_Banner_fail", {SDKEventType::MOPEX_BANNERAD_LOAD_FAILED, 0, false}},
        {"mopex_bannerad_will_show", {SDKEventType::MOPEX_BANNERAD_WILL_SHOW, 0, false}},
        {"mopex_Banner_clicked", {SDKEventType::MOPEX_BANNERAD_CLICKED, 0, false}},
        {"mopex_Banner_close", {SDKEventType::MOPEX_BANNERAD_CLOSED, 0, false}},
        {"mopex_NativeFeed_load_success", {SDKEventType::MOPEX_NATIVEFEED_LOAD_SUCCESS, 0, false}},
        {"mopex_NativeFeed_fail", {SDKEventType::MOPEX_NATIVEFEED_LOAD_FAILED, 0, false}},
        {"mopex_NativeFeed_will_show", {SDKEventType::MOPEX_NATIVEFEED_WILL_SHOW, 0, false}},
        {"mopex_NativeFeed_clicked", {SDKEventType::MOPEX_NATIVEFEED_CLICKED, 0, false}},
        {"mopex_NativeFeed_close", {SDKEventType::MOPEX_NATIVEFEED_DISLIKE, 0, false}},
        {"login_success", {SDKEventType::LOGIN_SUCCESS, BiEventTypeCommon::BI_LOGIN_SUCCESS, false}},
        {"login_fail", {SDKEventType::LOGIN_FAIL, BiEventTypeCommon::BI_LOGIN_FAIL, false}},
        {"login_failed", {SDKEventType::LOGIN_FAIL, BiEventTypeCommon::BI_LOGIN_FAIL, false}},
        {"login_cancel", {SDKEventType::LOGIN_CANCEL, BiEventTypeCommon::BI_LOGIN_FAIL, false}},
        {"bind_account_success",
         {SDKEventType::BIND_ACCOUNT_SUCCESS, BiEventTypeCommon::BI_FK_ACCOUNT_BIND_SUCCESS, false}},
        {"bind_account_fail",
         {SDKEventType::BIND_ACCOUNT_FAIL, BiEventTypeCommon::BI_FK_ACCOUNT_BIND_FAIL, false}},
        {"bind_account_cancel",
         {SDKEventType::BIND_ACCOUNT_CANCEL, BiEventTypeCommon::BI_FK_ACCOUNT_BIND_CANCEL, false}},
        {"get_push_permission", {SDKEventType::PUSH_IS_OPENORNOT, 0, false}},
        {"get_googleId_success", {SDKEventType::Get_GOOLEID_SUCCESS, 0, false}},
    };
    return table;
}

// The text of a JSON value as the callback's sender meant it: strings as they are, others as JSON.
std::string Text(const Json& v) {
    if (v.is_string()) return v.get<std::string>();
    // Null reads as empty, so HandleResponse treats a null responseCmd like a missing one and
    // falls back to "cmd".
    if (v.is_null()) return "";
    return v.dump();
}

// The whole string must be one decimal int, otherwise the result is 0: "123" gives 123, while "",
// "12a", "+5" and a number too large for int all give 0.
int ParseDecimalInt(const std::string& s) {
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && end == s.data() + s.size() ? v : 0;
}

// Deeper documents are refused before parsing: printing and walking them recurses.
constexpr int kMaxDepth = 64;
// Counts open brackets without parsing, skipping those inside strings: 64 nested arrays pass, and
// the 65th "[" is refused.
bool TooDeep(const std::string& text) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // An escaped character never ends the string: in "a\"{" the middle quote is skipped,
            // so the brace after it is still text and is not counted.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > kMaxDepth) return true;
        } else if (c == '}' || c == ']') {
            // Stray closers can take this below zero. That does no harm, because such text is not
            // valid JSON and the parse rejects it.
            --depth;
        }
    }
    return false;
}

void Deliver(const std::string& object, const std::string& method, const std::string& message) {
    // Only this one entry is reachable from the native side: a message naming anything else is dropped.
    if (object != androidSDKInterface::ObjectName || method != "onSDKFunctionResponseBack") {
        engine::Debug::LogWarning("native message for {}.{} dropped", object, method);
        return;
    }
    // With no engine running there is no instance and the message is dropped; otherwise this call
    // may itself create the bridge object.
    if (androidSDKInterface* inst = androidSDKInterface::instance()) inst->onSDKFunctionResponseBack(message);
}
}  // namespace

// Answers the remembered component, else adopts one already in the scene, else creates one. Null
// means that nothing is remembered and no engine is current. Both ways of obtaining a new
// component also register Deliver.
androidSDKInterface* androidSDKInterface::instance() {
    if (Instance()) return Instance().get();
    if (!engine::Engine::Current()) return nullptr;
    auto found = engine::FindObjectsOfType<androidSDKInterface>();
    if (!found.empty()) {
        Instance() = found.front();
        platform::SetNativeMessageReceiver(Deliver);
        return found.front();
    }
    // The object carries the name Deliver compares against, so the two must stay the same
    // constant.
    engine::GameObject* g = engine::GameObject::Create(ObjectName);
    g->MarkDontDestroyOnLoad();
    Instance() = g->AddComponent<androidSDKInterface>();
    platform::SetNativeMessageReceiver(Deliver);
    return Instance().get();
}

void androidSDKInterface::OnDestroy() {
    // Only the remembered component clears the reference, so destroying a duplicate leaves the
    // active one in place. After a reset, instance() searches or creates again.
    if (Instance().get() == this) Instance().reset();
}

// --- outbound ---

void androidSDKInterface::callStatic(const std::string& method) {
    Call(method);
}

void androidSDKInterface::login(const std::optional<std::string>& loginType) {
    Json cmd;
    cmd["cmd"] = "login";
    // Null and empty both mean a guest login.
    cmd["loginType"] = NullIfEmpty(loginType).value_or("guest");
    Command(cmd, BiEventTypeCommon::BI_LOGIN_START);
}

void androidSDKInterface::loginByToken(const std::string& token,
                                       const std::optional<std::string>& loginType) {
    Json cmd;
    cmd["cmd"] = "loginByToken";
    cmd["loginType"] = NullIfEmpty(loginType).value_or("facebook");
    cmd["token"] = token;
    Command(cmd, BiEventTypeCommon::BI_LOGIN_START);
}

void androidSDKInterface::bindAccount(const std::optional<std::string>& platformType,
                                      const std::optional<std::string>& userId) {
    // Both values are required. A refused call only logs: no command, no analytics record and no
    // bind_account callback event comes from it, so a caller must not wait for one. The check also
    // makes the two dereferences below valid.
    if (!NullIfEmpty(platformType) || !NullIfEmpty(userId)) {
        engine::Debug::Log("bindAccount Error : Please Check Params!");
        return;
    }
    Json cmd;
    cmd["cmd"] = "bindAccount";
    cmd["bindType"] = *platformType;
    cmd["userId"] = *userId;
    Command(cmd, BiEventTypeCommon::BI_FK_ACCOUNT_BIND_START);
}

void androidSDKInterface::initSdk() {
    Json cmd;
    cmd["cmd"] = "initSdk";
    // These fields are read as they stand now, so SystemInfo must be filled before this call.
    // gameId goes out as text, not as a JSON number.
    cmd["loginUrl"] = SDKBaseInfo::SystemInfo::loginUrl;
    cmd["clientId"] = SDKBaseInfo::SystemInfo::clientId;
    cmd["gameId"] = std::to_string(SDKBaseInfo::SystemInfo::gameId);
    cmd["biJsonLogServer"] = SDKBaseInfo::SystemInfo::biJsonLogServer;
    Command(cmd, BiEventTypeCommon::BI_INIT_SDK);
}

void androidSDKInterface::sendBiLog(int evtId, const std::optional<std::string>& json) {
    Call("sendBiLog", {evtId, Str(NullIfEmpty(json))});
}

void androidSDKInterface::SendOperatingLog(const std::string& evtId, const std::optional<std::string>& json) {
    // Without JSON the call has one argument instead of a null second one, unlike sendBiLog.
    if (!NullIfEmpty(json))
        Call("SendOperatingLog", {evtId});
    else
        Call("SendOperatingLog", {evtId, *json});
}

void androidSDKInterface::sendFireBaseLog(const std::optional<std::string>& json) {
    Call("sendFireBaseLog", {Str(NullIfEmpty(json))});
}

void androidSDKInterface::Vibrate(int ms) {
    Call("Vibrate", {ms});
}

void androidSDKInterface::loadRewardvideo(const std::optional<std::string>& rewardId) {
    Call("LoadRewardAd", {Str(rewardId)});
}

void androidSDKInterface::loadInterstitialVideo(const std::optional<std::string>& interstitialId) {
    Call("LoadInterstitialAd", {Str(interstitialId)});
}

void androidSDKInterface::loadBannerAd(int sizetype, const std::optional<std::string>& bannerId) {
    Call("LoadBanner", {sizetype, Str(bannerId)});
}

void androidSDKInterface::showBannerAd(const std::optional<std::string>& position) {
    Call("ShowBannerVideo", {Str(position)});
}

void androidSDKInterface::loadNativeFeedAd(float x, float y, float width, float height, bool showAfterLoad,
                                           const std::optional<std::string>& nativeFeedId) {
    // Two decimals, halves to the even neighbour (the default rounding mode).
    auto round2 = [](float v) {
        // Scales in double, rounds, then scales back: 0.125 becomes 12.5, then 12, giving 0.12,
        // while 0.375 becomes 37.5, then 38, giving 0.38.
        return static_cast<float>(std::nearbyint(static_cast<double>(v) * 100.0) / 100.0);
    };
    Call("LoadNativeFeed",
         {round2(x), round2(y), round2(width), round2(height), showAfterLoad, Str(nativeFeedId)});
}

void androidSDKInterface::showNativeFeedAd(float x, float y) {
    Call("ShowNativeFeed", {x, y});
}

std::string androidSDKInterface::vexaEncode(const std::string& content) {
    // No answer from the native layer reads as an empty string, so callers can't tell the two
    // apart. vexaDecode does the same.
    return platform::GetNativeLayer().Call("callVexaEncode", {content}).value_or("");
}

std::string androidSDKInterface::vexaDecode(const std::string& content) {
    return platform::GetNativeLayer().Call("callVexaDecode", {content}).value_or("");
}

// --- inbound ---

void androidSDKInterface::onSDKFunctionResponseBack(const std::optional<std::string>& responseStr) {
    HandleResponse(responseStr);
}

namespace {

// The ad SDK answers every load of a slot with the same bytes, several times a second: the last few
// short ad answers are kept decoded, so a repeat skips the Base64, URL and JSON work. Nothing else
// (logins carry tokens) is kept.
struct DecodedAnswer {
    std::string raw;   // as it arrived
    Json map;          // its object, "responseCmd" filled in
    std::string text;  // what the listeners get
};
constexpr size_t kKeptAnswers = 8;
// The limit applies to the raw message as it arrived, before decoding.
constexpr size_t kKeptAnswerBytes = 512;
struct KeptAnswers {
    // Shared: a listener may start an answer that takes the slot of the one being dispatched.
    std::vector<std::shared_ptr<const DecodedAnswer>> answers;
    // The slot to overwrite next, used once the list is full.
    size_t next = 0;
};
KeptAnswers& Kept() {
    static engine::ProcessWide<KeptAnswers> kept;
    return kept;
}
// Compares the undecoded text, so a hit needs identical bytes. The scan is cheap because at most
// eight answers are held.
std::shared_ptr<const DecodedAnswer> FindKept(const std::string& raw) {
    for (const auto& a : Kept().answers)
        if (a->raw == raw) return a;
    return nullptr;
}
std::shared_ptr<const DecodedAnswer> Keep(DecodedAnswer answer) {
    auto kept = std::make_shared<const DecodedAnswer>(std::move(answer));
    KeptAnswers& k = Kept();
    if (k.answers.size() < kKeptAnswers) {
        k.answers.push_back(kept);
    } else {
        k.answers[k.next] = kept;
        // Replacement goes by age, not by last use: the ninth answer takes slot 0, the sixteenth
        // takes slot 7, and the index then wraps to 0.
        k.next = (k.next + 1) % kKeptAnswers;
    }
    return kept;
}

void LogContent(const Json& map) {
    // Leaves before the copy and the dump, so callbacks cost nothing here while logging is off.
    if (!engine::Debug::IsEnabled()) return;
    Json shown = map;
    RedactTokens(shown);
    // The replace handler substitutes bytes that are not valid UTF-8; the default one would throw
    // out of a mere log line.
    engine::Debug::Log("callbackContent:" + shown.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// `map` holds "responseCmd"; `text` is the JSON the listeners get.
void Dispatch(const Json& map, const std::string& text) {
    LogContent(map);
    // at() throws when the key is missing, so callers fill in "responseCmd" first. The value may
    // still be of any JSON type, hence the string check before the lookup.
    const Json& name = map.at("responseCmd");
    const Row* row = nullptr;
    if (name.is_string()) {
        auto it = Table().find(name.get_ref<const std::string&>());
        if (it != Table().end()) row = &it->second;
    }
    if (!row) {
        engine::Debug::Log("onSDKFunctionResponseBack : " + Text(name));
        return;
    }
    const std::string& callback = name.get_ref<const std::string&>();
    if (callback == "login_success") {
        SDKBaseInfo::Instance();
        // The user record is written before the event goes out, so login listeners already read
        // the new values from UserInfo.
        SDKBaseInfo::UserInfo::sourceRet = map;
        auto uid = map.find("userId");
        // Without a userId the login is not announced: neither the success record nor the event is
        // sent.
        if (uid == map.end()) {
            engine::Debug::LogError("onSDKFunctionResponseBack: login_success without userId");
            return;
        }
        // Going through Text accepts both forms of the id: 42 and "42" each give 42.
        SDKBaseInfo::UserInfo::userId = ParseDecimalInt(Text(*uid));
    }
    if (row->biEvent) androidSDKInterface::sendBiLog(row->biEvent, std::nullopt);
    if (row->mopexLine)
        engine::Debug::Log("MoPex --------> SDKNotificationCenter.defaultCenter.dispatchEventLisener {}",
                           callback);
    // Listeners get the full text, tokens included; redaction applies only to the copies made for
    // logs and analytics.
    SDKNotificationCenter::defaultCenter().dispatchEventLisener(row->event, nullptr, text);
}

}  // namespace

void androidSDKInterface::HandleResponse(const std::optional<std::string>& responseStr) {
    if (!responseStr) return;
    // The local pointer keeps this answer alive until its listeners return, even if one of them
    // causes its slot to be reused.
    if (const auto kept = FindKept(*responseStr)) {
        Dispatch(kept->map, kept->text);
        return;
    }
    // Stays an empty object when decoding throws, so the code after the catch ends in the branch
    // for a callback without a command.
    Json map = Json::object();
    try {
        // One buffer for both steps, kept between callbacks: an ad's answers come all the time.
        // Nothing below reads it once it is parsed, so a callback dispatched from a handler may reuse it.
        static std::string text;
        if (!platform::Base64DecodeTo(*responseStr, text)) throw FormatError("not Base64");
        if (!platform::IsUtf8(text)) text = *responseStr;  // as base64Decode: the text unchanged
        if (!platform::UrlDecodeInPlace(text)) throw FormatError("broken URL escape");
        // With exceptions off, malformed JSON comes back as a discarded value, and a document that
        // is too deep becomes null. Neither is an object, so one check below rejects both, along
        // with arrays and plain values.
        Json parsed = TooDeep(text) ? Json() : Json::parse(text, nullptr, false);
        if (!parsed.is_object()) {
            engine::Debug::LogError("onSDKFunctionResponseBack: the callback is not a JSON object");
            return;
        }
        map = std::move(parsed);
    } catch (const FormatError&) {
        engine::Debug::Log("err:格式错误");
    }

    auto cmd = map.find("responseCmd");
    // Missing, null and empty all count as no command. The older key is then copied, so
    // {"cmd":"login_fail"} gains "responseCmd":"login_fail" and the rest of the path deals with
    // one key.
    if (cmd == map.end() || Text(*cmd).empty()) {
        auto alt = map.find("cmd");
        if (alt == map.end()) {
            LogContent(map);
            engine::Debug::LogError("onSDKFunctionResponseBack: a callback without responseCmd or cmd");
            return;
        }
        map["responseCmd"] = *alt;
    }
    // Dumped after the key is filled in, so listeners see it too, and before the map is moved away
    // below. It is a local string, not the shared decode buffer, so a nested callback can't
    // overwrite what the listeners are reading.
    std::string text = map.dump(-1, ' ', false, Json::error_handler_t::replace);
    const Json& name = map["responseCmd"];
    // Short ad answers are the ones stored. The prefix test keeps login and binding answers out,
    // whatever their size.
    if (responseStr->size() <= kKeptAnswerBytes && name.is_string() &&
        name.get_ref<const std::string&>().starts_with("mopex_")) {
        // The move empties map and leaves name unusable, so the dispatch below reads from the kept
        // answer.
        const auto kept = Keep({*responseStr, std::move(map), std::move(text)});
        Dispatch(kept->map, kept->text);
        return;
    }
    Dispatch(map, text);
}

}  // namespace sdkMediaInterface
