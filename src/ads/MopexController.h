#pragma once
// The one place the game talks to the native ad SDK: a load state per format, preloading and
// reloading, whether a position may show an ad, playback, and the SDK's callbacks turned into bus
// events that the windows wait for. Reload and re-init timers run on real time and survive scene
// changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/Json.h"
#include "events/Action.h"
#include "util/Singleton.h"

class Timer;
namespace Script::Sdk {
class SDKNotification;
}

class MopexController : public Singleton<MopexController> {
  public:
    enum class AdType : int32_t { Incentive = 0, Insert = 1, Banner = 2, NativeFeed = 3, OpenScreen = 4 };
    // The name of the configuration switch of each kind of ad.
    static const char* SwitchName(AdType type);
    enum class MoPexErrorType : int32_t {
        None = 0,
        NET_error = 1,
        Init_fail = 2,
        Load_fail = 3,
        PlayError = 4,
        is_side = 5,
        no_need_ad = 6,
        no_model = 7,
        no_model_switch = 8,
        no_model_switch_insert = 9,
        switch_close = 10,
        reward_time = 11,
        low_start_level = 12,
        interstitial_time = 13,
        low_game_count = 14,
        no_config = 15,
        no_config_max = 16,
        no_play_count = 17,
        no_insert_level = 18,
    };
    enum class MoPexInitState : int32_t { None = 0, Initing = 1, Init_success = 2, Init_fail = 3 };
    enum class MoPexLoadState : int32_t { None = 0, Load_loading = 1, Load_success = 2, Load_fail = 3 };
    enum class BannerAdSizeType : int32_t {
        BannerSizeUndefined = 0,
        BannerStandardSizeGlobal = 1,
        BannerLargerSizeGlobal = 2,
        BannerRectangleSizeGlobal = 3,
        BannerLeaderSizeGlobal = 4,
        BannerStandardSizeCN = 5,
        BannerLargerSizeCN = 6,
    };
    struct NativeFeedFrameRect {
        float x = 0, y = 0, width = 0, height = 0;
    };

    // A show check's answer: None when the ad may show, else the reason. A refusal that is a fault
    // of the configuration (a position without a daily maximum) is logged where it is found and not
    // reported to analytics.
    struct CheckResult {
        MoPexErrorType reason = MoPexErrorType::None;
        bool reported = true;
        bool ok() const { return reason == MoPexErrorType::None; }
        friend bool operator==(const CheckResult& a, MoPexErrorType r) { return a.reason == r; }
    };

    // What the controller asks of the ad rules, the player and the server connection. The rules
    // answer every show check; the controller adds the network, what the SDK has loaded and the
    // analytics reports.
    struct Sources {
        // Rewarded, native-feed and banner positions at a player level (AdsConfigModel).
        std::function<CheckResult(const std::string& pos, AdType type, int level)> adRules;
        // Interstitial positions, given when the last rewarded ad closed (InsertAdConfigModel).
        std::function<CheckResult(const std::string& pos, double lastRewardClose)> insertRules;
        std::function<CheckResult(AdType type)> adSwitch;         // the format's switch in the ad rules
        std::function<void(const std::string&)> afterInsertPlay;  // counts one interstitial and saves
        std::function<void(const std::string&)> addBannerUseTime;
        std::function<std::string()> adSn;                             // the rules' layer id
        std::function<int()> level;                                    // the player's level
        std::function<bool()> isConnected;                             // the game server connection
        std::function<void(const std::string&, const Json&)> request;  // a server request, no reply read
    };
    static Sources DefaultSources();
    void SetSources(Sources s) { _src = std::move(s); }

    MopexController();

    void MopexRegister();
    void LoadAd();

    MoPexErrorType PlayReward(const std::string& window);
    MoPexErrorType PlayInterstitial();
    // `ownerName` stands for the owner's type name in logs and analytics.
    void PlayInsertVideo(const std::string& adPos, const std::string& windowName, Target owner,
                         const std::string& ownerName, const Action& onSuccess, const Action& onFail,
                         const Action& onClose);

    bool CheckCanShowAD(const std::string& adPos, AdType type) const;
    bool CanPlayInfoAd(const std::string& key) const;
    bool CheckCanShowADForInsert(const std::string& adPos) const;
    bool CheckCanShowBannerAd(const std::string& pos) const;
    bool CheckCanLoadAd(AdType type) const;
    void CheckAndShowBannerAd(const std::string& adPos, const std::string& windowName);
    void hideBannerAd();
    void LoadNativeFeedAd(float x, float y, float width, float height);
    void hideNativeFeedAd();

