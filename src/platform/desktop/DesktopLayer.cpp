/*
 * Answers the game's native calls on the desktop in place of a phone. Call records each one, makes
 * sure a ticker exists and finds the handler by name in one table; a handler returns a value at
 * once or answers with an encoded message. The ticker's component drives Tick, which runs due
 * timers, the test ads, the uploader and the screen shake, so timers stand still while no frames
 * come. Analytics lines go to a writer thread, and both writer and uploader need a data folder.
 * The free functions at the end parse ad options, install the layer and list waiting crash
 * reports.
 */
#include "platform/DesktopLayer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <deque>
#include <exception>
#include <mutex>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Motion.h"
#include "engine/PlayerPrefs.h"
#include "engine/RectTransform.h"
#include "engine/WallClock.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiTree.h"
#include "platform/Codec.h"
#include "platform/Http.h"
#include "platform/Reachability.h"
#include "platform/Settings.h"
#include "platform/desktop/AnalyticsUploader.h"
#include "platform/desktop/CrashHandler.h"
#include "platform/desktop/JsonLinesWriter.h"
#include "platform/desktop/TestAds.h"

namespace platform {
namespace desktop {
namespace {

using Json = nlohmann::ordered_json;

// The phone's native layer knows its own application; the game never sends "initSdk" at start-up.
constexpr int kAppId = 20446;
// Sent with a login as long as initSdk has given no client id of its own.
constexpr const char* kClientId = "Android_5.0_qoGuest,facebook.googleplay.0-hall20446.googleplay.Zumbar";
// Upper limit of one shake, however long the requested vibration is.
constexpr double kShakeSeconds = 0.18;
constexpr float kShakeAmplitude = 7;

// A value of another type reads as empty text; numbers are not converted.
std::string ArgText(const NativeArg& a) {
    if (const auto* s = std::get_if<std::string>(&a)) return *s;
    return "";
}
// An index past the end counts as null, so callers may leave out trailing arguments.
bool IsNull(const std::vector<NativeArg>& args, size_t i) {
    return i >= args.size() || std::holds_alternative<std::nullptr_t>(args[i]);
}
// Takes an int as well, so a caller passing 1 gets 1.0. ArgInt does not do the reverse: a float
// there reads as 0.
float ArgFloat(const std::vector<NativeArg>& args, size_t i) {
    if (i >= args.size()) return 0;
    if (const auto* f = std::get_if<float>(&args[i])) return *f;
    if (const auto* n = std::get_if<int>(&args[i])) return static_cast<float>(*n);
    return 0;
}
int ArgInt(const std::vector<NativeArg>& args, size_t i) {
    if (i >= args.size()) return 0;
    if (const auto* n = std::get_if<int>(&args[i])) return *n;
    return 0;
}
// Numbers are not read as truth values: an int 1 gives false.
bool ArgBool(const std::vector<NativeArg>& args, size_t i) {
    if (i >= args.size()) return false;
    if (const auto* b = std::get_if<bool>(&args[i])) return *b;
    return false;
}
std::string Arg(const std::vector<NativeArg>& args, size_t i) {
    return i < args.size() ? ArgText(args[i]) : "";
}

// A payload text as JSON when it is JSON, else as the text itself, so a line is always one object.
Json PayloadJson(const std::optional<std::string>& text) {
    if (!text) return nullptr;
    // The false turns parse exceptions off, so bad text comes back as a discarded value. The text
    // {"a":1} becomes a nested object, while hello becomes the JSON string "hello".
    Json j = Json::parse(*text, nullptr, false);
    return j.is_discarded() ? Json(*text) : j;
}

// Each digit takes the low four bits of a fresh random number, so 16 digits use 16 draws.
std::string RandomHex(std::mt19937_64& rng, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < digits; ++i)
        s += kHex[rng() & 15];
    return s;
}

// Thrown where nothing may catch it, as an unhandled exception is. Called through a pointer so the
// compiler does not object to what is the point here.
[[noreturn]] void Throw() {
    throw std::runtime_error("testJavaCrash: an unhandled exception");
}
// The noexcept is what makes this work: an exception leaving the function goes straight to
// std::terminate, even if some caller further up has a catch block.
void ThrowUncaught() noexcept {
    void (*volatile fn)() = Throw;
    fn();
}

class DesktopLayer;

// Gives the layer its frames: lives on a scene object kept across scene changes.
class LayerTicker : public engine::Component {
    BP_TYPE(LayerTicker)
  public:
    // Set to null by the layer's destructor, so an Update that still comes afterwards does
    // nothing.
    DesktopLayer* layer = nullptr;
    void Update() override;
};

// Must be owned by a shared_ptr, because Login takes weak_from_this for its HTTP callback. Apart
// from the list of recorded calls, which has a mutex, its state is used without a lock.
class DesktopLayer : public NativeLayer, public std::enable_shared_from_this<DesktopLayer> {
  public:
    // The initialisers follow the order of the members: ads_ keeps a reference to rng_ and reads
    // options_, so both come before it. A seed makes the ad results repeatable, while idRng_ is
    // seeded apart so that a fixed seed does not give every installation the same device ids.
    explicit DesktopLayer(DesktopOptions o)
        : options_(std::move(o)),
          rng_(options_.seed ? *options_.seed : std::random_device{}()),
          idRng_(std::random_device{}()),
          ads_(
              options_.ads, rng_, [this](const std::string& json) { Answer(json); },
              [this](double s, std::function<void()> fn) { After(s, std::move(fn)); }) {
        // With an empty data folder there is neither writer nor uploader, and the analytics and
        // attribution calls are accepted but write nothing.
        if (!options_.dataDir.empty()) {
            writer_ = std::make_unique<JsonLinesWriter>(options_.dataDir / "analytics", options_.maxFileBytes,
                                                        options_.keptFiles);
            if (options_.upload) {
                UploadOptions upload;
                upload.intervalSeconds = options_.uploadIntervalSeconds;
                upload.maxLines = options_.uploadBatchLines;
                uploader_ =
                    std::make_unique<AnalyticsUploader>(*writer_, options_.dataDir / "analytics", upload);
            }
        }
        // The ad SDK starts by itself, as the phone's does.
        ads_.StartSdk();
    }

