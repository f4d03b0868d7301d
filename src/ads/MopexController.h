#pragma once
// The ad controller. Until the advertising SDK bridge exists there is no ad to show: every check
// says no, every play reports that nothing is loaded, and banners and native ads stay hidden.
#include <cstdint>
#include <string>

#include "util/Singleton.h"

class MopexController : public Singleton<MopexController> {
  public:
    enum class AdType : int32_t { Incentive = 0, Insert = 1, Banner = 2, NativeFeed = 3, OpenScreen = 4 };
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

    bool CheckCanShowAD(const std::string& adPos, AdType type) const;
    bool CheckCanShowADForInsert(const std::string& adPos) const;
    bool CanPlayInfoAd(const std::string& key) const;
    MoPexErrorType PlayReward(const std::string& window);
    MoPexErrorType PlayInterstitial();
    bool CanShowBanner() const { return _canShowBanner; }
    bool BannerIsShow() const { return _bannerIsShow; }
    void CheckAndShowBannerAd(const std::string& adPos, const std::string& windowName);
    void hideBannerAd();
    void LoadNativeFeedAd(float x, float y, float width, float height);
    void hideNativeFeedAd();
    // The ad SDK's callbacks and the first loads; nothing to register or load without the SDK bridge.
    void MopexRegister() {}
    void LoadAd() {}

  private:
    bool _canShowBanner = false;
    bool _bannerIsShow = false;
};

const char* ToString(MopexController::MoPexErrorType e);
