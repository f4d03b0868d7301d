/*
 * Takes a withdrawal from the choice of platform to the server's answer. OnShow copies the
 * threshold and balance from the model and selects the first platform; a pay button then checks
 * the typed address and hands over to RequestWithdraw. The request goes out through the model and
 * its answer returns as a notice to OnWithdrawBack, which reports the result and, when the reply
 * carries the end flag, saves it and fetches the new balance. The record and help buttons just
 * open their windows.
 */
#include "rewards/RedPaperHwWithdrawWindow.h"

#include <regex>

#include "analytics/BIClientLog.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "net/TCP.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwHelpWindow.h"
#include "rewards/RedPaperHwListWindow.h"
#include "rewards/RedPaperHwText.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"
#include "util/NodelEx.h"

using Script::BI::BIClientLog;

BP_REGISTER_COMPONENT(RedPaperHwWithdrawWindow, BaseWindow) {
    t.Method("OnClickPlatformBtn", &RedPaperHwWithdrawWindow::OnClickPlatformBtn);
    t.Method("OnClickPPBtn", &RedPaperHwWithdrawWindow::OnClickPPBtn);
    t.Method("OnClickAMBtn", &RedPaperHwWithdrawWindow::OnClickAMBtn);
    t.Method("OnClickRecordBtn", &RedPaperHwWithdrawWindow::OnClickRecordBtn);
    t.Method("OnClickHelpBtn", &RedPaperHwWithdrawWindow::OnClickHelpBtn);
    t.Method("OnClickCloseBtn", &RedPaperHwWithdrawWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(RedPaperHwWithdrawWindow);

// Accepts one address with optional blanks around it. The part before the @ may have dotted
// pieces, at least one domain label must follow, and the ending has two to five word characters. A
// plus sign before the @ or an ending of six letters is therefore refused.
bool RedPaperHwWithdrawWindow::IsEmail(const std::string& text) {
    // Longer than any address can be: refused before the pattern sees it.
    if (text.size() > 320) return false;
    // Static, so the pattern is compiled at the first call and reused, as building a regex is
    // costly.
    static const std::regex pattern(R"(^\s*([A-Za-z0-9_-]+(\.\w+)*@(\w+\.)+\w{2,5})\s*$)");
    return std::regex_match(text, pattern);
}

void RedPaperHwWithdrawWindow::Awake() {
    BaseWindow::Awake();
    amountTotalText = Bind<engine::Text>("content/amountTotalText");
    amountTargetText = Bind<engine::Text>("content/amountTargetText");
    platformBtnBg = {BindObject("content/platforms/pp/bg"), BindObject("content/platforms/am/bg")};
    btnPP = BindObject("content/btnPP");
    btnAM = BindObject("content/btnAM");
    input = Bind<engine::InputField>("content/input");
}

void RedPaperHwWithdrawWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    model = &RedPaperConfigModel::Instance();
    // Must be reset before the OnClickPlatformBtn call below: on a second showing typeIndex could
    // still be 0, and the call would return early without setting up the buttons and the input.
    typeIndex = -1;
    amountTarget = Money::ToFloat(model->ThresholdCents());
    amountTotal = model->AmountTotal();
    ShowBalance();
    amountTargetText->text = RedPaperHwText::Amount("RBC_amount1", model->ThresholdCents());
    OnClickPlatformBtn(0);
}

void RedPaperHwWithdrawWindow::ShowBalance() {
    amountTotalText->text = RedPaperHwText::Amount("RBC_opt_title2", Money::FromFloat(amountTotal));
}

void RedPaperHwWithdrawWindow::OnClickPlatformBtn(int index) {
    engine::Debug::Log("on click platform btn {}", index);
    // Choosing the current platform again does nothing, which also keeps the address already
    // typed. Other values than 0 and 1 have no button.
    if (index == typeIndex || index < 0 || index > 1) return;
    for (int i = 0; i < 2; ++i)
        platformBtnBg[static_cast<size_t>(i)]->SetActive(i == index);
    btnPP->SetActive(index == 0);
    btnAM->SetActive(index == 1);
    // A real change of platform replaces what was typed with the prompt word, so an address meant
    // for one platform is not carried over to the other.
    input->SetText(Word::GetWord("RBC_email"));
    typeIndex = index;
}

void RedPaperHwWithdrawWindow::OnClickPPBtn() {
    engine::Debug::Log("on click PP btn ");
    BIClientLog::HW_REDPAPER_CLICK_BTN("withdraw", "paypal", Money::Text(Money::FromFloat(amountTotal)));
    // Checked here, before any request; each platform has its own tip for a malformed address.
    if (!IsEmail(input->text())) {
        RedPaperHwText::Tip("RBC_tips_email1");
        return;
    }
    engine::Debug::Log("is email");
    RequestWithdraw("paypal");
}

void RedPaperHwWithdrawWindow::OnClickAMBtn() {
    engine::Debug::Log("on click AM btn ");
    BIClientLog::HW_REDPAPER_CLICK_BTN("withdraw", "amazon", Money::Text(Money::FromFloat(amountTotal)));
    if (!IsEmail(input->text())) {
        RedPaperHwText::Tip("RBC_tips_email2");
        return;
    }
    RequestWithdraw("amazon");
}

void RedPaperHwWithdrawWindow::RequestWithdraw(const char* platform) {
    // Only an account the server has bound can withdraw; anything else would be refused there.
    if (!Utils::TCP::IsConnected() || !BoundAccount::Has()) {
        RedPaperHwText::Tip("RBC_tips_fail");
        return;
    }
    engine::Debug::Log("request withdraw");
    // The amount asked for is the threshold, not the whole balance: with 25.00 in hand and a
    // threshold of 20.00, the request is for 20.00. The fallback stands in when the model gave no
    // positive threshold.
    const Money::Cents threshold =
        Money::FromFloat(amountTarget > 0 ? amountTarget : RedPaperConfigModel::kFallbackThreshold);
    // Through the outbox, so that a reply lost with the connection is not a second withdrawal.
    RegisterListener("Notice_redenvelope_withdraw", Action::From([this](const Payload& p) {
                         // A payload that is not JSON becomes an empty object, so the handler
                         // still has something to look its fields up in.
                         OnWithdrawBack(p.IsJson() ? p.AsJson() : Json::object());
                     }),
                     nullptr, true);
    model->RequestWithdraw(Json{{"qqq", Money::ToDouble(threshold)},
                                {"type", 2},
                                {"account_type", platform},
                                {"email", input->text()}});
}

// Handles the server's answer. The threshold is worked out as in RequestWithdraw, so the log names
// the amount asked for, and the balance logged is the one from before the withdrawal.
void RedPaperHwWithdrawWindow::OnWithdrawBack(const Json& result) {
    const Money::Cents threshold =
        Money::FromFloat(amountTarget > 0 ? amountTarget : RedPaperConfigModel::kFallbackThreshold);
    const std::string balance = Money::Text(Money::FromFloat(amountTotal));
    // A refusal ends here: it is logged and tipped, and neither the model nor the balance shown is
    // touched.
    if (!NodelEx::GetBool(result, "status")) {
        BIClientLog::GAME_REDPAPER_WITHDRAW_FAIL(Money::Text(threshold), balance);
        RedPaperHwText::Tip("RBC_tips_fail1");
        return;
    }
    BIClientLog::GAME_REDPAPER_WITHDRAW_SUCCESS(Money::Text(threshold), balance);
    // Sent on success only, so other parts can react to the withdrawal before the tip opens.
    SendNotification(QoConst::Event::NOTICE_RED_PAPER_HW_WITHDRAW_SUCCESS, true);
    RedPaperHwText::Tip("RBC_tips_succ");
    // Without "is_end" in the reply the flag in the model stays as it was, and no new balance is
    // asked for.
    if (const Json* end = NodelEx::Get(result, "is_end")) {
        model->IsEnd(NodelEx::GetBool(end));
        model->Save();
        // The player may close the window before the balance arrives; the Ref then reads as empty
        // and the callback leaves.
        engine::Ref<RedPaperHwWithdrawWindow> self(this);
        NetworkManager::Instance().Request(ProtocolCmd::redenvelope_balance, nullptr, [self](const Json&) {
            if (!self) return;
            self->amountTotal = RedPaperConfigModel::Instance().AmountTotal();  // booked by the model
            self->ShowBalance();
        });
    }
}

void RedPaperHwWithdrawWindow::OnClickRecordBtn() {
    BIClientLog::GAME_REDPAPER_CLICK_RECORD_BTN();
    // Opens on top of this window, which stays as it is underneath with the address still typed
    // in.
    ViewHelper::Instance().PopupWindow<RedPaperHwListWindow>();
}

void RedPaperHwWithdrawWindow::OnClickHelpBtn() {
    ViewHelper::Instance().PopupWindow<RedPaperHwHelpWindow>();
}
