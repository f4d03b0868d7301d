/*
 * Runs one press of a rewarded-ad button, from the check whether an ad can show to the start of
 * its playback. Press leaves early with a tip when no ad can show; otherwise it counts the press,
 * subscribes the window to the outcome events and starts the ad. The outcome arrives later as an
 * event, so the returned value tells only whether playback began. Paying is a separate step, for
 * which a caller may use Grant.
 */
#include "rewards/RewardAdButton.h"

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "gameplay/GameItemCollectWindow.h"
#include "platform/Reachability.h"
#include "player/OwedRewards.h"
#include "ui/BaseWindow.h"
#include "ui/HallTipWindow.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"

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

void RewardAdButton::ShowNoAdTip(bool (*online)()) {
    const bool up = online ? online() : platform::IsNetworkReachable();
    Tip(up ? "Block_tip1" : "Tips_ads_failed");
}

void RewardAdButton::ShowFailTip(std::optional<engine::Vector3> at) {
    Payload::Array args{Payload(Word::GetWord("Tips_ads_failed"))};
    if (at) args.push_back(Payload(*at));
    ViewHelper::Instance().PopupWindow<HallTipWindow>(args);
}

void RewardAdButton::Grant(const std::vector<ItemInfo>& items) {
    // The debt is recorded before the collect window pays it, from the same list; in the other
    // order the payout would run with nothing owed yet.
    OwedRewards::OweItems(items);
    GameItemCollectWindow::GrantOwed(items);
}

RewardAdButton::Outcome RewardAdButton::Press(BaseWindow* window, const Action& onSuccess,
                                              const Action& onFail, const Action& onClose) const {
    if (!clickAfterCheck) BIClientLog::REWARD_AD_BUTTON_CLICK(name, "1");
    if (!CanShow(position)) {
        if (clickAfterCheck) BIClientLog::REWARD_AD_BUTTON_CLICK(name, "0");
        ShowNoAdTip(online);
        return Outcome::Refused;
    }
    // Refused presses have returned by now and don't use up the count. A stored 0 becomes 1 and
    // logs the key with "1" appended, as in "Get_Refresh1"; from a stored 3 on, nothing is written
    // or logged here.
    const int presses = engine::PlayerPrefs::GetInt(funnelKey, 0);
    if (presses < kFunnelPresses) {
        engine::PlayerPrefs::SetInt(funnelKey, presses + 1);
        engine::PlayerPrefs::Save();
        BIClientLog::SendOperatingLog(funnelKey + std::to_string(presses + 1));
    }
    if (clickAfterCheck) BIClientLog::REWARD_AD_BUTTON_CLICK(name, "1");
    // Both are registered before PlayReward, so a failure or close raised during that call already
    // has its listener.
    Subscribe(window, QoConst::Event::NOTICE_MOPEX_REWARD_FAIL, onFail);
    Subscribe(window, QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE, onClose);
    const auto r = MopexController::Instance().PlayReward(name);
    const bool playing = r == MopexController::MoPexErrorType::None;
    if (playing) {
        // Added only once playback has started; a play that fails to start registers no success
        // action.
        Subscribe(window, QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS, onSuccess);
    } else {
        engine::Debug::Log("激励视频播放失败{}", ::ToString(r));
        ShowFailTip(failTipAt);
        BIClientLog::PLAY_AD_FAIL(failName, "");
    }
    // Recorded for every attempt, as the reports have always counted them.
    BIClientLog::PLAY_AD_FAIL(failName, "");
    return playing ? Outcome::Playing : Outcome::Failed;
}
