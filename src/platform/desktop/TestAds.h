#pragma once
// Test ads: rewarded, interstitial, banner and native feed, with a load latency, a fill rate,
// playback errors and no fill while offline. A full-screen ad is an overlay labelled "Test ad" with
// a countdown and a close button (closing before the end is not a completion); the banner is a bar
// at the bottom of the design area; the native feed a card in the rectangle it was given. They run
// on the engine's unscaled time, so headless they follow the frames.
#include <functional>
#include <random>
#include <string>

#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/ui/Text.h"
#include "platform/DesktopLayer.h"

namespace platform::desktop {

class TestAds {
  public:
    // Answers one callback JSON text; the layer encodes and queues it.
    using Answer = std::function<void(const std::string& json)>;
    // Runs `fn` after `seconds` of the layer's time.
    using After = std::function<void(double seconds, std::function<void()> fn)>;

    TestAds(AdOptions options, std::mt19937_64& rng, Answer answer, After after);
    ~TestAds();

    void StartSdk();  // the SDK initialises itself when the layer starts, and again on ReInitAdSdk
    void LoadReward(const std::string& slot);
    void PlayReward();
    void LoadInterstitial(const std::string& slot);
    void PlayInterstitial();
    void LoadBanner(const std::string& slot);
    void ShowBanner();
    void HideBanner();
    void LoadNativeFeed(float x, float y, float width, float height, bool showAfterLoad,
                        const std::string& slot);
    void ShowNativeFeed(float x, float y);
    void HideNativeFeed();

    void Tick(double dt);  // counts the running full-screen ad down

    // The objects on screen, for the layer's owner (null when not shown).
    engine::GameObject* overlay() const { return overlay_.get(); }
    engine::GameObject* banner() const { return banner_.get(); }
    engine::GameObject* card() const { return card_.get(); }

  private:
    enum class Kind { Reward, Interstitial };
    struct Format {
        Format(const char* p, const char* success, const char* fail, const char* slotName, const char* cost)
            : prefix(p), loadSuccess(success), loadFail(fail), defaultSlot(slotName), price(cost) {}
        const char* prefix;       // "mopex_reward", ...
        const char* loadSuccess;  // callback names differ between formats
        const char* loadFail;
        const char* defaultSlot;
        const char* price;
        bool loading = false;
        bool loaded = false;
        std::string slot;
        int generation = 0;  // a hide or a play drops the loads still pending
        // The answer to a filled load, made when the slot changes: it is the same text every time.
        std::string filledSlot, filledAnswer;
    };
    void Load(Format& f, const std::string& slot, std::function<void()> onFilled = nullptr);
    void Play(Kind kind);
    void Send(const std::string& name, const std::string& slot = "", const char* info = nullptr);
    void EndOverlay();
    void ShowCard();

    AdOptions options_;
    std::mt19937_64& rng_;
    Answer answer_;
    After after_;
    bool initialised_ = false;
    Format reward_{"mopex_reward", "mopex_reward_load_success", "mopex_reward_load_fail", "desktop-reward",
                   "0.012"};
    Format interstitial_{"mopex_interstitial", "mopex_interstitial_load_success",
                         "mopex_interstitial_load_fail", "desktop-interstitial", "0.008"};
    Format banner_f_{"mopex_Banner", "mopex_Banner_load_success", "mopex_Banner_fail", "desktop-banner",
                     "0.001"};
    Format feed_{"mopex_NativeFeed", "mopex_NativeFeed_load_success", "mopex_NativeFeed_fail",
                 "desktop-nativefeed", "0.004"};

    // The full-screen ad being shown.
    Kind playing_ = Kind::Reward;
    double left_ = 0;
    bool completed_ = false;
    engine::Ref<engine::GameObject> overlay_;
    engine::Text* countdown_ = nullptr;
    engine::Text* closeLabel_ = nullptr;

    engine::Ref<engine::GameObject> banner_;
    engine::Ref<engine::GameObject> card_;
    float cardX_ = 0, cardY_ = 0, cardW_ = 0, cardH_ = 0;
};

}  // namespace platform::desktop
