/*
 * Drives the ad SDK for rewarded, interstitial, banner and native-feed ads and turns its
 * notifications into game events, analytics and server reports. Each format has a load state that
 * the SDK's answers move: a successful load makes it playable, playing or hiding spends it, and
 * closing asks for the next one. A failed load waits ten seconds on a timer and tries again.
 * Whether an ad may show is asked of the rules behind _src, to which the checks here add the
 * network and, for some formats, the load state. MopexRegister has to run first, since without its
 * listeners no state changes on an SDK answer.
 */
#include "ads/MopexController.h"

#include <fmt/format.h>

#include "ads/AdsConfigModel.h"
#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "platform/Reachability.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "util/GlobalFunc.h"
#include "util/Timer.h"

using Script::BI::BIClientLog;
using Script::Sdk::SDKInterface;
using Script::Sdk::SDKNotificationCenter;
using Script::Sdk::SDKNotificationDelegate;
using E = MopexController::MoPexErrorType;
using LS = MopexController::MoPexLoadState;

namespace {

// Used both as the wait after a failed load and as the shortest gap between loads that PlayReward
// and PlayInterstitial ask for themselves.
constexpr float kReloadSeconds = 10;
constexpr float kReInitSeconds = 5;

// Gives 0 when no engine is running, so the callers need no check of their own.
double GameTime() {
    return engine::Engine::Current() ? engine::Time::time() : 0.0;
}
double RealTime() {
    return engine::Engine::Current() ? engine::Time::unscaledTime() : 0.0;
}
void Log(std::string_view what) {
    engine::Debug::Log("{}:MoPex --------> {}", RealTime(), what);
}
const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}
std::string Text(const Json& j) {
    if (j.is_string()) return j.get<std::string>();
    if (j.is_null()) return "";
    return j.dump();
}
}  // namespace

// Binds the controller to the live models. Each function looks up its singleton when it is called,
// so building a controller does not by itself create the models. Whoever supplies other sources
// must fill all of them except adSn, the one that is tested before use.
MopexController::Sources MopexController::DefaultSources() {
    Sources s;
    s.adRules = [](const std::string& pos, AdType type, int level) {
        auto& rules = AdsConfigModel::Instance();
        return type == AdType::Banner ? rules.CheckCanShowBannerAd(pos, level)
                                      : rules.CheckCanShowAD(pos, type, level);
    };
    s.insertRules = [](const std::string& pos, double lastReward) {
        return InsertAdConfigModel::Instance().CheckCanShowADForInsert(pos, lastReward);
    };
    s.adSwitch = [](AdType type) { return AdsConfigModel::Instance().CheckCanShowAdBySwitch(type); };
    s.afterInsertPlay = [](const std::string& pos) {
        InsertAdConfigModel::Instance().AfterPlayProcessData(pos);
        InsertAdConfigModel::Instance().Save();
    };
    s.addBannerUseTime = [](const std::string& pos) { AdsConfigModel::Instance().AddBannerUseTime(pos); };
    s.adSn = [] { return AdsConfigModel::Instance().AD_SN(); };
    s.level = [] { return PlayerDataModel::Instance().data().currentLevel; };
    s.isConnected = [] { return TCP::IsConnected(); };
    s.request = [](const std::string& key, const Json& params) {
        NetworkManager::Instance().Request(key, params);
    };
    return s;
}

MopexController::MopexController() : _src(DefaultSources()) {}

// ---- registration and initialisation

