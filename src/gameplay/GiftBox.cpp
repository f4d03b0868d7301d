#include "gameplay/GiftBox.h"

#include "ads/MopexController.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "gameplay/GameItemCollectWindow.h"
#include "player/AccessSettings.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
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
    const auto& data = PlayerDataModel::Instance().data();
    const auto& states = data.giftStates;
    // A bar below the player's level is one the last move completed: all its boxes were passed.
    const bool passed =
        level < data.currentLevel || (states && index >= 0 && static_cast<size_t>(index) < states->size() &&
                                      (*states)[static_cast<size_t>(index)] == 1);
    // Passed and still owed, it opens when the fill gets there.
    _hasOpen = passed && !OwedRewards::BoxItems(level, index);
    openedNode->SetActive(_hasOpen);
    unopenNode->SetActive(!_hasOpen);
}

void GiftBox::SetState(bool isOpen) {
    if (isOpen && !_hasOpen) {
        _hasOpen = true;
        if (auto owed = OwedRewards::BoxItems(level, index)) {
            rewardList = std::move(*owed);
            OpenRewardWindow();
        } else if (MarkPassed()) {
            // Passed by no move of this run (a record of an earlier version): owed now, in one save.
            OwedRewards::OweItems(rewardList, level, index);
            PlayerDataModel::Instance().Save();
            OpenRewardWindow();
        }
    }
    openedNode->SetActive(isOpen);
    unopenNode->SetActive(!isOpen);
}

// Marks the box passed in the record; false when it was already (then it has paid).
bool GiftBox::MarkPassed() {
    auto& data = PlayerDataModel::Instance().data();
    if (level != data.currentLevel || index < 0) return false;
    if (!data.giftStates) data.giftStates = std::vector<int>();
    if (static_cast<size_t>(index) >= data.giftStates->size())
        data.giftStates->resize(static_cast<size_t>(index) + 1, 0);
    int& state = (*data.giftStates)[static_cast<size_t>(index)];
    if (state == 1) return false;
    state = 1;
    return true;
}

namespace {
// The double-the-gift window; without it the items are collected as they are and the bar goes on.
void OpenDoubleWindow(const std::vector<ItemInfo>& rewards) {
    if (ViewHelper::Instance().PopupWindow("GameRewardWindow", {ItemInfo::ToPayload(rewards)})) return;
    GameItemCollectWindow::Collect(rewards);
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, false);
}
}  // namespace

// The items are owed when this runs: the move that passed the box owed them.
void GiftBox::OpenRewardWindow() {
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
    collectGift->SetPosition(rectTransform_->position());
    collectGift->SetLocalScale(engine::Vector3::one());
    const float fly = AccessSettings::Instance().MotionTime(kCollectFlySeconds);
    engine::DOLocalMove(collectGift, {0, 0, 0}, fly)->SetEase(engine::Ease::OutCubic);
    engine::DOScale(collectGift, 2.0f, fly);
    engine::Ref<engine::RectTransform> icon(collectGift);
    Timer::RegisterOnComplete(AccessSettings::Instance().MotionTime(kCollectOpenSeconds),
                              [icon, rewards = rewardList] {
                                  if (icon) icon->gameObject()->SetActive(false);
                                  OpenDoubleWindow(rewards);
                              });
}

void GiftBox::onClick() {
    if (clickCallback) clickCallback();
}
