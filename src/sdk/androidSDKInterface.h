#pragma once
// The Android side of the bridge. Outbound: calls of the native framework helper by name, or JSON
// commands through its "callSDKFunction" after a "sendBiLog" copy. Inbound: the helper posts one
// Base64 string (URL-encoded JSON) to this object's onSDKFunctionResponseBack, on the main thread,
// one at a time; it is decoded and re-published on SDKNotificationCenter.
#include <optional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"

namespace sdkMediaInterface {

class androidSDKInterface : public engine::Component {
    BP_TYPE(androidSDKInterface)
  public:
    static constexpr const char* ObjectName = "androidSDKInterface";

    // The component on its scene object "androidSDKInterface", created on first use and kept across
    // scene changes; it also becomes the receiver of the native layer's messages.
    static androidSDKInterface* instance();

    void OnDestroy() override;

    // --- outbound ---
    static void callStatic(const std::string& method);
    static void login(const std::optional<std::string>& loginType);
    static void loginByToken(const std::string& token, const std::optional<std::string>& loginType);
    static void bindAccount(const std::optional<std::string>& platformType,
                            const std::optional<std::string>& userId);
    static void initSdk();
    static void sendBiLog(int evtId, const std::optional<std::string>& json);
    static void SendOperatingLog(const std::string& evtId, const std::optional<std::string>& json);
    static void sendFireBaseLog(const std::optional<std::string>& json);
    static void Vibrate(int ms);
    static void loadRewardvideo(const std::optional<std::string>& rewardId);
    static void loadInterstitialVideo(const std::optional<std::string>& interstitialId);
    static void loadBannerAd(int sizetype, const std::optional<std::string>& bannerId);
    static void showBannerAd(const std::optional<std::string>& position);
    static void loadNativeFeedAd(float x, float y, float width, float height, bool showAfterLoad,
                                 const std::optional<std::string>& nativeFeedId);
    static void showNativeFeedAd(float x, float y);
    static std::string vexaEncode(const std::string& content);
    static std::string vexaDecode(const std::string& content);
    static std::string networkState() { return ""; }

    // --- inbound ---
    void onSDKFunctionResponseBack(const std::optional<std::string>& responseStr);
    // The decoding and dispatch of one callback, without the scene object (benchmarks, fuzzing).
    static void HandleResponse(const std::optional<std::string>& responseStr);
};

}  // namespace sdkMediaInterface