void MopexController::MopexRegister() {
    engine::Debug::Log("MoPex --------> MopexRegister");
    auto& c = SDKNotificationCenter::defaultCenter();
    using H = void (MopexController::*)(const Note&);
    // A new SDK notification needs a row here and a handler of the same signature; the loop below
    // subscribes the rows under this object.
    const std::pair<const char*, H> table[] = {
        {"MOPEX_INIT_SUCCESS", &MopexController::OnInitSuccess},
        {"MOPEX_INIT_FAIL", &MopexController::OnInitFail},
        {"MOPEX_REWARD_LOAD_SUCCESS", &MopexController::OnRewardLoadSuccess},
        {"MOPEX_REWARD_LOAD_FAIL", &MopexController::OnRewardLoadFail},
        {"MOPEX_REWARD_PLAYBACK_ERROR", &MopexController::OnRewardPlayError},
        {"MOPEX_REWARD_CLOSED", &MopexController::OnRewardClose},
        {"MOPEX_REWARD_COMPLETED", &MopexController::OnRewardCompleted},
        {"MOPEX_REWARD_CLICK", &MopexController::OnRewardClick},
        {"MOPEX_REWARD_START", &MopexController::OnRewardStart},
        {"MOPEX_INTERSTITIAL_LOAD_SUCCESS", &MopexController::OnInterstitialLoadSuccess},
        {"MOPEX_INTERSTITIAL_LOAD_FAIL", &MopexController::OnInterstitialLoadFail},
        {"MOPEX_INTERSTITIAL_PLAY_START", &MopexController::OnInterstitialPlayStart},
        {"MOPEX_INTERSTITIAL_PLAYBACK_ERROR", &MopexController::OnInterstitialPlayError},
        {"MOPEX_INTERSTITIAL_CLOSED", &MopexController::OnInterstitialClose},
        {"MOPEX_BANNERAD_LOAD_FAILED", &MopexController::OnBannerAdLoadFail},
        {"MOPEX_BANNERAD_CLICKED", &MopexController::OnBannerAdClicked},
        {"MOPEX_BANNERAD_WILL_SHOW", &MopexController::OnBannerAdShow},
        {"MOPEX_BANNERAD_CLOSED", &MopexController::OnBannerAdClose},
        {"MOPEX_BANNERAD_LOAD_SUCCESS", &MopexController::OnBannerAdLoadSuccess},
        {"MOPEX_NATIVEFEED_LOAD_FAILED", &MopexController::OnNativeFeedLoadFail},
        {"MOPEX_NATIVEFEED_CLICKED", &MopexController::OnNativeFeedClicked},
        {"MOPEX_NATIVEFEED_WILL_SHOW", &MopexController::OnNativeFeedShow},
        {"MOPEX_NATIVEFEED_DISLIKE", &MopexController::OnNativeFeedClose},
        {"MOPEX_NATIVEFEED_LOAD_SUCCESS", &MopexController::OnNativeFeedLoadSuccess},
    };
    for (const auto& [name, handler] : table)
        c.addEventLisener(name, this, SDKNotificationDelegate::Bind(this, handler));
    auto& bus = EventManager::Instance();
    bus.RegisterListener(GameEvent::CLASSIC_INFO_WINDOW_SHOW,
                         Action::From([this](const Payload&) { _canShowBanner = false; }), this);
    bus.RegisterListener(GameEvent::CLASSIC_INFO_WINDOW_CLOSE,
                         Action::From([this](const Payload&) { _canShowBanner = true; }), this);
    // The SDK starts with the process and may have answered before anyone listened (the consent
    // comes first): ask again, so that its state is heard.
    if (_moPexInitState == MoPexInitState::None) SDKInterface::reInitMopex();
}

void MopexController::OnInitSuccess(const Note&) {
    Log("OnInitSuccess");
    // A re-init still waiting from an earlier failure would otherwise restart an SDK that is now
    // ready.
    CancelTimer(_initTimer);
    // The SDK may report success more than once; only the first report, or the first after a
    // failure, starts the loads.
    if (_moPexInitState != MoPexInitState::Init_success) {
        _moPexInitState = MoPexInitState::Init_success;
        LoadAd();
    }
    // One subscription, however often the SDK says it is ready.
    if (!_layerSubscribed) {
        _layerSubscribed = true;
        EventManager::Instance().RegisterListener(QoConst::Event::NOTICE_USERLAYER_CHANGE,
                                                  Action::Bind(this, &MopexController::OnUserLayerChange),
                                                  this);
    }
}

// Another user layer can come with other switches, so the interstitial switch is read again.
// Formats whose state has moved on from None are not requested a second time.
void MopexController::OnUserLayerChange() {
    LoadAd();
}

// A failure reported after a success is ignored, and the SDK stays marked as ready. Otherwise a
// retry follows in five seconds, and a further failure sets up the next one, until OnInitSuccess
// cancels the timer.
void MopexController::OnInitFail(const Note&) {
    Log("OnInitFail");
    if (_moPexInitState == MoPexInitState::Init_success) {
        CancelTimer(_initTimer);
        return;
    }
    _moPexInitState = MoPexInitState::Init_fail;
    CancelTimer(_initTimer);  // one pending re-init at a time
    _initTimer = Timer::Register(
        kReInitSeconds,
        [this] {
            Log("Timer.Register 5 calback reInitMopex");
            SDKInterface::reInitMopex();
            CancelTimer(_initTimer);
        },
        nullptr, false, true, nullptr, false);
}

