/*
 * Hands over the items of an opened gift box, once or multiplied by a rewarded video. OnShow
 * expects items that are already on the owed list, because AddReward adds only the multiplied
 * surplus to it. Every way out, whether a button, a finished video or a close from outside, passes
 * through AddReward, and `_granted` lets it pay once per opening. Declining pays first and then
 * waits for an interstitial, with a timer as the way out if none starts.
 */
#include "rewards/GameRewardWindow.h"

#include <algorithm>
#include <climits>
#include <string>

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "gameplay/GameItemCollectWindow.h"
#include "gameplay/ItemCtrl.h"
#include "player/PlayerDataModel.h"
#include "rewards/RewardAdButton.h"
#include "ui/ViewFactory.h"
#include "ui/Word.h"
#include "util/TextFormat.h"
#include "util/Timer.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(GameRewardWindow, BaseWindow) {
    t.Method("OnClickAdBtn", &GameRewardWindow::OnClickAdBtn);
    t.Method("OnClickCloseBtn", &GameRewardWindow::OnClickCloseBtn);
    t.Method("OnClickNoThanksBtn", &GameRewardWindow::OnClickNoThanksBtn);
}
BP_REGISTER_WINDOW(GameRewardWindow);

namespace {
// The same two kinds that GameItemCollectWindow can fly; other entries and counts of zero or less
// are neither shown nor multiplied.
bool IsItem(const ItemInfo& i) {
    return (i.type == GameItemType::ChangeItem || i.type == GameItemType::TrashBin) && i.count > 0;
}

// Multiplies in 64 bits, where two ints cannot overflow, and caps the result: 1,500,000,000 times
// 2 gives INT_MAX, not a negative count.
int Times(int count, int times) {
    return static_cast<int>(std::min<long long>(static_cast<long long>(count) * times, INT_MAX));
}
}  // namespace

void GameRewardWindow::Awake() {
    BaseWindow::Awake();
    changeItem = Bind<ItemCtrl>("content/items/changeItem");
    trashbinItem = Bind<ItemCtrl>("content/items/trashbinItem");
    hasAdNode = BindObject("content/hasAdNode");
    noAdNode = BindObject("content/noAdNode");
    adText = Bind<engine::Text>("content/hasAdNode/adBtn/adText");
    infoAdBgNode = BindObject("infoAdBgNode");
    infoAd.Bind(*this);
}

void GameRewardWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    std::vector<ItemInfo> list = param.empty() ? std::vector<ItemInfo>{} : ItemInfo::FromPayload(param[0]);
    if (isShown && !_granted) {
        // A second box opened under this window: its items are owed too and come with the first ones.
        rewardList.insert(rewardList.end(), list.begin(), list.end());
    } else {
        // A new opening replaces the old list and clears `_granted`, without which AddReward would
        // refuse to pay.
        rewardList = std::move(list);
        _granted = false;
    }
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);

    // A multiplier below 2 would make the video worth nothing (or less than the gift itself).
    _count = AdsConfigModel::Instance().GetRewardCountByADPos(kAdPos);
    const bool offer = RewardAdButton::CanShow(kAdPos) && _count >= 2;
    hasAdNode->SetActive(offer);
    noAdNode->SetActive(!offer);
    // The text names the same `_count` that OnRewardSuccess passes to AddReward.
    if (offer) adText->text = TextFormat::Format(Word::GetWord("Ads_DClaimR"), std::to_string(_count));
    BIClientLog::REWARD_WINDOW_SHOW(kName, offer ? "1" : "0");
    ShowItems();
    infoAdBgNode->SetActive(infoAd.Show(this));
}

// One view per kind of item, side by side when both are there.
void GameRewardWindow::ShowItems() {
    // Entries of one kind are added up, as merged boxes can repeat a kind: changes of 1 and 2 with
    // one trash bin show as 3 and 1.
    int change = 0, trash = 0;
    for (const ItemInfo& i : rewardList) {
        if (!IsItem(i)) continue;
        (i.type == GameItemType::ChangeItem ? change : trash) += i.count;
    }
    changeItem->gameObject()->SetActive(change > 0);
    trashbinItem->gameObject()->SetActive(trash > 0);
    if (change > 0) changeItem->SetCount(change);
    if (trash > 0) trashbinItem->SetCount(trash);
    // With both kinds each view moves half the spacing from the middle, so a spacing of 200 puts
    // them at -100 and 100. A single kind stays centred.
    const float half = change > 0 && trash > 0 ? kItemSpacing / 2 : 0;
    changeItem->transform()->SetLocalPosition({-half, 0, 0});
    trashbinItem->transform()->SetLocalPosition({half, 0, 0});
}

void GameRewardWindow::OnClose() {
    BaseWindow::OnClose();
    // Closed from outside before the player chose: he keeps the single reward.
    if (!_granted) AddReward(1);
    // The interstitial timer must not outlive the opening it was started for.
    Timer::Cancel(_insertWait);
    _insertWait.reset();
    SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, false);
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    RemoveAllListener();
    InfoAdSlot::Hide();
}