    // The ticker object survives scene changes, so the layer has to remove it itself. The pointer
    // is cleared first so that the component cannot reach a layer that is gone.
    ~DesktopLayer() override {
        if (LayerTicker* t = ticker_.get()) {
            t->layer = nullptr;
            engine::Destroy(t->gameObject());
        }
    }

    // Recording comes first, so a call with an unknown method name shows up in Calls too. An
    // unknown name and a handler without a result both return nullopt.
    std::optional<std::string> Call(const std::string& method, const std::vector<NativeArg>& args) override {
        Record(method, args);
        EnsureTicker();
        return Handle(method, args);
    }

    // Returns a copy made under the lock, so the caller can walk it while new calls are recorded.
    std::vector<NativeCall> Calls() const override {
        std::lock_guard lock(mutex_);
        return {calls_.begin(), calls_.end()};
    }
    void ClearCalls() override {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }
    void Flush() override {
        if (writer_) writer_->Flush();
    }

    // Moves the layer's own clock on by one frame. Timers run before the ads, so an ad load that
    // falls due in this frame is answered before the overlay's countdown moves.
    void Tick(double dt) {
        now_ += dt;
        // Timers may add timers; run those due now in the order they were set.
        while (!timers_.empty()) {
            // The list is unsorted, so each round searches for the earliest timer; equal times go
            // by sequence number. Two timers set with the same delay in one frame therefore run in
            // the order they were set.
            auto it = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
                return a.due < b.due || (a.due == b.due && a.seq < b.seq);
            });
            // The small tolerance lets a timer run in its frame when summed frame times end just
            // short of it, as ten steps of 0.1 do for a delay of 1.
            if (it->due > now_ + 1e-9) break;
            // The function is moved out and its entry erased before it runs, because it may call
            // After, which can reallocate the vector and invalidate the iterator. A timer it adds
            // with delay 0 is found by the next round of this same loop.
            auto fn = std::move(it->fn);
            timers_.erase(it);
            fn();
        }
        ads_.Tick(dt);
        // The upload's interval and back-off are the network's: the wall clock, not the frames.
        if (uploader_) {
            // The difference to the last reading also covers time in which no frames came, so an
            // interval that passed meanwhile counts in full.
            const double wall = engine::WallClock::Elapsed();
            uploader_->Tick(wall - lastWall_);
            lastWall_ = wall;
        }
        Shake(dt);
    }