// Asks for the first ad of a format once the SDK is ready. Rewarded ads are requested whatever
// their switch says, interstitials only while theirs is on.
void MopexController::LoadAd() {
    _canShowReward = true;
    _canShowInterstitial = CheckCanLoadAd(AdType::Insert);
    Log(fmt::format("LoadAd  _canShowReward:{}\t _canShowInterstitial:{}", TrueFalse(_canShowReward),
                    TrueFalse(_canShowInterstitial)));
    const bool ready = _moPexInitState == MoPexInitState::Init_success;
    if (_canShowReward && ready && _moPexRewardLoadState == LS::None)
        SDKInterface::loadRewardvideo(std::nullopt);
    if (_canShowInterstitial && ready && _moPexInterstitialLoadState == LS::None)
        SDKInterface::loadInterstitialVideo(std::nullopt);
    // Gated on the interstitial's state, as the game has always done.
    if (ready && _moPexInterstitialLoadState == LS::None) {
        // Kept in a member because the reloads after a failure or a close ask for the same size.
        _lastBannerSizeType = BannerAdSizeType::BannerLargerSizeCN;
        SDKInterface::loadBannerAd(static_cast<int>(_lastBannerSizeType), std::nullopt);
    }
    // With the frame cleared, the next LoadNativeFeedAd with a real size finds no match and
    // requests a new ad instead of showing the loaded one.
    _lastNativeFeedFrame = {};
}

bool MopexController::CheckCanLoadAd(AdType type) const {
    // Rewarded ads are loaded without asking the switch; whether one may show is decided later, in
    // CheckCanShowAD.
    if (type == AdType::Incentive) return true;
    engine::Debug::Log("Config switch interstitial-----> adModel:{}", AdSn());
    const bool on = _src.adSwitch(type).ok();
    engine::Debug::Log("Config switch interstitial-----> data:{} switch:{}", SwitchName(type), TrueFalse(on));
    return on;
}

// ---- timers and reports

void MopexController::CancelTimer(std::shared_ptr<Timer>& field) {
    // Takes the field by reference and empties it, so a finished timer is not held on to. Callers
    // do not test first whether one is pending.
    Timer::Cancel(field);
    field.reset();
}

// Marks the load as failed and schedules one retry. The timer's callback keeps references to the
// field and the state, so both must be members that outlive the timer, never locals of the caller.
void MopexController::StartReload(std::shared_ptr<Timer>& field, MoPexLoadState& state,
                                  std::function<void()> reload) {
    state = LS::Load_fail;
    CancelTimer(field);  // a second failure restarts the wait instead of stacking loads
    field = Timer::Register(
        kReloadSeconds,
        [&field, &state, reload] {
            // Set before the reload: if the SDK answers during the call, its result must not be
            // overwritten by Load_loading.
            state = LS::Load_loading;
            reload();
            CancelTimer(field);
        },
        nullptr, false, true, nullptr, false);
}

// Sends the details of a loaded ad to the server and to analytics. The result tells the caller
// whether to go on with its own reporting: it is false only when there are details but no
// connection. Empty or non-JSON details count as nothing to report and give true.
bool MopexController::ReportLoad(const std::string& userInfo, const char* adType) {
    if (userInfo.empty()) return true;
    if (!Connected()) return false;
    const Json j = Json::parse(userInfo, nullptr, false);
    if (!j.is_object()) return true;  // not JSON: nothing to report
    // The key is tested first because indexing a const JSON object with a missing key is
    // undefined. A missing field is sent as an empty string.
    const auto member = [&](const char* k) { return j.contains(k) ? Text(j[k]) : std::string(); };
    const std::string p = member("provider"), s = member("slotId"), r = member("price");
    _src.request(ProtocolCmd::tool_save_ad_info,
                 Json{{"provider", p},
                      {"slotId", s},
                      {"adType", adType},
                      {"ad_info", {{"provider", p}, {"slotId", s}, {"price", r}, {"adType", adType}}}});
    BIClientLog::Load_AD_Info(s, p, adType);
    return true;
}

void MopexController::CountAd(const char* type) {
    // Without a connection the count is dropped, not queued for later.
    if (Connected()) _src.request(ProtocolCmd::tool_ad_count, Json{{"type", type}});
}

std::string MopexController::AdSn() const {
    return _src.adSn ? _src.adSn() : std::string();
}

// ---- rewarded

