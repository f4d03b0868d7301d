#include "ads/MopexController.h"

#include "engine/Log.h"

bool MopexController::CheckCanShowAD(const std::string&, AdType) const {
    return false;
}
bool MopexController::CheckCanShowADForInsert(const std::string&) const {
    return false;
}
bool MopexController::CanPlayInfoAd(const std::string&) const {
    return false;
}

MopexController::MoPexErrorType MopexController::PlayReward(const std::string& window) {
    engine::Debug::Log("PlayReward {}: no ad loaded", window);
    return MoPexErrorType::Load_fail;
}

MopexController::MoPexErrorType MopexController::PlayInterstitial() {
    engine::Debug::Log("PlayInterstitial: no ad loaded");
    return MoPexErrorType::Load_fail;
}

void MopexController::CheckAndShowBannerAd(const std::string& adPos, const std::string& windowName) {
    engine::Debug::Log("CheckAndShowBannerAd {} {}: no banner available", adPos, windowName);
}

void MopexController::hideBannerAd() {
    _bannerIsShow = false;
}
void MopexController::LoadNativeFeedAd(float, float, float, float) {}
void MopexController::hideNativeFeedAd() {}

const char* ToString(MopexController::MoPexErrorType e) {
    static const char* const names[] = {
        "None",         "NET_error",     "Init_fail",       "Load_fail",         "PlayError",
        "is_side",      "no_need_ad",    "no_model",        "no_model_switch",   "no_model_switch_insert",
        "switch_close", "reward_time",   "low_start_level", "interstitial_time", "low_game_count",
        "no_config",    "no_config_max", "no_play_count",   "no_insert_level"};
    auto i = static_cast<size_t>(e);
    return i < sizeof(names) / sizeof(names[0]) ? names[i] : "unknown";
}