// Pays the list `times` over and leaves the multiplied counts in `rewardList`. The single reward
// is owed already, so only the surplus is added to the owed list before everything is collected.
void GameRewardWindow::AddReward(int times) {
    if (_granted) return;
    // Set before any of the work, so that a close arriving during it does not pay again.
    _granted = true;
    // A multiplier of zero or less still pays the single reward.
    times = std::max(1, times);
    std::vector<ItemInfo> extra;
    for (ItemInfo& i : rewardList) {
        if (!IsItem(i)) continue;
        // A count of 2 with `times` 3 gives a total of 6: 4 more become owed and all 6 are
        // collected. With `times` 1, or a count already at the cap, there is no surplus.
        const int total = Times(i.count, times);
        if (total > i.count) extra.push_back({i.type, total - i.count});
        i.count = total;
    }
    if (!extra.empty()) {
        // Owe only writes to the store, and Save makes it last. Both must precede Collect, because
        // GrantOwed pays no more than the owed list holds and would drop the surplus.
        GameItemCollectWindow::Owe(extra);
        PlayerDataModel::Instance().Save();
    }
    GameItemCollectWindow::Collect(rewardList);
}

// [SECTION] Buttons

void GameRewardWindow::OnClickCloseBtn() {
    // Logged only while the choice is open; after a grant the press merely closes the window.
    if (!_granted) BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {kName, "close"});
    AddReward(1);
    Close();
}

void GameRewardWindow::OnClickNoThanksBtn() {
    // Already granted: the window only waits for the interstitial, and a press need not.
    if (_granted) {
        Close();
        return;
    }
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {kName, "no_thanks"});
    // Paid before the interstitial, so that no outcome of the ad can cost the player the items.
    AddReward(1);
    engine::Ref<GameRewardWindow> self(this);
    // An interstitial that never starts must not keep the window up.
    _insertWait = Timer::Register(
        kInsertWaitSeconds,
        [self] {
            // The window may be gone or closed by the time the timer fires.
            if (self && self->isShown) {
                engine::Debug::LogWarning("GameRewardWindow: the interstitial did not start; closing");
                self->Close();
            }
        },
        nullptr, false, true, this);
    // Requested after the timer exists: an outcome that arrives at once closes the window, and
    // OnClose can then cancel the timer.
    MopexController::Instance().PlayInsertVideo(kInsertPos, kName, static_cast<ViewComponent*>(this),
                                                kWindowName,
                                                Action::Bind(this, &GameRewardWindow::OnInsertSuccess),
                                                Action::Bind(this, &GameRewardWindow::OnInsertFail),
                                                Action::Bind(this, &GameRewardWindow::OnInsertClose));
}

void GameRewardWindow::OnClickAdBtn() {
    // After a grant there is nothing left to multiply, so no video is started.
    if (_granted) return;
    RewardAdButton{kName, kAdPos, "AddGiftBox", kWindowName}.Press(
        this, Action::Bind(this, &GameRewardWindow::OnRewardSuccess),
        Action::Bind(this, &GameRewardWindow::OnRewardFail),
        Action::Bind(this, &GameRewardWindow::OnRewardClose));
}

// [SECTION] Outcomes

void GameRewardWindow::OnRewardSuccess() {
    // A video that completes after the items were paid another way adds nothing.
    if (_granted) return;
    // Must come before Close, whose OnClose would otherwise pay the single reward and shut out the
    // multiplied one.
    AddReward(_count);
    auto& ads = AdsConfigModel::Instance();
    ads.ResetRewardCount(kAdPos);
    ads.AddIncentiveUseTime(kAdPos);
    BIClientLog::PLAY_AD_SUCCESS(kWindowName, "");
    Close();
}

// Nothing is granted and the window stays, so the player can try the video again or take the
// single reward.
void GameRewardWindow::OnRewardFail() {
    engine::Debug::Log("play fail");
    RewardAdButton::ShowFailTip();
    BIClientLog::PLAY_AD_FAIL(kWindowName, "");
}

// A video closed early changes nothing here: the reward stays open and the buttons still work.
void GameRewardWindow::OnRewardClose() {
    engine::Debug::Log("play close");
}

// This and the two outcomes below differ only in what they report; each closes the window, as the
// items were paid before the interstitial.
void GameRewardWindow::OnInsertSuccess() {
    engine::Debug::Log("InsertVideo——————————————after window insert play success");
    BIClientLog::PLAY_AD_SUCCESS("no_thanks", "");
    Close();
}

void GameRewardWindow::OnInsertFail() {
    engine::Debug::Log("InsertVideo——————————————after window insert play fail");
    BIClientLog::PLAY_AD_FAIL("no_thanks", "");
    Close();
}

void GameRewardWindow::OnInsertClose() {
    engine::Debug::Log("InsertVideo——————————————after window insert play close");
    BIClientLog::PLAY_INSERT_CLOSE("no_thanks");
    Close();
}