void MopexController::OnRewardLoadSuccess(const Note& n) {
    Log("OnRewardLoadSuccess");
    // A retry left over from an earlier failure would otherwise load again over the ad that has
    // just arrived.
    CancelTimer(_loadRewardTimer);
    _moPexRewardLoadState = LS::Load_success;
    _rewardUnfilled = false;
    // The state is already set, so the ad can be played even when this returns early; only the
    // analytics event is skipped.
    if (!ReportLoad(n.UserInfo, "reward")) return;
    BIClientLog::LOAD_REWARD_AD_SUCCESS();
}

void MopexController::OnRewardLoadFail(const Note&) {
    Log(fmt::format("OnRewardLoadFail isReload?{}", TrueFalse(platform::IsNetworkReachable())));
    RewardLoadFailed();
}

// Shared by failed loads and failed playback. A failure that arrives while an ad is ready is
// ignored, so that ad stays playable. Otherwise rewarded positions count as unfilled until a load
// succeeds.
void MopexController::RewardLoadFailed() {
    if (_moPexRewardLoadState == LS::Load_success) return;
    _rewardUnfilled = true;
    StartReload(_loadRewardTimer, _moPexRewardLoadState, [] {
        Log("Timer.Register 10 calback loadRewardvideo");
        SDKInterface::loadRewardvideo(std::nullopt);
    });
    BIClientLog::LOAD_REWARD_AD_FAIL();
}

void MopexController::OnRewardPlayError(const Note&) {
    Log("OnRewardPlayError");
    BIClientLog::PLAY_REWARD_AD_FAIL(_curWindow, QoConst::IsGaming ? "1" : "0");
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_FAIL, E::PlayError);
    // PlayReward has already put the state back to None, so this normally goes through: the broken
    // ad is given up and another is requested after ten seconds.
    RewardLoadFailed();
}

void MopexController::OnRewardStart(const Note&) {
    Log("OnRewardStart");
}

void MopexController::OnRewardClick(const Note&) {
    Log("OnRewardClick");
    BIClientLog::REWARD_AD_CLICK(_curWindow);
}

void MopexController::OnRewardCompleted(const Note&) {
    Log("OnRewardCompleted");
    BIClientLog::PLAY_REWARD_AD_SUCCESS(_curWindow, "1", "noLevel");
    // Only noted here; the reward is announced when the ad closes, so the game does not react
    // while the video still covers it.
    _rewardIsComplete = true;
    // Completion and closing both ask for the next ad. Whichever comes first moves the state to
    // Load_loading, and the other then finds nothing to do.
    if (_moPexRewardLoadState == LS::None) {
        Log("OnRewardCompleted loadRewardvideo");
        _moPexRewardLoadState = LS::Load_loading;
        SDKInterface::loadRewardvideo(std::nullopt);
    }
    CountAd("reward");
}

void MopexController::OnRewardClose(const Note&) {
    Log("OnRewardClose");
    BIClientLog::REWARD_AD_CLOSE(_curWindow);
    if (_moPexRewardLoadState == LS::None) {
        Log("OnRewardClose loadRewardvideo");
        _moPexRewardLoadState = LS::Load_loading;
        SDKInterface::loadRewardvideo(std::nullopt);
    }
    auto& bus = EventManager::Instance();
    if (_rewardIsComplete) {
        // Cleared before the notices go out, so that another close cannot announce the same reward
        // again.
        _rewardIsComplete = false;
        // Starts the cool-down for interstitials. It is set before the notice so that a listener
        // asking for an interstitial straight away is already held to it.
        lastRewardPlayTime = GlobalFunc::CurrentTimeSec();
        Log("OnRewardClose Send NOTICE_MOPEX_REWARD_SUCCESS");
        bus.DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS);
    }
    Log("OnRewardClose Send NOTICE_MOPEX_REWARD_CLOSE");
    // Sent for every close: a completed video gives SUCCESS and then CLOSE, an abandoned one CLOSE
    // alone.
    bus.DispatchNotice(QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE);
}

