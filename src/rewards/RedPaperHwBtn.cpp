/*
 * Drives a cash-reward button: it hides its body while the campaign is off, marks a balance that
 * has reached the limit, opens a window on a click and plays an attention animation at intervals.
 * Awake binds the views and the model before the first Refresh, which needs both. Afterwards
 * events call Refresh or UpdateMarker, while Update runs the timer.
 */
#include "rewards/RedPaperHwBtn.h"

#include "analytics/BIClientLog.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/anim/Animator.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwOpen2Window.h"
#include "ui/BaseWindow.h"
#include "ui/ViewHelper.h"

BP_REGISTER_COMPONENT(RedPaperHwBtn, ViewComponent) {
    t.Method("OnClickBtn", &RedPaperHwBtn::OnClickBtn);
}

void RedPaperHwBtn::Awake() {
    ViewComponent::Awake();
    body = BindObject("body");
    ani = Bind<engine::Animator>("body");
    parts = BindObject("body/parts");
    receive_obj = BindObject("body/receive_obj");
    model = &RedPaperConfigModel::Instance();
    Instance = engine::Ref<RedPaperHwBtn>(this);
    RegisterListener(QoConst::Event::NOTICE_USERLAYER_CHANGE, Action::Bind(this, &RedPaperHwBtn::Refresh));
    RegisterListener(QoConst::Event::NOTICE_PROP_EDBAG_UPDATE_UI,
                     Action::Bind(this, &RedPaperHwBtn::UpdateMarker));
    Refresh();
}

void RedPaperHwBtn::OnDestroy() {
    RemoveAllListener();
    ViewComponent::OnDestroy();
}

// The switch, and the campaign not over for this player.
void RedPaperHwBtn::Refresh(const Payload&) {
    const bool on = model->CampaignOn();
    body->SetActive(on);
    if (!on) return;
    receive_obj->SetActive(false);
    parts->SetActive(false);
    UpdateMarker();
}

void RedPaperHwBtn::UpdateMarker(const Payload&) {
    // Compared in cents: with a limit of 50, a balance of 49.99 is 4999 against 5000 and stays
    // unmarked.
    receive_obj->SetActive(model->AmountTotalCents() >= Money::FromFloat(model->AmountMax()));
}

void RedPaperHwBtn::OnClickBtn() {
    Script::BI::BIClientLog::REDBAG_CLICK_BTN(QoConst::IsGaming ? "1" : "0", "0");
    ViewHelper::Instance().PopupWindow<RedPaperHwOpen2Window>();
}

void RedPaperHwBtn::Update() {
    delta += engine::Time::deltaTime();
    if (delta < kAttentionSeconds) return;
    delta = 0;
    // The timer has already restarted, so a turn skipped because of an open window or a hidden
    // body waits a full interval instead of playing as soon as the way is free.
    if (BaseWindow::topWindow || !body->activeSelf()) return;
    PlayAttention();
}

void RedPaperHwBtn::PlayAttention() {
    parts->SetActive(true);
    ani->set_enabled(true);
    if (ani->HasState("Redbaghw_icon")) ani->Play("Redbaghw_icon");
}
