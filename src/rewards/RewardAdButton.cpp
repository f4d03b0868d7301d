/*
 * Runs a press on a rewarded-ad button from the availability check to the start of the play. Press
 * logs the click, stops with a tip if no ad can show, counts early presses in the preference
 * store, then ties the outcome events to the window and starts the ad. The outcome itself arrives
 * later through those events; the return value only tells whether the play began.
 */
#include "rewards/RewardAdButton.h"

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "app/HallTipWindow.h"
#include "app/Word.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "platform/Reachability.h"
#include "ui/BaseWindow.h"
#include "ui/ViewHelper.h"

using Script::BI::BIClientLog;

namespace {
constexpr int kFunnelPresses = 3;

// One registration per event and owner: a second press replaces the first one's.
void Subscribe(BaseWindow* window, const char* event, const Action& action) {
    EventManager::Instance().RemoveListener(event, action, static_cast<ViewComponent*>(window));
    window->RegisterListener(event, action);
}

void Tip(const char* key) {
    ViewHelper::Instance().PopupWindow<HallTipWindow>({Payload(Word::GetWord(key))});
}
}  // namespace

bool RewardAdButton::CanShow(const std::string& position) {
    return MopexController::Instance().CheckCanShowAD(position, MopexController::AdType::Incentive);
}

void RewardAdButton::ShowNoAdTip() {
    Tip(platform::IsNetworkReachable() ? "Block_tip1" : "Tips_ads_failed");
}

void RewardAdButton::ShowFailTip() {
    Tip("Tips_ads_failed");
}

bool RewardAdButton::Press(BaseWindow* window, const Action& onSuccess, const Action& onFail,
                           const Action& onClose) const {
    BIClientLog::REWARD_AD_BUTTON_CLICK(name, "1");
    if (!CanShow(position)) {
        ShowNoAdTip();
        return false;
    }
    const int presses = engine::PlayerPrefs::GetInt(funnelKey, 0);
    // Presses stopped by the check above are not counted. With 0 stored, this press stores 1 and
    // logs the key followed by "1"; once 3 is stored, nothing more is written or logged.
    if (presses < kFunnelPresses) {
        engine::PlayerPrefs::SetInt(funnelKey, presses + 1);
        engine::PlayerPrefs::Save();
        BIClientLog::SendOperatingLog(funnelKey + std::to_string(presses + 1));
    }
    // Both are registered before PlayReward, so an outcome raised during that call already finds
    // its listener.
    Subscribe(window, QoConst::Event::NOTICE_MOPEX_REWARD_FAIL, onFail);
    Subscribe(window, QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE, onClose);
    const auto r = MopexController::Instance().PlayReward(name);
    const bool playing = r == MopexController::MoPexErrorType::None;
    if (playing) {
        // Registered only once the play has begun, so a refused press adds no grant.
        Subscribe(window, QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS, onSuccess);
    } else {
        engine::Debug::Log("激励视频播放失败{}", ::ToString(r));
        ShowFailTip();
        BIClientLog::PLAY_AD_FAIL(failName, "");
    }
    BIClientLog::PLAY_AD_FAIL(failName, "");
    return playing;
}
