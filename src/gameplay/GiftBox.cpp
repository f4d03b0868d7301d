/*
 * Shows a gift box as opened or unopened and starts its payout. SetReward must come first, since
 * its index selects the box's flag in the player's record: ResetState reads that flag, and
 * SetState writes it when the box first opens. The opening then leads to OpenRewardWindow, which
 * collects the items directly or, when a rewarded ad can be shown, flies an icon out and offers
 * the double window.
 */
#include "gameplay/GiftBox.h"

#include "ads/MopexController.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "player/PlayerDataModel.h"
#include "rewards/GameItemCollectWindow.h"
#include "rewards/GameRewardWindow.h"
#include "ui/ViewHelper.h"
#include "util/Timer.h"

BP_REGISTER_COMPONENT(GiftBox, ViewComponent) {
    t.Method("onClick", &GiftBox::onClick);
}

void GiftBox::Awake() {
    ViewComponent::Awake();
    unopenNode = BindObject("unopen");
    openedNode = BindObject("opened");
    rectTransform_ = transform();
}

void GiftBox::SetReward(int index_, std::vector<ItemInfo> rewards, engine::RectTransform* collect) {
    index = index_;
    rewardList = std::move(rewards);
    collectGift = collect;
}

void GiftBox::ResetState() {
    const auto& states = PlayerDataModel::Instance().data().giftStates;
    // A missing or too short list counts as unopened, because it grows only as boxes are opened.
    _hasOpen = states && index >= 0 && static_cast<size_t>(index) < states->size() && (*states)[index] == 1;
    openedNode->SetActive(_hasOpen);
    unopenNode->SetActive(!_hasOpen);
}

void GiftBox::SetState(bool isOpen) {
    // Only the first opening pays. SetState(false) changes the picture but not _hasOpen, so a
    // later SetState(true) won't pay again unless ResetState has cleared it.
    if (isOpen && !_hasOpen) {
        // The box is marked opened and its items owed in one save; from there on the owed list alone
        // pays them, once, whenever the run ends.
        _hasOpen = true;
        auto& data = PlayerDataModel::Instance().data();
        if (!data.giftStates) data.giftStates = std::vector<int>();
        // Opening index 3 with a list of one entry grows it to four; the boxes in between read 0,
        // unopened.
        if (static_cast<size_t>(index) >= data.giftStates->size())
            data.giftStates->resize(static_cast<size_t>(index) + 1, 0);
        (*data.giftStates)[static_cast<size_t>(index)] = 1;
        GameItemCollectWindow::Owe(rewardList);
        PlayerDataModel::Instance().Save();
        OpenRewardWindow();
    }
    openedNode->SetActive(isOpen);
    unopenNode->SetActive(!isOpen);
}

namespace {
// The double-the-gift window; without it the items are collected as they are and the bar goes on.
void OpenDoubleWindow(const std::vector<ItemInfo>& rewards) {
    if (ViewHelper::Instance().PopupWindow<GameRewardWindow>({ItemInfo::ToPayload(rewards)})) return;
    GameItemCollectWindow::Collect(rewards);
    // Answers the true sent by OpenRewardWindow, as no window is there to carry on from it.
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, false);
}
}  // namespace

// The items are owed when this runs (see SetState).
void GiftBox::OpenRewardWindow() {
    // With no ad to offer there is no doubling, so the items are collected at once and no sequence
    // notice is sent.
    if (!MopexController::Instance().CheckCanShowAD("RewardDoubleReward",
                                                    MopexController::AdType::Incentive)) {
        GameItemCollectWindow::Collect(rewardList);
        return;
    }
    SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, true);
    if (!collectGift) {
        OpenDoubleWindow(rewardList);
        return;
    }
    collectGift->gameObject()->SetActive(true);
    // The flight starts at the box and ends at the origin of the icon's own parent, at twice the
    // size.
    collectGift->SetPosition(rectTransform_->position());
    collectGift->SetLocalScale(engine::Vector3::one());
    engine::DOLocalMove(collectGift, {0, 0, 0}, 1.0f)->SetEase(engine::Ease::OutCubic);
    engine::DOScale(collectGift, 2.0f, 1.0f);
    engine::Ref<engine::RectTransform> icon(collectGift);
    // Fires 0.1 s before the flight ends. The box and the icon may be gone by then, so the rewards
    // are copied and the icon is checked through its reference.
    Timer::RegisterOnComplete(0.9f, [icon, rewards = rewardList] {
        if (icon) icon->gameObject()->SetActive(false);
        OpenDoubleWindow(rewards);
    });
}

void GiftBox::onClick() {
    if (clickCallback) clickCallback();
}
