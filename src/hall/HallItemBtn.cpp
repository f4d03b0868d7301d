/*
 * Drives a hall button whose two icons alternate on a frame timer. Awake binds the nodes and sets
 * the first icon, Start decides once whether the badge shows, and Update keeps swapping. A click
 * is logged and then opens HallItemWindow.
 */
#include "hall/HallItemBtn.h"

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "hall/HallItemWindow.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(HallItemBtn, ViewComponent) {
    t.Method("OnClick", &HallItemBtn::OnClick);
}

void HallItemBtn::Awake() {
    ViewComponent::Awake();
    freeObj = BindObject("freeObj");
    changeIcon = BindObject("changeIcon");
    trashBinIcon = BindObject("trashBinIcon");
    changeIcon->SetActive(showChange);
    trashBinIcon->SetActive(!showChange);
}

void HallItemBtn::Start() {
    using AdType = MopexController::AdType;
    auto& ads = MopexController::Instance();
    freeObj->SetActive(ads.CheckCanShowAD("ItemChangeReward", AdType::Incentive) ||
                       ads.CheckCanShowAD("ItemTrashBinReward", AdType::Incentive));
}

void HallItemBtn::Update() {
    delta += engine::Time::deltaTime();
    // The test is strict and the remainder is dropped: a frame that takes delta from 0.9 to 1.05
    // swaps the icons and starts again from 0, not 0.05.
    if (delta <= 1.0f) return;
    delta = 0;
    showChange = !showChange;
    changeIcon->SetActive(showChange);
    trashBinIcon->SetActive(!showChange);
}

void HallItemBtn::OnClick() {
    Script::BI::BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_COMMON_BTN_CLICK,
                                       {"hall", "prop"});
    ViewHelper::Instance().PopupWindow<HallItemWindow>();
}
