/*
 * Opens one red packet and shows what it paid. OnShow starts TryOpenRedpaper at once when the
 * model has the feature on, or after a profile request has brought its setting. From there the
 * local mode computes, records and saves the amount itself, while the server mode sends a request
 * and waits for OnOpenDataBack. _opened keeps the opening from running twice and _paid keeps a
 * second reply from being shown as another packet. OnClose settles a packet that was never opened
 * and lets the gift bar go on, at once or through the rating window.
 */
#include "rewards/RedPaperHwOpenWindow.h"

#include <algorithm>
#include <cmath>

#include "analytics/BIClientLog.h"
#include "config/LayerConfigModel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "net/BoundAccount.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "player/OwedRewards.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwHelpWindow.h"
#include "rewards/RedPaperHwText.h"
#include "rewards/RedPaperHwWithdrawWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"
#include "util/NodelEx.h"

using Script::BI::BIClientLog;

BP_REGISTER_COMPONENT(RedPaperHwOpenWindow, BaseWindow) {
    t.Method("OnClickPaypalBtn", &RedPaperHwOpenWindow::OnClickPaypalBtn);
    t.Method("OnClickAmazonBtn", &RedPaperHwOpenWindow::OnClickAmazonBtn);
    t.Method("OnClickHelpBtn", &RedPaperHwOpenWindow::OnClickHelpBtn);
    t.Method("OnClickCloseBtn", &RedPaperHwOpenWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(RedPaperHwOpenWindow);

namespace {
constexpr int BI_GAME_REDPAPER_HW_REQUEST = 204460068;
constexpr int BI_GAME_REDPAPER_HW_RECEIVE = 204460069;
constexpr int BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW = 204460070;

// A prefab without an animator, or without a "play" state, just shows the parts unanimated.
void PlayParts(engine::GameObject* parts) {
    parts->SetActive(true);
    if (auto* ani = parts->GetComponent<engine::Animator>(); ani && ani->HasState("play")) ani->Play("play");
}
}  // namespace

void RedPaperHwOpenWindow::Awake() {
    BaseWindow::Awake();
    amountThisTimeText = Bind<engine::Text>("content/amountThisTimeText");
    amountTotalText = Bind<engine::Text>("content/amountTotalText");
    amountTargetText = Bind<engine::Text>("content/amountTargetText");
    leveltargetText = Bind<engine::Text>("content/leveltargetText");
    loadingImg = BindObject("content/loadingImg");
    parts = BindObject("content/parts");
    a_btnNode = BindObject("content/a_btnNode");
    i_btnNode = BindObject("content/i_btnNode");
}

void RedPaperHwOpenWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    model = &RedPaperConfigModel::Instance();
    engine::Debug::Log("Open redpaper {}", RedPaperHwText::Level());
    // OnClose clears this flag again, so the two must stay paired.
    model->openWindowIsShow = true;
    amountTarget = model->AmountTarget();
    // With the feature on already, nothing has to be fetched first. Otherwise the window waits,
    // and the packet opens only if the profile reply carries a setting.
    if (model->HasNewRedenvelope()) {
        TryOpenRedpaper();
        return;
    }
    SetWaiting(true);
    if (!BoundAccount::Has()) return;  // waits; the close button lets the bar go on
    // The reply may come after the window is gone or closed. The Ref lets the callback see that,
    // and isShown stops a closed window from opening a packet nobody sees.
    engine::Ref<RedPaperHwOpenWindow> self(this);
    NetworkManager::Instance().Request(ProtocolCmd::profile_setup, nullptr, [self](const Json& result) {
        engine::Debug::Log("layerDataBack --------------> redenvelope_setting");
        const Json* setting = NodelEx::Get(result, "redenvelope_setting");
        if (!setting || !self || !self->isShown) return;
        // The setting goes into the model first, because TryOpenRedpaper reads the mode, the
        // amounts and the threshold from there.
        self->model->UpdateConfig(*setting);
        self->TryOpenRedpaper();
    });
}

// Takes the owed packet off the books, then branches on the mode for the current level. The local
// branch has its amounts at once; the server branch only registers and asks, and OnOpenDataBack
// fills them in. The target, the animation and the buttons are set for both, so they show even
// while the amounts are still loading.
void RedPaperHwOpenWindow::TryOpenRedpaper() {
    // Set before any work and not reset in this class, so one window object opens one packet,
    // whichever path calls first.
    if (_opened) return;
    _opened = true;
    // Paid here in the save of the balance, or by the server, which counts its own.
    OwedRewards::TakePacket();
    const int level = RedPaperHwText::Level();
    if (model->IsLocalMode(level)) {
        // A balance of -1 was never set: it counts as nothing.
        Money::Cents balance = std::fabs(model->AmountTotal() + 1) < 0.1f ? 0 : model->AmountTotalCents();
        // The count of packets paid so far selects the amount; when the model has none for it, the
        // packet is worth 0.
        Money::Cents thisTime = model->LocalAmount(model->LocalMoneyTime()).value_or(0);
        // A packet that would reach the maximum pays nothing, not a part. With a maximum of 5000
        // cents and a balance of 4900, a packet of 99 is paid, since 4999 stays below, but one of
        // 100 becomes 0.
        if (thisTime < 0 || model->MoneyMaxCents() <= balance + thisTime) thisTime = 0;  // the cap
        model->AmountThisTime(Money::ToFloat(thisTime));
        amountTarget = Money::ToFloat(model->ThresholdCents());
        SetWaiting(false);
        balance += thisTime;
        // The count moves on only for a packet that paid, so a capped or empty one leaves the next
        // opening at the same place in the list.
        model->RecordOpened(balance, model->LocalMoneyTime() + (thisTime > 0 ? 1 : 0));
        _paid = thisTime > 0;
        amountTotal = Money::ToFloat(balance);
        amountThisTime = Money::ToFloat(thisTime);
        // Saved before anything is shown or logged. TakePacket ran earlier, so the debt taken off
        // and the new balance are in the same save.
        model->Save();
        ShowAmounts(thisTime, balance);
        BIClientLog::GAME_REDPAPER_OPEN_SUCCESS("local", Money::Text(thisTime), Money::Text(balance),
                                                std::to_string(RedPaperHwText::PacketScore()));
        // Its sync went into the outbox with the record: it reaches the server once bound.
        BIClientLog::BI_COMMON(BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW, {"local"});
        BIClientLog::HW_REDPAPER_OPEN_WINDOW_DATA_BACK(Money::Text(balance), Money::Text(thisTime), "local");
    } else {
        SetWaiting(true);
        // The listener goes in before the request, so an answer cannot arrive unheard.
        RegisterListener(ProtocolCmd::Notice::redenvelope_open,
                         Action::Bind(this, &RedPaperHwOpenWindow::OnOpenDataBack));
        // Durable: asked for now or, offline, once bound; the model books the server's answer.
        if (BoundAccount::Has()) BIClientLog::NO_PARAM_LOG(BI_GAME_REDPAPER_HW_REQUEST);
        model->RequestOpen();
        BIClientLog::BI_COMMON(BI_GAME_REDPAPER_HW_OPEN_WINDOW_SHOW, {"server"});
    }
    // A threshold of zero or less would let any balance pass the test in OnClickWithdraw, so the
    // fallback replaces it.
    if (amountTarget <= 0) amountTarget = RedPaperConfigModel::kFallbackThreshold;
    ShowTarget();
    PlayParts(parts);
    a_btnNode->SetActive(true);
    i_btnNode->SetActive(false);
}

// Shows the server's answer to the opening. Nothing changes unless the status is true, the amount
// is positive and this window has not paid yet, so a refusal leaves it waiting and a repeated
// notice does not alter the amounts.
void RedPaperHwOpenWindow::OnOpenDataBack(const Payload& payload) {
    engine::Debug::Log("data back");
    const Json& r = payload.IsJson() ? payload.AsJson() : Json();
    const Money::Cents thisTime = Money::FromJson(NodelEx::Get(r, "qqq"));
    if (!_paid && NodelEx::GetBool(r, "status") && thisTime > 0) {
        _paid = true;
        SetWaiting(false);
        const Money::Cents balance = Money::FromJson(NodelEx::Get(r, "total_qqq"));
        Money::Cents target = Money::FromJson(NodelEx::Get(r, "max_qqq"));
        // An answer without a usable "max_qqq" gets the same fallback threshold as the opening.
        if (target <= 0) target = Money::FromFloat(RedPaperConfigModel::kFallbackThreshold);
        amountThisTime = Money::ToFloat(thisTime);
        amountTotal = Money::ToFloat(balance);
        amountTarget = Money::ToFloat(target);
        ShowAmounts(thisTime, balance);
        ShowTarget();
        model->AmountThisTime(amountThisTime);  // the balance and count are the model's to book
        BIClientLog::GAME_REDPAPER_OPEN_SUCCESS("server", Money::Text(thisTime), Money::Text(balance),
                                                std::to_string(RedPaperHwText::PacketScore()));
        BIClientLog::HW_REDPAPER_OPEN_WINDOW_DATA_BACK(Money::Text(balance), Money::Text(thisTime), "server");
    }
    // Logged for each reply, also one that was refused or repeated.
    BIClientLog::BI_COMMON(BI_GAME_REDPAPER_HW_RECEIVE, {});
}

// The loading image and the two amounts exclude each other: one side shows while the other is
// hidden.
void RedPaperHwOpenWindow::SetWaiting(bool waiting) {
    loadingImg->SetActive(waiting);
    amountThisTimeText->gameObject()->SetActive(!waiting);
    amountTotalText->gameObject()->SetActive(!waiting);
}

void RedPaperHwOpenWindow::ShowAmounts(Money::Cents thisTime, Money::Cents balance) {
    amountThisTimeText->text = RedPaperHwText::Amount("RBopen1_stn1", thisTime);
    amountTotalText->text = RedPaperHwText::Amount("RBopen1_stn2", balance);
}

void RedPaperHwOpenWindow::ShowTarget() {
    amountTargetText->text = RedPaperHwText::Amount("RBopen1_stn3", Money::FromFloat(amountTarget));
    leveltargetText->gameObject()->SetActive(true);
    // The threshold line shows only while the feature is on; the points to the next packet show
    // either way.
    amountTargetText->gameObject()->SetActive(model->HasNewRedenvelope());
    leveltargetText->text = RedPaperHwText::NextPacket(RedPaperHwText::PointsToNextPacket());
}

void RedPaperHwOpenWindow::OnClickWithdraw(const char* platform, const char* log) {
    engine::Debug::Log("{}", log);
    BIClientLog::HW_REDPAPER_CLICK_BTN("open", platform, Money::Text(Money::FromFloat(amountTotal)));
    // Compared in cents, as equal amounts must pass: a target of 20.00 is met by a total of 20.00.
    // Until a server reply arrives, amountTotal is still 0 and the click gives the tip.
    if (Money::FromFloat(amountTarget) <= Money::FromFloat(amountTotal)) {
        ViewHelper::Instance().PopupWindow<RedPaperHwWithdrawWindow>();
        // This window closes only when the withdrawal window opens; after the tip it stays.
        Close();
    } else {
        RedPaperHwText::Tip("RBC_tips_unquali");
    }
}

void RedPaperHwOpenWindow::OnClickHelpBtn() {
    ViewHelper::Instance().PopupWindow<RedPaperHwHelpWindow>();
}

void RedPaperHwOpenWindow::OnClose() {
    BaseWindow::OnClose();
    // The model is set in OnShow, so a window closed without having been shown has no flag to
    // clear and no packet to drop.
    if (model) {
        model->openWindowIsShow = false;
        // Dismissed before it opened: it does not come back.
        if (!_opened && OwedRewards::TakePacket()) model->Save();
    }
    const int opened = model ? model->LocalMoneyTime() : 0;
    const auto& rate = LayerConfigModel::Instance().Config();
    // The prompt needs the switch on and the count of packets listed in rateArray: with 2 and 5
    // listed, a count of 5 prompts and 3 does not.
    const bool ratePrompt = rate.rateSwitch && std::find(rate.rateArray.begin(), rate.rateArray.end(),
                                                         opened) != rate.rateArray.end();
    // The rating window lets the bar go on when it closes; without one the bar goes on now.
    bool rateShown = false;
    if (ratePrompt) {
        engine::Debug::Log("弹窗出现!");
        rateShown = ViewHelper::Instance().PopupWindow("GameRateWindow") != nullptr;
    }
    // Exactly one side must release the bar. A rating window that was due but could not be opened
    // counts as none, so the bar is not left stuck.
    if (!rateShown) SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, false);
    // A server reply that comes later no longer reaches this window; the model still books it.
    RemoveAllListener();
}