    // Safe to repeat: it returns at once without an engine or when the ticker already belongs to
    // the current one. A different engine gets a new ticker. A layer made before the engine gets
    // its frames from the next Call or After that finds one.
    void EnsureTicker() {
        engine::Engine* e = engine::Engine::Current();
        if (!e || (ticker_ && tickerEngine_ == e)) return;
        engine::GameObject* g = engine::GameObject::Create("DesktopNativeLayer");
        g->MarkDontDestroyOnLoad();
        ticker_ = g->AddComponent<LayerTicker>();
        ticker_->layer = this;
        tickerEngine_ = e;
    }

  private:
    struct Timer {
        double due;
        // Breaks ties between timers with the same due time.
        uint64_t seq;
        std::function<void()> fn;
    };

    // Adds first and trims after, so the oldest calls go and a limit of 0 keeps none.
    void Record(const std::string& method, const std::vector<NativeArg>& args) {
        std::lock_guard lock(mutex_);
        calls_.push_back({method, args});
        while (calls_.size() > options_.maxRecordedCalls)
            calls_.pop_front();
    }

    // Delays count in frame time from the last Tick. The timer belongs to this layer and is
    // dropped with it, which is why the functions passed in may capture a plain this.
    void After(double seconds, std::function<void()> fn) {
        EnsureTicker();
        timers_.push_back({now_ + seconds, timerSeq_++, std::move(fn)});
    }

    // Callbacks travel as the phone sends them: JSON, URL-encoded, then Base64. The ads answer with
    // the same few texts over and over: the last few short ones are kept encoded.
    void Answer(const std::string& json) {
        SendNativeMessage("androidSDKInterface", "onSDKFunctionResponseBack", Encoded(json));
    }
    // The store is a small ring: the first eight different texts fill it, the ninth replaces slot
    // 0, the tenth slot 1, and so on. Texts over 256 bytes are encoded afresh each time and do not
    // push the short ones out.
    std::string Encoded(const std::string& json) {
        constexpr size_t kKept = 8, kKeptBytes = 256;
        if (json.size() > kKeptBytes) return Base64Encode(UrlEncode(json));
        for (const auto& [text, encoded] : encoded_)
            if (text == json) return encoded;
        std::string encoded = Base64Encode(UrlEncode(json));
        if (encoded_.size() < kKept)
            encoded_.emplace_back(json, encoded);
        else
            encoded_[nextEncoded_++ % kKept] = {json, encoded};
        return encoded;
    }
    void Answer(const Json& j) { Answer(j.dump()); }

    // [SECTION] The native methods: one table from a method's name to a handler that takes its
    // arguments decoded by type, once (a missing or mistyped argument reads as its default).
    using Args = std::vector<NativeArg>;
    using Reply = std::optional<std::string>;
    using Handler = Reply (*)(DesktopLayer&, const Args&);