// Returns None once the SDK has been asked to play; how the video ends is told later through the
// notices. Any other result means nothing was started, and its reason goes to analytics. The
// failing branches also try to mend the cause, by a new init or a new load.
MopexController::MoPexErrorType MopexController::PlayReward(const std::string& window) {
    Log("PlayReward");
    E result;
    if (_moPexInitState != MoPexInitState::Init_success) {
        SDKInterface::reInitMopex();
        result = E::Init_fail;
    } else if (_moPexRewardLoadState == LS::Load_success) {
        // The handlers that follow report under this window, so it is set before the SDK is
        // called.
        _curWindow = window;
        SDKInterface::playRewardvideo();
        // The loaded ad is spent. OnRewardCompleted and OnRewardClose look for None to know that
        // the next one must be requested.
        _moPexRewardLoadState = LS::None;
        return E::None;
    } else if (platform::IsNetworkReachable()) {
        const double now = GameTime();
        // Keeps repeated taps from flooding the SDK: after a request at 100, a call at 105 just
        // returns Load_fail, and one at 110 asks again.
        if (now - rewardTime >= kReloadSeconds) {
            Log("PlayReward fafil loadRewardvideo");
            _moPexRewardLoadState = LS::Load_loading;
            SDKInterface::loadRewardvideo(std::nullopt);
            rewardTime = static_cast<float>(now);
        }
        result = E::Load_fail;
    } else {
        result = E::NET_error;
    }
    BIClientLog::PLAY_REWARD_PLAY_FAIL_REASON(ToString(result), "-", AdSn());
    return result;
}

// ---- interstitial

void MopexController::OnInterstitialLoadSuccess(const Note& n) {
    Log("OnInterstitialLoadSuccess");
    CancelTimer(_loadInterstitialTimer);
    _moPexInterstitialLoadState = LS::Load_success;
    // The result can be ignored because nothing follows that depends on it.
    ReportLoad(n.UserInfo, "interstitial");
}

void MopexController::OnInterstitialLoadFail(const Note&) {
    // An ad that is already loaded outlives a late failure. No unfilled mark is kept for this
    // format, and Unfilled gives false for it.
    if (_moPexInterstitialLoadState == LS::Load_success) return;
    Log(fmt::format("OnInterstitialLoadFail isReload?{}", TrueFalse(platform::IsNetworkReachable())));
    StartReload(_loadInterstitialTimer, _moPexInterstitialLoadState, [] {
        Log("Timer.Register 10 calback loadInterstitialVideo");
        SDKInterface::loadInterstitialVideo(std::nullopt);
    });
    BIClientLog::PLAY_INSERT_LOAD_FAIL();
}

void MopexController::OnInterstitialPlayStart(const Note&) {
    Log("OnInterstitialPlayStart");
    BIClientLog::PLAY_INSERT_SUCCESS();
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_CLOSE);
}

void MopexController::OnInterstitialPlayError(const Note&) {
    Log("OnInterstitialPlayError");
    BIClientLog::PLAY_INSERT_PLAY_FAIL("", "-", AdSn());
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_FAIL, E::PlayError);
    Log("OnInterstitialPlayError Timer.Register 10 calback loadInterstitialVideo");
    StartReload(_loadInterstitialTimer, _moPexInterstitialLoadState,
                [] { SDKInterface::loadInterstitialVideo(std::nullopt); });
}

void MopexController::OnInterstitialClose(const Note&) {
    Log("OnInterstitialClose");
    if (_moPexInterstitialLoadState == LS::None) {
        _moPexInterstitialLoadState = LS::Load_loading;
        SDKInterface::loadInterstitialVideo(std::nullopt);
    }
    CountAd("interstitial");
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_CLOSE);
}

// Works like PlayReward, without a window to remember. None means that the SDK was asked to play,
// not that the ad was seen to its end.
MopexController::MoPexErrorType MopexController::PlayInterstitial() {
    const bool reachable = platform::IsNetworkReachable();
    Log(fmt::format("PlayInterstitial network:{} state:{}", TrueFalse(reachable),
                    static_cast<int>(_moPexInterstitialLoadState)));
    E result;
    if (_moPexInitState != MoPexInitState::Init_success) {
        SDKInterface::reInitMopex();
        result = E::Init_fail;
    } else if (_moPexInterstitialLoadState == LS::Load_success) {
        SDKInterface::playInterstitialVideo();
        _moPexInterstitialLoadState = LS::None;
        // A successful play also starts the ten-second gap. After an ad at 200, a call at 206 with
        // none loaded returns Load_fail without a request; from 210 on it asks for a load.
        interstitialTime = static_cast<float>(GameTime());
        return E::None;
    } else if (reachable) {
        const double now = GameTime();
        if (now - interstitialTime >= kReloadSeconds) {
            Log("PlayInterstitial fafil loadInsertvideo");
            _moPexInterstitialLoadState = LS::Load_loading;
            SDKInterface::loadInterstitialVideo(std::nullopt);
            interstitialTime = static_cast<float>(now);
        }
        result = E::Load_fail;
    } else {
        result = E::NET_error;
    }
    BIClientLog::PLAY_INSERT_PLAY_FAIL(ToString(result), "-", AdSn());
    return result;
}

