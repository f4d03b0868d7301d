/*
 * Passes each feature call of the game on to androidSDKInterface, and keeps no state of its own.
 * Calls that need arguments go to a bridge method of their own, while most of those without go
 * through callStatic with the native method's name. Those names are plain strings, so a misspelt
 * one still compiles. init has to run first, since it sets up the identity record and the bridge.
 */
#include "sdk/SDKInterface.h"

#include "engine/Log.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/androidSDKInterface.h"

namespace Script::Sdk {

using sdkMediaInterface::androidSDKInterface;

void SDKInterface::init() {
    // Both calls are made for what construction does, and their results are dropped. The identity
    // record comes first, so its fields are filled by the time the bridge is set up.
    SDKBaseInfo::Instance();
    androidSDKInterface::instance();
}

// The second argument is accepted but dropped; only the login type reaches the bridge.
void SDKInterface::login(const std::optional<std::string>& loginType, const std::string&) {
    androidSDKInterface::login(loginType);
}

// Here too the last argument goes no further.
void SDKInterface::loginByToken(const std::string& token, const std::optional<std::string>& type,
                                const std::string&) {
    androidSDKInterface::loginByToken(token, type);
}

void SDKInterface::bindAccount(const std::optional<std::string>& platformType,
                               const std::optional<std::string>& userId) {
    androidSDKInterface::bindAccount(platformType, userId);
}

void SDKInterface::GetGoogleID() {
    androidSDKInterface::callStatic("GetGoogleID");
}

void SDKInterface::IsPushPermission() {
    androidSDKInterface::callStatic("IsPushPermission");
}

void SDKInterface::Vibrate(int ms) {
    androidSDKInterface::Vibrate(ms);
}

void SDKInterface::reInitMopex() {
    engine::Debug::Log("SDKInterface reInitMopex");
    androidSDKInterface::callStatic("ReInitAdSdk");
}

void SDKInterface::loadRewardvideo(const std::optional<std::string>& rewardId) {
    engine::Debug::Log("SDKInterface loadRewardvideo");
    androidSDKInterface::loadRewardvideo(rewardId);
}

// Takes no ad id, unlike loadRewardvideo, so which video plays is left to the native side.
void SDKInterface::playRewardvideo() {
    engine::Debug::Log("SDKInterface playRewardvideo");
    androidSDKInterface::callStatic("PlayRewardedVideo");
}

void SDKInterface::loadInterstitialVideo(const std::optional<std::string>& interstitialId) {
    engine::Debug::Log("SDKInterface loadInterstitialVideo");
    androidSDKInterface::loadInterstitialVideo(interstitialId);
}

void SDKInterface::playInterstitialVideo() {
    engine::Debug::Log("SDKInterface playInterstitialVideo");
    androidSDKInterface::callStatic("PlayInterstitialVideo");
}

void SDKInterface::loadBannerAd(int sizetype, const std::optional<std::string>& bannerId) {
    engine::Debug::Log("SDKInterface loadBannerAd {}", sizetype);
    androidSDKInterface::loadBannerAd(sizetype, bannerId);
}

void SDKInterface::showBannerAd(const std::optional<std::string>& position) {
    // A missing position is logged as empty text, but the optional itself is passed on, so the
    // bridge can still tell missing from empty.
    engine::Debug::Log("SDKInterface showBannerAd {}", position.value_or(""));
    androidSDKInterface::showBannerAd(position);
}

void SDKInterface::hideBannerAd() {
    engine::Debug::Log("SDKInterface hideBannerAd");
    androidSDKInterface::callStatic("HideBannerVideo");
}

void SDKInterface::loadNativeFeedAd(float x, float y, float width, float height, bool showAfterLoad,
                                    const std::optional<std::string>& nativeFeedId) {
    engine::Debug::Log("SDKInterface loadNativeFeedAd");
    androidSDKInterface::loadNativeFeedAd(x, y, width, height, showAfterLoad, nativeFeedId);
}

// Takes a position but no size: width and height are given only in loadNativeFeedAd.
void SDKInterface::showNativeFeedAd(float x, float y) {
    engine::Debug::Log("SDKInterface showNativeFeedAd");
    androidSDKInterface::showNativeFeedAd(x, y);
}

void SDKInterface::hideNativeFeedAd() {
    engine::Debug::Log("SDKInterface hideNativeFeedAd");
    androidSDKInterface::callStatic("HideNativeFeed");
}

// Takes a numeric event id, where SendOperatingLog takes a text one; the two go to separate bridge
// methods.
void SDKInterface::sendBiLog(int evtId, const std::optional<std::string>& json) {
    androidSDKInterface::sendBiLog(evtId, json);
}

void SDKInterface::SendOperatingLog(const std::string& evtId, const std::optional<std::string>& json) {
    androidSDKInterface::SendOperatingLog(evtId, json);
}

void SDKInterface::sendFireBaseLog(const std::optional<std::string>& json) {
    androidSDKInterface::sendFireBaseLog(json);
}

void SDKInterface::TryCrashReporterFunction(const std::string& funcName) {
    // The name is passed on as given, so it has to match a native method exactly.
    androidSDKInterface::callStatic(funcName);
}

// Writes a log line and returns, so the caller carries on running.
void SDKInterface::exitGame() {
    engine::Debug::Log("SDKInterface exitGame");
}

void SDKInterface::setSplashScreenState(bool isShow) {
    engine::Debug::Log("SDKInterface setSplashScreenState {}", isShow);
}

void SDKInterface::setAdsLog(bool isopen) {
    engine::Debug::Log("SDKInterface setAdsLog {}", isopen);
}

}  // namespace Script::Sdk