    // The constexpr tests leave one return for each supported type. An optional text keeps null or
    // missing apart from empty: a missing argument gives nullopt, but a number in its place gives
    // an empty text.
    template <class T>
    static T Decode(const Args& a, size_t i) {
        if constexpr (std::is_same_v<T, std::string>) return Arg(a, i);
        if constexpr (std::is_same_v<T, Reply>) return IsNull(a, i) ? std::nullopt : Reply(Arg(a, i));
        if constexpr (std::is_same_v<T, int>) return ArgInt(a, i);
        if constexpr (std::is_same_v<T, float>) return ArgFloat(a, i);
        if constexpr (std::is_same_v<T, bool>) return ArgBool(a, i);
    }
    // The index sequence pairs each parameter with the argument at its position. LoadNativeFeed,
    // with four floats, a bool and a string, reads arguments 0 to 5 that way. Extra arguments are
    // ignored.
    template <auto Method, class R, class... A, size_t... I>
    static Reply Invoke(DesktopLayer& self, const Args& a, std::index_sequence<I...>) {
        if constexpr (std::is_void_v<R>) {
            (self.*Method)(Decode<std::decay_t<A>>(a, I)...);
            return std::nullopt;
        } else {
            return (self.*Method)(Decode<std::decay_t<A>>(a, I)...);
        }
    }
    // The method comes in twice: as a template value, to be called without a capture, and as a
    // parameter, from which its result and argument types are deduced. A lambda without captures
    // converts to the plain function pointer the table stores.
    template <auto Method, class R, class... A>
    static Handler Typed(R (DesktopLayer::*)(A...)) {
        return [](DesktopLayer& self, const Args& a) {
            return Invoke<Method, R, A...>(self, a, std::index_sequence_for<A...>{});
        };
    }
#define BP_NATIVE(name, method) \
    { name, Typed<&DesktopLayer::method>(&DesktopLayer::method) }
    // Built on the first call and shared by all layers, since the handlers take the layer as a
    // parameter. The keys are views of string literals, which live as long as the program; a key
    // made from a temporary string would dangle.
    static const std::unordered_map<std::string_view, Handler>& Handlers() {
        static const std::unordered_map<std::string_view, Handler> table = {
            BP_NATIVE("callSDKFunction", Command),
            BP_NATIVE("sendBiLog", SendBiLog),
            BP_NATIVE("SendOperatingLog", SendOperatingLog),
            BP_NATIVE("sendFireBaseLog", SendFireBaseLog),
            BP_NATIVE("Vibrate", Vibrate),
            BP_NATIVE("getIMEI", Imei),
            BP_NATIVE("getAndroidId", DeviceId),
            BP_NATIVE("GetGoogleID", AnswerGoogleId),
            BP_NATIVE("IsPushPermission", AnswerPushPermission),
            BP_NATIVE("callVexaEncode", VexaEncode),
            BP_NATIVE("callVexaDecode", VexaDecode),
            BP_NATIVE("ReInitAdSdk", StartAdSdk),
            BP_NATIVE("LoadRewardAd", LoadRewardAd),
            BP_NATIVE("PlayRewardedVideo", PlayRewardedVideo),
            BP_NATIVE("LoadInterstitialAd", LoadInterstitialAd),
            BP_NATIVE("PlayInterstitialVideo", PlayInterstitialVideo),
            BP_NATIVE("LoadBanner", LoadBanner),
            BP_NATIVE("ShowBannerVideo", ShowBanner),
            BP_NATIVE("HideBannerVideo", HideBanner),
            BP_NATIVE("LoadNativeFeed", LoadNativeFeed),
            BP_NATIVE("ShowNativeFeed", ShowNativeFeed),
            BP_NATIVE("HideNativeFeed", HideNativeFeed),
            BP_NATIVE("crash.configure", CrashConfigure),
            BP_NATIVE("crash.setUserId", CrashSetUserId),
            BP_NATIVE("crash.start", CrashStart),
            BP_NATIVE("crash.enableExceptionCapture", CrashEnableExceptionCapture),
            BP_NATIVE("testNativeCrash", TestNativeCrash),
            BP_NATIVE("testJavaCrash", TestJavaCrash),
            BP_NATIVE("af.init", AfInit),
            BP_NATIVE("af.setImei", AfSetImei),
            BP_NATIVE("af.setAndroidId", AfSetAndroidId),
            BP_NATIVE("af.trackEvent", AfTrackEvent),
            BP_NATIVE("af.setCustomerUserId", AfSetCustomerUserId),
            BP_NATIVE("af.getDeviceId", AttributionId),
        };
        return table;
    }
#undef BP_NATIVE

    Reply Handle(const std::string& m, const Args& a) {
        const auto& table = Handlers();
        const auto it = table.find(m);
        return it == table.end() ? std::nullopt : it->second(*this, a);
    }