// Checks the rules, plays and records an interstitial in one go. When the check refuses, onFail
// runs at once and no listener is registered.
void MopexController::PlayInsertVideo(const std::string& adPos, const std::string& windowName, Target owner,
                                      const std::string& ownerName, const Action& onSuccess,
                                      const Action& onFail, const Action& onClose) {
    if (!CheckCanShowADForInsert(adPos)) {
        if (onFail) onFail(Payload{});
        return;
    }
    engine::Debug::Log("InsertVideo——————————————{} can play insert ad", ownerName);
    BIClientLog::GOTO_PLAY_INSERT(windowName);
    auto& bus = EventManager::Instance();
    // Registered before the play call, so that a notice sent while it runs is heard too.
    if (onFail) bus.RegisterListener(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_FAIL, onFail, owner);
    if (onClose) bus.RegisterListener(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_CLOSE, onClose, owner);
    const E r = PlayInterstitial();
    if (r == E::None) {
        engine::Debug::Log("InsertVideo——————————————{} can play insert ad2", ownerName);
        // Counts the ad as soon as the SDK accepts it; a later playback error does not take the
        // count back. The rule to be charged is the one remembered by the check at the top of this
        // method, so no other interstitial check may come between them.
        _src.afterInsertPlay(adPos);
        if (onSuccess)
            bus.RegisterListener(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_SUCCESS, onSuccess, owner);
    } else {
        engine::Debug::Log("InsertVideo——————————————{} error {}", ownerName, static_cast<int>(r));
        BIClientLog::PLAY_AD_FAIL(ownerName, "");
        if (onFail) onFail(Payload{});
    }
}

// ---- checks

const char* MopexController::SwitchName(AdType type) {
    switch (type) {
        case AdType::Incentive:
            return "RewardSwitch";
        case AdType::Insert:
            return "InsertSwitch";
        case AdType::NativeFeed:
            return "InfoSwitch";
        case AdType::Banner:
            return "BannerSwitch";
        case AdType::OpenScreen:
            return "OpenScreenSwitch";
    }
    // Reached only by a value outside the enumeration.
    return "";
}

// True from a failed load until the next successful one, the reload in between included. A format
// that has not failed yet gives false even with nothing loaded, so a position is not refused
// merely because the first load is still running.
bool MopexController::Unfilled(AdType type) const {
    if (type == AdType::Incentive) return _rewardUnfilled && _moPexRewardLoadState != LS::Load_success;
    if (type == AdType::NativeFeed)
        return _nativeFeedUnfilled && _moPexNativeFeedLoadState != LS::Load_success;
    return false;
}

// Checks the network, then the rules, then whether an ad could be had, and stops at the first
// refusal. Refusals are reported to analytics for rewarded ads only; native-feed positions are
// refused silently.
bool MopexController::CheckCanShowAD(const std::string& adPos, AdType type) const {
    if (type != AdType::Incentive && type != AdType::NativeFeed) return false;  // they have their own checks
    const bool rewarded = type == AdType::Incentive;
    auto refuse = [&](const char* reason) {
        if (rewarded) BIClientLog::PLAY_REWARD_PLAY_FAIL_REASON(reason, "-", AdSn());
        return false;
    };
    if (!platform::IsNetworkReachable()) {
        engine::Debug::Log("InsertVideo: NotReachable");
        return refuse("NET_error");
    }
    const CheckResult rules = _src.adRules(adPos, type, _src.level());
    if (!rules.ok()) {
        if (rules.reason == E::no_model || rules.reason == E::no_model_switch ||
            rules.reason == E::no_model_switch_insert || rules.reason == E::switch_close)
            engine::Debug::Log("InsertVideo: CheckCanShowAdBySwitch");
        // Some refusals are marked by the rules as not to be reported, such as a position with a
        // broken daily maximum, which is logged where it is found.
        return rules.reported ? refuse(ToString(rules.reason)) : false;
    }
    if (Unfilled(type)) return refuse(ToString(E::Load_fail));
    return true;
}

bool MopexController::CanPlayInfoAd(const std::string& key) const {
    return CheckCanShowAD(key, AdType::NativeFeed);
}

