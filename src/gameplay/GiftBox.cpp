#include "gameplay/GiftBox.h"

#include "ads/MopexController.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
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
    _hasOpen = states && index >= 0 && static_cast<size_t>(index) < states->size() && (*states)[index] == 1;
    openedNode->SetActive(_hasOpen);
    unopenNode->SetActive(!_hasOpen);
}

void GiftBox::SetState(bool isOpen) {
    if (isOpen && !_hasOpen) {
        // Marked before the window opens: the window saves the record with the items it still owes
        // the player, so the box's state and the pending items reach the disk together.
        _hasOpen = true;
        auto& data = PlayerDataModel::Instance().data();
        if (!data.giftStates) data.giftStates = std::vector<int>();
        if (static_cast<size_t>(index) >= data.giftStates->size())
            data.giftStates->resize(static_cast<size_t>(index) + 1, 0);
        (*data.giftStates)[static_cast<size_t>(index)] = 1;
        OpenRewardWindow();
        PlayerDataModel::Instance().Save();
    }
    openedNode->SetActive(isOpen);
    unopenNode->SetActive(!isOpen);
}

void GiftBox::OpenRewardWindow() {
    const Payload rewards = ItemInfo::ToPayload(rewardList);
    if (!MopexController::Instance().CheckCanShowAD("RewardDoubleReward",
                                                    MopexController::AdType::Incentive)) {
        ViewHelper::Instance().PopupWindow<GameItemCollectWindow>({rewards});
        return;
    }
    SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, true);
    if (!collectGift) {
        ViewHelper::Instance().PopupWindow<GameRewardWindow>({rewards});
        return;
    }
    collectGift->gameObject()->SetActive(true);
    collectGift->SetPosition(rectTransform_->position());
    collectGift->SetLocalScale(engine::Vector3::one());
    engine::DOLocalMove(collectGift, {0, 0, 0}, 1.0f)->SetEase(engine::Ease::OutCubic);
    engine::DOScale(collectGift, 2.0f, 1.0f);
    engine::Ref<engine::RectTransform> icon(collectGift);
    Timer::RegisterOnComplete(0.9f, [icon, rewards] {
        if (icon) icon->gameObject()->SetActive(false);
        ViewHelper::Instance().PopupWindow<GameRewardWindow>({rewards});
    });
}

void GiftBox::onClick() {
    if (clickCallback) clickCallback();
}