    // The payload is an optional text so that a null from the game is written as JSON null and not
    // as an empty string.
    void SendBiLog(int evtId, Reply payload) {
        Sink("bi.jsonl", "evtId", Json(evtId), std::move(payload));
    }
    void SendOperatingLog(std::string event, Reply payload) {
        Sink("operating.jsonl", "event", Json(std::move(event)), std::move(payload));
    }
    void SendFireBaseLog(Reply payload) {
        Sink("firebase.jsonl", "event", nullptr, std::move(payload));
    }
    // A 50 ms request shakes for 0.15 s; from 80 ms on the limit of 0.18 s applies. A new request
    // replaces the time left and does not add to it.
    void Vibrate(int ms) {
        engine::Debug::Log("Vibrate {} ms", ms);
        // The call is still recorded and answered as a phone would; only the shake is left out.
        if (options_.window && !engine::Motion::Reduced())
            shakeLeft_ = std::min(kShakeSeconds, ms / 1000.0 + 0.1);
    }
    std::string Imei() {
        return Id("NativeLayer_IMEI", [this] { return ImeiLike(); });
    }
    // Answers with a message and not a return value, unlike getAndroidId. The first request
    // creates and stores both ids.
    void AnswerGoogleId() {
        Json j;
        j["responseCmd"] = "get_googleId_success";
        j["googleId"] = GoogleId();
        j["deviceId"] = DeviceId();
        Answer(j);
    }
    void AnswerPushPermission() {
        Json j;
        j["responseCmd"] = "get_push_permission";
        j["isOpen"] = false;  // the desktop has no push notifications
        Answer(j);
    }
    std::string VexaEncode(std::string text) {
        return Base64Encode(text);
    }
    // Text that is not valid Base64 gives an empty string, so the game cannot tell it from an
    // encoded empty text.
    std::string VexaDecode(std::string text) {
        return Base64Decode(text).value_or("");
    }
    void StartAdSdk() {
        ads_.StartSdk();
    }
    void LoadRewardAd(std::string pos) {
        ads_.LoadReward(pos);
    }
    void PlayRewardedVideo() {
        ads_.PlayReward();
    }
    void LoadInterstitialAd(std::string pos) {
        ads_.LoadInterstitial(pos);
    }
    void PlayInterstitialVideo() {
        ads_.PlayInterstitial();
    }
    // The first argument is unused but has to stay in the signature: arguments are decoded by
    // position, and without it pos would read the unit.
    void LoadBanner(std::string /*unit*/, std::string pos) {
        ads_.LoadBanner(pos);
    }
    void ShowBanner() {
        ads_.ShowBanner();
    }
    void HideBanner() {
        ads_.HideBanner();
    }
    void LoadNativeFeed(float x, float y, float width, float height, bool top, std::string pos) {
        ads_.LoadNativeFeed(x, y, width, height, top, pos);
    }
    void ShowNativeFeed(float x, float y) {
        ads_.ShowNativeFeed(x, y);
    }
    void HideNativeFeed() {
        ads_.HideNativeFeed();
    }
    void CrashConfigure(std::string channel, std::string version, std::string userId) {
        CrashHandler::Configure(channel, version, userId);
    }
    void CrashSetUserId(std::string userId) {
        CrashHandler::SetUserId(userId);
    }
    // Uses the same data folder that PendingCrashReports searches at the next start.
    void CrashStart(std::string appId) {
        CrashHandler::Start(options_.dataDir, appId);
    }
    void CrashEnableExceptionCapture() {
        CrashHandler::EnableExceptionCapture();
    }
    // The crash reporter's own test hooks: they end the process on purpose.
    void TestNativeCrash() {
        // Until the reporter has started there is nothing to test, so both hooks leave the process
        // running.
        if (CrashHandler::started()) ::raise(SIGSEGV);
    }
    void TestJavaCrash() {
        if (CrashHandler::started()) ThrowUncaught();
    }
    void AfInit(std::string devKey) {
        afDevKey_ = std::move(devKey);
        Attribution("init", [&](Json& j) { j["devKey"] = afDevKey_; });
    }
    // The lambdas of these methods may capture by reference because Attribution runs them before
    // it returns; what goes to the writer thread is the finished line.
    void AfSetImei(std::string value) {
        Attribution("setImei", [&](Json& j) { j["value"] = value; });
    }
    void AfSetAndroidId(std::string value) {
        Attribution("setAndroidId", [&](Json& j) { j["value"] = value; });
    }
    void AfTrackEvent(std::string name, std::string values) {
        // Parsed here so that values that are JSON are stored as a nested object and not as quoted
        // text.
        Json parsed = PayloadJson(values);
        Attribution("trackEvent", [&](Json& j) {
            j["event"] = name;
            j["values"] = parsed;
        });
    }
    void AfSetCustomerUserId(std::string id) {
        Attribution("setCustomerUserId", [&](Json& j) { j["customerUserId"] = id; });
    }