// Adds the network check to the interstitial rules and reports a refusal, except where the reason
// is a closed switch or the position's pacing. It does not look at the load state;
// PlayInterstitial does that.
bool MopexController::CheckCanShowADForInsert(const std::string& adPos) const {
    if (!platform::IsNetworkReachable()) {
        engine::Debug::Log("InsertVideo——————————————InsertVideo: NotReachable");
        BIClientLog::PLAY_INSERT_PLAY_FAIL(ToString(E::NET_error), "-", AdSn());
        return false;
    }
    const CheckResult rules = _src.insertRules(adPos, lastRewardPlayTime);
    switch (rules.reason) {
        case E::None:
            return true;
        case E::reward_time: {
            // The time already waited goes along as the detail: a reward at 1000 checked at
            // 1012.34 sends "12.3".
            const double elapsed = GlobalFunc::CurrentTimeSec() - lastRewardPlayTime;
            BIClientLog::PLAY_INSERT_PLAY_FAIL("reward_time", fmt::format("{:.1f}", elapsed), AdSn());
            return false;
        }
        case E::low_start_level:
            BIClientLog::PLAY_INSERT_PLAY_FAIL(ToString(rules.reason), "-", AdSn());
            return false;
        default:  // the switch, or the position's pacing (which reports its own bar)
            return false;
    }
}

// ---- banner

bool MopexController::CheckCanShowBannerAd(const std::string& pos) const {
    // Asks the rules alone; neither the network nor the load state counts here.
    return _src.adRules(pos, AdType::Banner, _src.level()).ok();
}

// The rules are asked about windowName, which is also the name OnBannerAdShow counts the showing
// under. adPos goes only to the SDK. The window is remembered even when no banner was ready to
// show.
void MopexController::CheckAndShowBannerAd(const std::string& adPos, const std::string& windowName) {
    if (!CheckCanShowBannerAd(windowName)) {
        Log("Can not ShowBannerAd");
        return;
    }
    Log("ShowBannerAd");
    if (_moPexInitState == MoPexInitState::Init_success && _moPexBannerAdLoadState == LS::Load_success)
        SDKInterface::showBannerAd(adPos);
    _bannerWindow = windowName;
}

void MopexController::OnBannerAdLoadSuccess(const Note& n) {
    Log("OnBannerAdLoadSuccess");
    BIClientLog::LOAD_BANNER_AD_SUCCESS();
    CancelTimer(_loadBannerAdTimer);
    // Set before the notice, so a listener that calls CheckAndShowBannerAd in reply finds the
    // banner ready.
    _moPexBannerAdLoadState = LS::Load_success;
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_LOAD_BANNER_SUCCESS);
    ReportLoad(n.UserInfo, "bannerAd");
}

void MopexController::OnBannerAdLoadFail(const Note&) {
    Log(fmt::format("OnBannerAdLoadFail isReload?{}", TrueFalse(platform::IsNetworkReachable())));
    BIClientLog::LOAD_BANNER_AD_FAIL();
    // The size is read when the timer fires, so the retry uses the latest one.
    StartReload(_loadBannerAdTimer, _moPexBannerAdLoadState,
                [this] { SDKInterface::loadBannerAd(static_cast<int>(_lastBannerSizeType), std::nullopt); });
}

void MopexController::OnBannerAdShow(const Note&) {
    Log("OnBannerAdShow");
    BIClientLog::SHOW_BANNER_AD(_bannerWindow);
    _bannerIsShow = true;
    // Counted when the SDK announces the banner, not when it was asked for. The name is empty
    // until CheckAndShowBannerAd has let a window through, and then there is nothing to count
    // against.
    if (!_bannerWindow.empty()) _src.addBannerUseTime(_bannerWindow);
}

void MopexController::OnBannerAdClicked(const Note&) {
    Log("OnBannerAdClicked");
    BIClientLog::CLICK_BANNER_AD(_bannerWindow);
}

void MopexController::hideBannerAd() {
    SDKInterface::hideBannerAd();
    // Has to precede the handler, which requests the next banner only from None.
    _moPexBannerAdLoadState = LS::None;
    OnBannerAdClose(Note("MOPEX_BANNERAD_CLOSED", nullptr, ""));
}

void MopexController::OnBannerAdClose(const Note&) {
    Log("OnBannerAdClose");
    BIClientLog::HIDE_BANNER_AD(_bannerWindow);
    _bannerIsShow = false;
    if (_moPexBannerAdLoadState == LS::None) {
        _moPexBannerAdLoadState = LS::Load_loading;
        SDKInterface::loadBannerAd(static_cast<int>(_lastBannerSizeType), std::nullopt);
    }
    CountAd("bannerAd");
}

// ---- native feed

