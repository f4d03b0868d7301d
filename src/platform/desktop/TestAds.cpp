/*
 * Stands in for an ad SDK: loads succeed or fail by chance after a delay, and ads are drawn as
 * plain test boxes over the game. Each format keeps its own slot, loaded flag and generation; a
 * load sets the flag, and playing, closing or hiding clears it, so every showing needs a fresh
 * load. Results leave through answer_ as JSON, and delays go through after_, both supplied by the
 * owner. Tick runs the countdown of the full-screen ad.
 */
#include "platform/desktop/TestAds.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <utility>

#include "engine/Engine.h"
#include "engine/RectTransform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "platform/Reachability.h"

namespace platform::desktop {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

// Above every window of the game.
constexpr int kOverlayOrder = 30000;
// Below the full-screen ad, so a video covers the banner and the feed card, which sits one above
// this.
constexpr int kBannerOrder = 29000;
constexpr float kBannerHeight = 110;

// A canvas of its own that outlives scene changes. The scene therefore does not clean it up, and
// whoever holds the reference has to destroy it.
GameObject* Root(const std::string& name, int order) {
    GameObject* g = GameObject::Create(name);
    g->MarkDontDestroyOnLoad();
    g->AddComponent<engine::Canvas>()->sortingOrder = order;
    g->AddComponent<engine::GraphicRaycaster>();  // its buttons take the pointer before the game's
    return g;
}

// A child placed in design coordinates (origin at the lower left of its parent).
GameObject* Box(GameObject* parent, const std::string& name, Vector2 centre, Vector2 size, Color color,
                float radius = 0) {
    GameObject* g = GameObject::Create(name, parent);
    auto* rt = g->transform();
    rt->SetAnchors({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    auto* image = g->AddComponent<engine::Image>();
    image->SetColor(color);
    image->cornerRadius = radius;
    return g;
}

engine::Text* Label(GameObject* parent, const std::string& name, const std::string& text, float fontSize,
                    Vector2 centre, Vector2 size, Color color = Color::white()) {
    GameObject* g = GameObject::Create(name, parent);
    auto* rt = g->transform();
    rt->SetAnchors({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    auto* t = g->AddComponent<engine::Text>();
    t->text = text;
    t->fontSize = fontSize;
    t->SetColor(color);
    return t;
}

engine::Button* Clickable(GameObject* g, std::function<void()> fn) {
    auto* b = g->AddComponent<engine::Button>();
    // A scale of 1 keeps the box at its size while it is pressed.
    b->pressedScale = 1;
    b->AddListener(std::move(fn));
    return b;
}

// Does nothing on an empty reference. The reset makes the reference test as empty at once, and the
// methods here use that test to tell whether an ad is showing.
void DestroyRef(engine::Ref<GameObject>& ref) {
    if (GameObject* g = ref.get()) engine::Destroy(g);
    ref.reset();
}
}  // namespace

TestAds::TestAds(AdOptions options, std::mt19937_64& rng, Answer answer, After after)
    : options_(options), rng_(rng), answer_(std::move(answer)), after_(std::move(after)) {}

// The buttons of these objects capture this, so they must not outlive it.
TestAds::~TestAds() {
    DestroyRef(overlay_);
    DestroyRef(banner_);
    DestroyRef(card_);
}

// An empty slot and a null info are left out of the answer and not sent as empty values.
void TestAds::Send(const std::string& name, const std::string& slot, const char* info) {
    nlohmann::ordered_json j;
    j["responseCmd"] = name;
    if (!slot.empty()) j["slotId"] = slot;
    if (info) j["info"] = info;
    answer_(j.dump());
}

// Loads fail with NOT_INITIALISED until this delay has passed. A load asked for right after it has
// the same delay, and the layer runs equal times in the order they were set, so the SDK is ready
// first.
void TestAds::StartSdk() {
    after_(options_.loadMs / 1000.0, [this] {
        if (!IsNetworkReachable()) {
            Send("mopex_init_fail", "", "NETWORK_ERROR");
            return;
        }
        initialised_ = true;
        Send("mopex_init_success");
    });
}

void TestAds::Load(Format& f, const std::string& slot, std::function<void()> onFilled) {
    f.slot = slot.empty() ? f.defaultSlot : slot;
    f.loading = true;
    // Playing or hiding raises the generation. A load that started before then finds a different
    // number when its delay ends and is dropped without an answer. The captured reference to f
    // holds because the formats are members.
    const int generation = f.generation;
    after_(options_.loadMs / 1000.0, [this, &f, generation, onFilled = std::move(onFilled)] {
        if (generation != f.generation) return;
        f.loading = false;
        const char* reason = nullptr;
        if (!initialised_)
            reason = "NOT_INITIALISED";
        else if (!IsNetworkReachable())
            reason = "NETWORK_ERROR";
        else if (std::uniform_real_distribution<double>(0, 1)(rng_) >= options_.fill)
            reason = "NO_FILL";
        if (reason) {
            f.loaded = false;
            Send(f.loadFail, f.slot, reason);
            return;
        }
        f.loaded = true;
        // The answer text is built once and used again until the slot changes.
        if (f.filledAnswer.empty() || f.filledSlot != f.slot) {
            nlohmann::ordered_json j;
            j["responseCmd"] = f.loadSuccess;
            j["provider"] = "desktop";
            j["slotId"] = f.slot;
            j["price"] = f.price;
            f.filledSlot = f.slot;
            f.filledAnswer = j.dump();
        }
        answer_(f.filledAnswer);
        // Runs after the success answer, so the game hears of the load before it hears that the ad
        // will show.
        if (onFilled) onFilled();
    });
}

void TestAds::LoadReward(const std::string& slot) {
    Load(reward_, slot);
}
void TestAds::LoadInterstitial(const std::string& slot) {
    Load(interstitial_, slot);
}
void TestAds::LoadBanner(const std::string& slot) {
    Load(banner_f_, slot);
}

void TestAds::PlayReward() {
    Play(Kind::Reward);
}
void TestAds::PlayInterstitial() {
    Play(Kind::Interstitial);
}

void TestAds::Play(Kind kind) {
    Format& f = kind == Kind::Reward ? reward_ : interstitial_;
    const std::string error = std::string(f.prefix) + "_playBack_error";
    // Tested before anything is used up: a second play during an ad fails and leaves the loaded ad
    // for later.
    if (overlay_) {
        Send(error, f.slot, "AD_SHOWING");
        return;
    }
    if (!f.loaded) {
        Send(error, f.slot, "NOT_LOADED");
        return;
    }
    // Cleared before the error draw, so a failed playback costs the ad too and the game has to
    // load again.
    f.loaded = false;
    ++f.generation;
    if (std::uniform_real_distribution<double>(0, 1)(rng_) < options_.errorRate) {
        Send(error, f.slot, "PLAYBACK_ERROR");
        return;
    }
    playing_ = kind;
    left_ = options_.watchSeconds;
    completed_ = false;
    Send(std::string(f.prefix) + "_start", f.slot);

    // Without an engine there is nothing to draw on; the start answer has gone out by then.
    if (!engine::Engine::Current()) return;
    GameObject* root = Root("TestAdOverlay", kOverlayOrder);
    overlay_ = root;
    const float w = engine::Screen::width, h = engine::Screen::height;
    GameObject* body = Box(root, "ad", {w / 2, h / 2}, {w, h}, Color(0.05f, 0.05f, 0.08f, 0.96f));
    Clickable(body, [this] {
        Format& p = playing_ == Kind::Reward ? reward_ : interstitial_;
        Send(std::string(p.prefix) + "_clicked", p.slot);
    });
    Label(root, "title", "Test ad", 72, {w / 2, h * 0.6f}, {w, 120});
    Label(root, "kind", kind == Kind::Reward ? "Rewarded video" : "Interstitial", 36, {w / 2, h * 0.52f},
          {w, 60}, Color(0.8f, 0.84f, 0.9f));
    countdown_ = Label(root, "countdown", "", 40, {w / 2, h * 0.42f}, {w, 60}, Color(1, 0.85f, 0.3f));
    GameObject* close = Box(root, "close", {w - 80, h - 80}, {112, 72}, Color(0.22f, 0.24f, 0.3f), 16);
    closeLabel_ = Label(close, "label", "Close", 28, {56, 36}, {112, 72});
    Clickable(close, [this] { EndOverlay(); });
    // Fills in the labels before the first frame. With a watch time of 0 it also completes the ad
    // at once.
    Tick(0);
}

void TestAds::Tick(double dt) {
    if (!overlay_) return;
    left_ -= dt;
    // The completed flag makes the reward go out once, in the first frame at or below zero, while
    // the overlay stays open until it is closed.
    if (left_ <= 0 && !completed_) {
        completed_ = true;
        if (playing_ == Kind::Reward) Send("mopex_reward_completed", reward_.slot);
    }
    // Rounds up, so 4.2 s left shows 5 and the display reaches 0 only when the time is over.
    const int seconds = static_cast<int>(std::ceil(std::max(0.0, left_)));
    countdown_->text =
        completed_ ? (playing_ == Kind::Reward ? "Reward earned" : "Ad finished")
                   : (playing_ == Kind::Reward ? "Reward in " : "Ends in ") + std::to_string(seconds) + " s";
    closeLabel_->text = completed_ ? "Close" : "Skip";
}

// Closing early sends the closed answer without a reward, since only Tick sends that. The overlay
// is gone before the answer goes out, so a game that plays the next ad from it does not get
// AD_SHOWING.
void TestAds::EndOverlay() {
    if (!overlay_) return;
    DestroyRef(overlay_);
    countdown_ = closeLabel_ = nullptr;
    Format& f = playing_ == Kind::Reward ? reward_ : interstitial_;
    Send(std::string(f.prefix) + "_closed", f.slot);
}

void TestAds::ShowBanner() {
    // Returns without an answer when nothing is loaded or a banner is already up.
    if (!banner_f_.loaded || banner_ || !engine::Engine::Current()) return;
    const float w = engine::Screen::width;
    GameObject* root = Root("TestAdBanner", kBannerOrder);
    banner_ = root;
    // The bar lets the pointer through to the game under it (the item buttons reach into it on a 9:16
    // screen); its badge and its close button take it.
    GameObject* bar =
        Box(root, "bar", {w / 2, kBannerHeight / 2}, {w, kBannerHeight}, Color(0.93f, 0.93f, 0.96f));
    bar->GetComponent<engine::Image>()->SetRaycastTarget(false);
    Label(root, "label", "Test ad \xC2\xB7 banner", 30, {w / 2, kBannerHeight / 2}, {w - 120, kBannerHeight},
          Color(0.1f, 0.1f, 0.16f))
        ->SetRaycastTarget(false);
    GameObject* badge = Box(root, "badge", {40, kBannerHeight - 28}, {56, 40}, Color(0.95f, 0.7f, 0.2f), 8);
    Label(badge, "label", "AD", 24, {28, 20}, {56, 40}, Color(0.1f, 0.1f, 0.16f));
    Clickable(badge, [this] { Send("mopex_Banner_clicked", banner_f_.slot); });
    GameObject* close =
        Box(root, "close", {w - 40, kBannerHeight - 28}, {48, 40}, Color(0.3f, 0.3f, 0.36f), 8);
    Label(close, "label", "x", 26, {24, 20}, {48, 40});
    Clickable(close, [this] {
        DestroyRef(banner_);
        banner_f_.loaded = false;
        Send("mopex_Banner_close", banner_f_.slot);
    });
    Send("mopex_bannerad_will_show", banner_f_.slot);
}

// Unlike the banner's close button this sends nothing, and it also cancels a load that is still
// waiting.
void TestAds::HideBanner() {
    DestroyRef(banner_);
    banner_f_.loaded = false;
    ++banner_f_.generation;
}

void TestAds::LoadNativeFeed(float x, float y, float width, float height, bool showAfterLoad,
                             const std::string& slot) {
    DestroyRef(card_);
    cardX_ = x;
    cardY_ = y;
    // Position and size are fractions of the screen: a width of 0.5 on a 1080 wide screen is 540.
    // The sign of the size is dropped.
    cardW_ = std::fabs(width);
    cardH_ = std::fabs(height);
    Load(feed_, slot, showAfterLoad ? std::function<void()>([this] { ShowCard(); }) : nullptr);
}

// Moves the card but keeps the size given at load time.
void TestAds::ShowNativeFeed(float x, float y) {
    if (!feed_.loaded) {
        Send(feed_.loadFail, feed_.slot, "NOT_LOADED");
        return;
    }
    cardX_ = x;
    cardY_ = y;
    ShowCard();
}

void TestAds::ShowCard() {
    // The old card goes first, so showing again moves the card and does not leave two.
    DestroyRef(card_);
    if (engine::Engine::Current()) {
        const float w = engine::Screen::width, h = engine::Screen::height;
        // A card loaded without a frame (a preload after a hide) takes a common feed size.
        const bool framed = cardW_ * w >= 40 && cardH_ * h >= 40;
        // On a 1080 by 1920 screen a width of 0.03 is 32.4, below 40, so the card becomes 594 by
        // 230.4. One side that is too small is enough for that.
        const Vector2 centre{cardX_ * w, cardY_ * h},
            size = framed ? Vector2{cardW_ * w, cardH_ * h} : Vector2{w * 0.55f, h * 0.12f};
        GameObject* root = Root("TestAdNativeFeed", kBannerOrder + 1);
        card_ = root;
        GameObject* body = Box(root, "card", centre, size, Color(0.96f, 0.95f, 0.9f), 12);
        Clickable(body, [this] { Send("mopex_NativeFeed_clicked", feed_.slot); });
        Label(body, "label", "Test ad", 30, {size.x / 2, size.y / 2}, size, Color(0.15f, 0.15f, 0.2f));
        GameObject* close =
            Box(body, "close", {size.x - 24, size.y - 20}, {40, 32}, Color(0.4f, 0.4f, 0.45f), 8);
        Label(close, "label", "x", 22, {20, 16}, {40, 32});
        Clickable(close, [this] {
            DestroyRef(card_);
            feed_.loaded = false;
            Send("mopex_NativeFeed_close", feed_.slot);
        });
    }
    Send("mopex_NativeFeed_will_show", feed_.slot);
}

// Raising the generation also stops a waiting load from showing its card after the hide.
void TestAds::HideNativeFeed() {
    DestroyRef(card_);
    feed_.loaded = false;
    ++feed_.generation;
}

}  // namespace platform::desktop
