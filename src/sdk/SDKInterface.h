#pragma once
// The game's one road to the phone's native layer: one operation per feature, forwarded to the
// Android side (androidSDKInterface). All on the main thread; nothing is answered here: answers
// arrive later as events on SDKNotificationCenter.
#include <optional>
#include <string>

namespace Script::Sdk {

class SDKInterface {
  public:
    // Fills the identity record and creates the bridge's scene object; before any native call.
    static void init();

    static void login(const std::optional<std::string>& loginType, const std::string& uuid = "");
    static void loginByToken(const std::string& token, const std::optional<std::string>& type,
                             const std::string& uuid = "");
    static void bindAccount(const std::optional<std::string>& platformType,
                            const std::optional<std::string>& userId);
    static void GetGoogleID();
    static void IsPushPermission();
    static void Vibrate(int ms);

    static void reInitMopex();
    static void loadRewardvideo(const std::optional<std::string>& rewardId);
    static void playRewardvideo();
    static void loadInterstitialVideo(const std::optional<std::string>& interstitialId);
    static void playInterstitialVideo();
    static void loadBannerAd(int sizetype, const std::optional<std::string>& bannerId);
    static void showBannerAd(const std::optional<std::string>& position);
    static void hideBannerAd();
    static void loadNativeFeedAd(float x, float y, float width, float height, bool showAfterLoad,
                                 const std::optional<std::string>& nativeFeedId);
    static void showNativeFeedAd(float x, float y);
    static void hideNativeFeedAd();

    static void sendBiLog(int evtId, const std::optional<std::string>& json);
    static void SendOperatingLog(const std::string& evtId, const std::optional<std::string>& json);
    static void sendFireBaseLog(const std::optional<std::string>& json);
    // Calls the crash reporter's hook of that name (only the reporter's own test hooks exist).
    static void TryCrashReporterFunction(const std::string& funcName);

    // Nothing on this platform.
    static void IsInstallWX() {}
    static void PhoneVersion() {}
    static void Share(int /*type*/, const std::string& /*pngName*/) {}
    static void exitGame();
    static void setSplashScreenState(bool isShow);
    static void setAdsLog(bool isopen);
};

}  // namespace Script::Sdk