    // --- analytics and attribution sinks ---
    void Sink(const char* file, const char* idKey, Json id, std::optional<std::string> payload) {
        if (!writer_) return;
        const double time = engine::WallClock::Now();
        // The time is taken on the frame, so a waiting queue does not shift it, while parsing and
        // formatting are left to the writer thread. The closure keeps idKey as a bare pointer, so
        // it must be a string literal. An id of null, as for firebase, leaves its key out.
        writer_->Append(file, [time, idKey, id = std::move(id), payload = std::move(payload)] {
            Json line;
            line["time"] = time;
            if (!id.is_null()) line[idKey] = id;
            line["payload"] = PayloadJson(payload);
            // Bytes that are not valid UTF-8 are replaced, since dump would otherwise throw on
            // them.
            return line.dump(-1, ' ', false, Json::error_handler_t::replace);
        });
    }

    template <class Fill>
    void Attribution(const std::string& call, Fill fill) {
        if (!writer_) return;
        Json line;
        line["time"] = engine::WallClock::Now();
        line["call"] = call;
        fill(line);
        // Read on the calling thread and not in the closure, because it may draw from idRng_ and
        // write the preferences, neither of which is locked here.
        line["deviceId"] = AttributionId();
        writer_->Append("attribution.jsonl", [line = std::move(line)] {
            return line.dump(-1, ' ', false, Json::error_handler_t::replace);
        });
    }

    // --- device identity: random once, kept in the preference store, never read from the hardware ---
    template <class Make>
    std::string Id(const std::string& key, Make make) {
        std::string id = engine::PlayerPrefs::GetString(key);
        if (!id.empty()) return id;
        id = make();
        engine::PlayerPrefs::SetString(key, id);
        engine::PlayerPrefs::Save();
        return id;
    }
    std::string ImeiLike() {
        std::string s;
        for (int i = 0; i < 15; ++i)
            s += static_cast<char>('0' + idRng_() % 10);
        return s;
    }
    std::string DeviceId() {
        return Id("NativeLayer_AndroidId", [this] { return RandomHex(idRng_, 16); });
    }
    std::string GoogleId() {
        return Id("NativeLayer_GoogleId", [this] {
            // 32 digits are cut into groups of 8, 4, 4, 4 and 12. Position 12 opens the third
            // group and holds the version; position 16 opens the fourth, where the variant allows
            // only 8, 9, a or b.
            std::string h = RandomHex(idRng_, 32);
            h[12] = '4';  // a version-4 UUID, as advertising ids are
            h[16] = "89ab"[idRng_() & 3];
            return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
                   "-" + h.substr(20);
        });
    }
    std::string AttributionId() {
        return Id("NativeLayer_AttributionId", [this] {
            std::string digits;
            for (int i = 0; i < 19; ++i)
                digits += static_cast<char>('0' + idRng_() % 10);
            // The clock in thousandths comes first: a reading of 1700000000.5 gives 1700000000500,
            // a dash and 19 random digits.
            return std::to_string(static_cast<long long>(engine::WallClock::Now() * 1000)) + "-" + digits;
        });
    }

    // --- login SDK ---
    void Command(const std::string& text) {
        Json cmd = Json::parse(text, nullptr, false);
        if (!cmd.is_object()) return;
        const std::string name = cmd.value("cmd", "");
        if (name == "initSdk") {
            loginUrl_ = cmd.value("loginUrl", "");
            clientId_ = cmd.value("clientId", "");
            const std::string gameId = cmd.value("gameId", "");
            int id = 0;
            // A gameId that does not start with a number keeps the earlier application id. Only
            // the leading digits count, so "12ab" gives 12.
            if (std::from_chars(gameId.data(), gameId.data() + gameId.size(), id).ec == std::errc())
                appId_ = id;
        } else if (name == "login") {
            Login("/guest", "");
        } else if (name == "loginByToken") {
            Login("/token", cmd.value("token", ""));
        } else if (name == "bindAccount") {
            Json j;
            j["responseCmd"] = "bind_account_fail";
            j["info"] = "NOT_SUPPORTED";  // no social accounts on the desktop
            Answer(j);
        }
    }