    bool CanShowReward() const { return _canShowReward; }
    bool CanShowInterstitial() const { return _canShowInterstitial; }
    bool BannerIsShow() const { return _bannerIsShow; }
    bool CanShowBanner() const { return _canShowBanner; }

    // State, for the scenes' decisions and for tests.
    MoPexInitState initState() const { return _moPexInitState; }
    MoPexLoadState rewardState() const { return _moPexRewardLoadState; }
    MoPexLoadState interstitialState() const { return _moPexInterstitialLoadState; }
    MoPexLoadState bannerState() const { return _moPexBannerAdLoadState; }
    MoPexLoadState nativeFeedState() const { return _moPexNativeFeedLoadState; }
    double lastRewardPlayTime = 0;
    float rewardTime = 0;
    float interstitialTime = 0;

  private:
    using Note = Script::Sdk::SDKNotification;
    void OnInitSuccess(const Note&);
    void OnInitFail(const Note&);
    void OnRewardLoadSuccess(const Note&);
    void OnRewardLoadFail(const Note&);
    void OnRewardPlayError(const Note&);
    void OnRewardClose(const Note&);
    void OnRewardCompleted(const Note&);
    void OnRewardClick(const Note&);
    void OnRewardStart(const Note&);
    void OnInterstitialLoadSuccess(const Note&);
    void OnInterstitialLoadFail(const Note&);
    void OnInterstitialPlayStart(const Note&);
    void OnInterstitialPlayError(const Note&);
    void OnInterstitialClose(const Note&);
    void OnBannerAdLoadFail(const Note&);
    void OnBannerAdClicked(const Note&);
    void OnBannerAdShow(const Note&);
    void OnBannerAdClose(const Note&);
    void OnBannerAdLoadSuccess(const Note&);
    void OnNativeFeedLoadFail(const Note&);
    void OnNativeFeedClicked(const Note&);
    void OnNativeFeedShow(const Note&);
    void OnNativeFeedClose(const Note&);
    void OnNativeFeedLoadSuccess(const Note&);
    void OnUserLayerChange();

    void RewardLoadFailed();
    // Starts the format's 10 s reload; the handler clears the field and runs `reload`.
    void StartReload(std::shared_ptr<Timer>& field, MoPexLoadState& state, std::function<void()> reload);
    static void CancelTimer(std::shared_ptr<Timer>& field);
    // Sends "tool_save_ad_info" and the load record when there is a payload and a connection;
    // false when there was a payload but no connection.
    bool ReportLoad(const std::string& userInfo, const char* adType);
    void CountAd(const char* type);
    // The last load of a rewarded or native-feed ad came back empty and none has filled since: no
    // fill reads like no ad, so the buttons go grey.
    bool Unfilled(AdType type) const;
    bool Connected() const { return _src.isConnected && _src.isConnected(); }
    std::string AdSn() const;

    Sources _src;
    MoPexLoadState _moPexBannerAdLoadState = MoPexLoadState::None;
    MoPexInitState _moPexInitState = MoPexInitState::None;
    MoPexLoadState _moPexInterstitialLoadState = MoPexLoadState::None;
    MoPexLoadState _moPexNativeFeedLoadState = MoPexLoadState::None;
    MoPexLoadState _moPexRewardLoadState = MoPexLoadState::None;
    bool _canShowBanner = true;  // no popup with a native ad is open yet
    bool _bannerIsShow = false;
    std::string _bannerWindow;
    bool _canShowInterstitial = false;
    bool _canShowReward = false;
    std::string _curWindow;
    std::shared_ptr<Timer> _initTimer;
    BannerAdSizeType _lastBannerSizeType = BannerAdSizeType::BannerSizeUndefined;
    NativeFeedFrameRect _lastNativeFeedFrame;
    std::shared_ptr<Timer> _loadBannerAdTimer, _loadInterstitialTimer, _loadNativeFeedTimer, _loadRewardTimer;
    bool _rewardIsComplete = false;
    bool _layerSubscribed = false;
    // A load came back empty and none has filled since.
    bool _rewardUnfilled = false;
    bool _nativeFeedUnfilled = false;
};

const char* ToString(MopexController::MoPexErrorType e);