void MopexController::LoadNativeFeedAd(float x, float y, float width, float height) {
    engine::Debug::Log("x : {}   y : {}  width : {}   height : {}", x, y, width, height);
    // A loaded ad is shown again when the whole parts of its size match; the position may differ.
    // Widths 300.2 and 300.9 both count as 300 and reuse it, while 301.0 requests a new ad. On
    // reuse the remembered frame keeps its earlier x and y.
    if (_moPexNativeFeedLoadState == LS::Load_success &&
        static_cast<int>(width) == static_cast<int>(_lastNativeFeedFrame.width) &&
        static_cast<int>(height) == static_cast<int>(_lastNativeFeedFrame.height)) {
        SDKInterface::showNativeFeedAd(x, y);
        return;
    }
    // The reloads after a failure or a close have no frame of their own and take this one.
    _lastNativeFeedFrame = {x, y, width, height};
    _moPexNativeFeedLoadState = LS::Load_loading;
    SDKInterface::loadNativeFeedAd(x, y, width, height, true, std::nullopt);
}

void MopexController::OnNativeFeedLoadSuccess(const Note& n) {
    Log("OnNativeFeedLoadSuccess");
    BIClientLog::LOAD_NATIVEFEED_AD_SUCCESS();
    CancelTimer(_loadNativeFeedTimer);
    _moPexNativeFeedLoadState = LS::Load_success;
    _nativeFeedUnfilled = false;
    // The ad is marked as loaded by now, but listeners get the load notice only when the SDK sent
    // details and the server is connected.
    if (n.UserInfo.empty() || !Connected()) return;
    ReportLoad(n.UserInfo, "nativeFeed");
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_INFOAD_LOAD_SUCCESS);
}

void MopexController::OnNativeFeedLoadFail(const Note&) {
    Log(fmt::format("OnNativeFeedLoadFail isReload?{}", TrueFalse(platform::IsNetworkReachable())));
    BIClientLog::LOAD_NATIVEFEED_AD_FAIL();
    _nativeFeedUnfilled = true;
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_INFOAD_FAIL);
    StartReload(_loadNativeFeedTimer, _moPexNativeFeedLoadState, [this] {
        // Read when the timer fires, so a frame asked for during the wait is the one loaded.
        const auto f = _lastNativeFeedFrame;
        SDKInterface::loadNativeFeedAd(f.x, f.y, f.width, f.height, false, std::nullopt);
    });
}

void MopexController::OnNativeFeedShow(const Note&) {
    Log("OnNativeFeedShow");
    BIClientLog::SHOW_NATIVEFEED_AD();
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_MOPEX_INFOAD_SUCCESS);
}

void MopexController::OnNativeFeedClicked(const Note&) {
    Log("OnNativeFeedClicked");
}

void MopexController::hideNativeFeedAd() {
    BIClientLog::HIDE_NATIVEFEED_AD();
    SDKInterface::hideNativeFeedAd();
    _moPexNativeFeedLoadState = LS::None;
    // Runs the same handler as the SDK's own notification, so hiding from the game also requests a
    // replacement and counts the ad.
    OnNativeFeedClose(Note("MOPEX_NATIVEFEED_DISLIKE", nullptr, ""));
}

void MopexController::OnNativeFeedClose(const Note&) {
    Log("OnNativeFeedClose");
    // No test for None as in the other formats: a close replaces the ad whatever the state was, in
    // the last requested frame.
    _moPexNativeFeedLoadState = LS::Load_loading;
    const auto f = _lastNativeFeedFrame;
    SDKInterface::loadNativeFeedAd(f.x, f.y, f.width, f.height, false, std::nullopt);
    CountAd("nativeFeed");
}

// The names are indexed by the enumeration's value, so their order must follow MoPexErrorType and
// a new value needs its name at the same place. They are also sent to analytics as reasons, so
// renaming one changes the reports.
const char* ToString(MopexController::MoPexErrorType e) {
    static const char* const names[] = {
        "None",         "NET_error",     "Init_fail",       "Load_fail",         "PlayError",
        "is_side",      "no_need_ad",    "no_model",        "no_model_switch",   "no_model_switch_insert",
        "switch_close", "reward_time",   "low_start_level", "interstitial_time", "low_game_count",
        "no_config",    "no_config_max", "no_play_count",   "no_insert_level"};
    // The unsigned cast turns a negative value into a huge one, so a single comparison covers both
    // ends: 0 to 18 have a name, anything else gives "unknown".
    auto i = static_cast<size_t>(e);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "unknown";
}