    void Login(const std::string& path, const std::string& token) {
        if (!IsNetworkReachable()) {
            // Goes through the timer queue so that the failure does not reach the game while it is
            // still inside its login call.
            After(0, [this] { LoginFail("NETWORK_ERROR"); });
            return;
        }
        Json body;
        // A guest login has no token, and then the field is left out altogether.
        if (!token.empty()) body["token"] = token;
        body["deviceId"] = DeviceId();
        body["appId"] = appId_;
        body["clientId"] = clientId_.empty() ? kClientId : clientId_;
        HttpRequest request;
        request.method = "POST";
        request.url = (loginUrl_.empty() ? GetSettings().LoginUrl() : loginUrl_) + path;
        request.body = body.dump();
        request.timeout = std::chrono::milliseconds(10000);
        request.maxBytes = 64 * 1024;
        // The reply may come after the layer is gone. A weak pointer does not keep it alive in the
        // meantime, and lock holds it for as long as the reply is handled.
        std::weak_ptr<DesktopLayer> self = weak_from_this();
        SendHttp(std::move(request), [self](const HttpResponse& r) {
            if (auto layer = self.lock()) layer->OnLoginReply(r);
        });
    }

    // The checks go from transport to content. 401 has to come before the general status check, or
    // an expired token would be reported as HTTP_401; a 503 becomes HTTP_503. A body without a
    // code reads as -1 and ends as BAD_REPLY.
    void OnLoginReply(const HttpResponse& r) {
        if (!r.error.empty() || r.status == 0) return LoginFail("NETWORK_ERROR");
        if (r.status == 401) return LoginFail("TOKEN_EXPIRED_ERROR");
        if (!r.ok()) return LoginFail("HTTP_" + std::to_string(r.status));
        Json body = Json::parse(r.body, nullptr, false);
        if (!body.is_object() || body.value("code", -1) != 0 || !body.contains("userId") ||
            !body.contains("token"))
            return LoginFail("BAD_REPLY");
        // Each login answers a new token: the collector takes the newest one.
        if (uploader_ && body["token"].is_string()) uploader_->SetToken(body["token"].get<std::string>());
        Json result;
        // Passes on just these fields, and only those the server sent, so the game can tell a
        // missing one from an empty one.
        for (const char* key : {"token", "authorCode", "userId", "userName", "purl", "tokenExpiresAt"})
            if (body.contains(key)) result[key] = body[key];
        Json j;
        j["responseCmd"] = "login_success";
        // The game gets text in either case: a numeric 42 becomes "42".
        j["userId"] = body["userId"].is_string() ? body["userId"].get<std::string>() : body["userId"].dump();
        j["result"] = result;
        Answer(j);
    }

    void LoginFail(const std::string& info) {
        Json j;
        j["responseCmd"] = "login_fail";
        j["info"] = info;
        Answer(j);
    }

    // --- vibration: the whole view shakes for a moment ---
    void Shake(double dt) {
        if (shakeLeft_ <= 0 && !shaking_) return;
        shakeLeft_ -= dt;
        const bool on = shakeLeft_ > 0;
        const float dx = on ? ((++shakeFrame_ & 1) ? kShakeAmplitude : -kShakeAmplitude) : 0;
        for (engine::Canvas* c : engine::UiTree::CanvasesInDrawOrder())
            c->transform()->SetAnchoredPosition(
                {engine::Screen::width / 2.0f + dx, engine::Screen::height / 2.0f});
        shaking_ = on;
    }

