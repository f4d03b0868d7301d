/*
 * Shows the balance, the withdrawal threshold and the points to the next packet, and leads on to
 * the withdrawal window. OnShow picks one of two paths: in the local mode the model's balance is
 * shown at once, otherwise a loading image stands in until the balance notice reaches
 * OnBalanceBack. Both paths end in ShowBalance, and amountTotal and amountTarget then decide what
 * a withdrawal click does. OnClose drops the listeners that OnShow registered.
 */
#include "rewards/RedPaperHwOpen2Window.h"

#include <algorithm>

#include "analytics/BIClientLog.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/QoConst.h"
#include "net/BoundAccount.h"
#include "net/NetworkManager.h"
#include "net/ProtocolCmd.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwHelpWindow.h"
#include "rewards/RedPaperHwText.h"
#include "rewards/RedPaperHwWithdrawWindow.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"
#include "util/NodelEx.h"

using Script::BI::BIClientLog;

BP_REGISTER_COMPONENT(RedPaperHwOpen2Window, BaseWindow) {
    t.Method("OnClickPaypalBtn", &RedPaperHwOpen2Window::OnClickPaypalBtn);
    t.Method("OnClickAmazonBtn", &RedPaperHwOpen2Window::OnClickAmazonBtn);
    t.Method("OnClickHelpBtn", &RedPaperHwOpen2Window::OnClickHelpBtn);
    t.Method("OnClickCloseBtn", &RedPaperHwOpen2Window::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(RedPaperHwOpen2Window);

void RedPaperHwOpen2Window::Awake() {
    BaseWindow::Awake();
    amountTargettext = Bind<engine::Text>("content/amountTargettext");
    amountTotalText = Bind<engine::Text>("content/amountTotalText");
    leveltargetText = Bind<engine::Text>("content/leveltargetText");
    loadingImg = BindObject("content/loadingImg");
    receive_obj = BindObject("content/receive_obj");
    a_btnNode = BindObject("content/a_btnNode");
    i_btnNode = BindObject("content/i_btnNode");
}

void RedPaperHwOpen2Window::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    model = &RedPaperConfigModel::Instance();
    receive_obj->SetActive(false);
    loadingImg->SetActive(true);
    amountTotalText->gameObject()->SetActive(false);
    if (model->IsLocalMode()) {
        // A negative stored balance counts as nothing here: -1 becomes 0.
        amountTotal = std::max(model->AmountTotal(), 0.0f);
        ShowBalance();
    } else {
        // Registered before the request below, so the reply finds its handler in place. Without a
        // bound account nothing is asked, and the loading image stays until a balance notice
        // comes.
        RegisterListener(ProtocolCmd::Notice::redenvelope_balance,
                         Action::Bind(this, &RedPaperHwOpen2Window::OnBalanceBack));
        if (BoundAccount::Has()) NetworkManager::Instance().Request(ProtocolCmd::redenvelope_balance);
        RegisterListener(QoConst::Event::NOTICE_APP_PAUSE,
                         Action::Bind(this, &RedPaperHwOpen2Window::Refresh));
    }
    // Kept as a float for OnClickWithdraw, while the text below is made from the cents directly.
    amountTarget = Money::ToFloat(model->ThresholdCents());
    nextScore = RedPaperHwText::PointsToNextPacket();
    amountTargettext->text = RedPaperHwText::Amount("RBopen1_stn3", model->ThresholdCents());
    leveltargetText->gameObject()->SetActive(true);
    amountTargettext->gameObject()->SetActive(model->HasNewRedenvelope());
    leveltargetText->text = RedPaperHwText::NextPacket(nextScore);
    a_btnNode->SetActive(true);
    i_btnNode->SetActive(false);
}

void RedPaperHwOpen2Window::ShowBalance() {
    loadingImg->SetActive(false);
    amountTotalText->gameObject()->SetActive(true);
    amountTotalText->text =
        RedPaperHwText::Balance("RBopen1_stn1", std::max<Money::Cents>(Money::FromFloat(amountTotal), 0));
}

void RedPaperHwOpen2Window::OnBalanceBack(const Payload& payload) {
    const Json& r = payload.IsJson() ? payload.AsJson() : Json();
    // A reply without "qqq" carries no balance: the view stays as it is, still loading if no
    // earlier reply came.
    if (!NodelEx::Get(r, "qqq")) return;
    amountTotal = model->AmountTotal();  // the model booked the server's balance and what is on its way
    ShowBalance();
}

// Runs on the app's pause notice in the server mode. The balance is asked for only with a bound
// account, the status in either case; a new balance comes back through OnBalanceBack.
void RedPaperHwOpen2Window::Refresh(const Payload&) {
    if (BoundAccount::Has()) NetworkManager::Instance().Request(ProtocolCmd::redenvelope_balance);
    model->RequestRedpaperStatus();
}

void RedPaperHwOpen2Window::OnClickWithdraw(const char* platform, const char* log) {
    engine::Debug::Log("{}", log);
    BIClientLog::HW_REDPAPER_CLICK_BTN("open2", platform, Money::Text(Money::FromFloat(amountTotal)));
    // Both sides are turned into cents first, so the test does not hang on float noise, and
    // reaching the threshold exactly is enough: 20.00 against 20.00 opens the withdrawal window,
    // 19.99 gives the tip.
    if (Money::FromFloat(amountTotal) >= Money::FromFloat(amountTarget)) {
        ViewHelper::Instance().PopupWindow<RedPaperHwWithdrawWindow>();
    } else {
        RedPaperHwText::Tip("RBC_tips_unquali");
    }
}

void RedPaperHwOpen2Window::OnClickHelpBtn() {
    ViewHelper::Instance().PopupWindow<RedPaperHwHelpWindow>();
}

void RedPaperHwOpen2Window::OnClose() {
    BaseWindow::OnClose();
    // OnShow registers its listeners again at the next showing, so they must go here or each
    // notice would be handled twice.
    RemoveAllListener();
}