    DesktopOptions options_;
    // rng_ serves the ads and follows the seed; idRng_ serves the identities and does not.
    std::mt19937_64 rng_, idRng_;
    TestAds ads_;
    std::unique_ptr<JsonLinesWriter> writer_;
    std::unique_ptr<AnalyticsUploader> uploader_;  // uses writer_: goes first
    mutable std::mutex mutex_;
    std::deque<NativeCall> calls_;
    std::vector<Timer> timers_;
    uint64_t timerSeq_ = 0;
    double now_ = 0;
    // Starts at construction, so the uploader's first step covers the time since then and not
    // since the clock's zero.
    double lastWall_ = engine::WallClock::Elapsed();
    std::vector<std::pair<std::string, std::string>> encoded_;  // answer texts and their encoding
    size_t nextEncoded_ = 0;
    engine::Ref<LayerTicker> ticker_;
    // Compared with the current engine, never dereferenced, so it may outlive the engine it points
    // to.
    engine::Engine* tickerEngine_ = nullptr;
    std::string loginUrl_, clientId_, afDevKey_;
    int appId_ = kAppId;
    double shakeLeft_ = 0;
    bool shaking_ = false;
    int shakeFrame_ = 0;
};

void LayerTicker::Update() {
    // Unscaled time keeps timers and ad countdowns running at normal speed when the game slows or
    // stops its own time.
    if (layer) layer->Tick(engine::Time::unscaledDeltaTime());
}

}  // namespace
}  // namespace desktop

// Reads a list such as "fill=0.5,load-ms=200" over the defaults. Empty items are skipped, a
// repeated key takes its last value, and an empty spec gives the defaults. The first bad item ends
// the parse with nullopt; error may be null and is left alone on success.
std::optional<AdOptions> ParseAdOptions(const std::string& spec, std::string* error) {
    AdOptions o;
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return std::nullopt;
    };
    std::stringstream ss(spec);
    std::string item;
    while (std::getline(ss, item, ',')) {
        if (item.empty()) continue;
        auto eq = item.find('=');
        if (eq == std::string::npos) return fail("\"" + item + "\" is not KEY=VALUE");
        const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
        double v = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        // The number has to use up the whole value, so "5s" fails. This comes before the key is
        // looked at: an unknown key with a bad number is reported for the number.
        if (ec != std::errc() || end != value.data() + value.size() || value.empty())
            return fail("\"" + value + "\" is not a number (" + key + ")");
        // Written so that a NaN ("nan" parses as a number) fails every range.
        if (key == "fill" || key == "error") {
            if (!(v >= 0 && v <= 1)) return fail(key + " must be between 0 and 1");
            (key == "fill" ? o.fill : o.errorRate) = v;
        } else if (key == "load-ms") {
            // The range is tested first because casting a double that does not fit an int is
            // undefined. The cast then finds fractions: 1.5 becomes 1 and differs.
            if (!(v >= 0 && v <= 600000) || v != static_cast<int>(v))
                return fail("load-ms must be a whole number 0..600000");
            o.loadMs = static_cast<int>(v);
        } else if (key == "watch-s") {
            if (!(v >= 0 && v <= 600)) return fail("watch-s must be between 0 and 600");
            o.watchSeconds = v;
        } else {
            return fail("unknown key \"" + key + "\" (fill, load-ms, watch-s, error)");
        }
    }
    return o;
}

// make_shared sets up the ownership that weak_from_this relies on.
std::shared_ptr<NativeLayer> MakeDesktopLayer(DesktopOptions options) {
    auto layer = std::make_shared<desktop::DesktopLayer>(std::move(options));
    layer->EnsureTicker();
    return layer;
}

void InstallDesktopLayer(DesktopOptions options) {
    // Copied before the options are moved away, since the folder is needed again below.
    const auto dataDir = options.dataDir;
    SetNativeLayer(MakeDesktopLayer(std::move(options)));
    // The offline setting is read at each question, so switching it takes effect without a new
    // layer.
    SetReachabilitySource([] { return !GetSettings().offline; });
    for (const auto& report : PendingCrashReports(dataDir))
        engine::Debug::LogWarning("A crash report is waiting: {}", report.string());
}

// A missing or unreadable folder gives an empty list, as errors go to ec and do not throw. An
// error partway through keeps what was found before it. Directory order is unspecified, hence the
// sort.
std::vector<std::filesystem::path> PendingCrashReports(const std::filesystem::path& dataDir) {
    std::vector<std::filesystem::path> out;
    if (dataDir.empty()) return out;
    std::error_code ec;
    for (auto it = std::filesystem::directory_iterator(dataDir / "crashes", ec);
         !ec && it != std::filesystem::directory_iterator(); it.increment(ec))
        if (it->path().extension() == ".txt") out.push_back(it->path());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform
