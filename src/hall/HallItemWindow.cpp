/*
 * Shows the item counts and runs the two rewarded-ad buttons. RefreshShow does the drawing: OnShow
 * calls it, and so does the listener set in Init whenever an item count changes. A click stores
 * the chosen item in _currentAdBtn and hands three callbacks to a RewardAdButton; on success the
 * stored item and the amount cached by the last RefreshShow decide what is granted. OnShow and
 * OnClose announce the window as a pair of notifications.
 */
#include "hall/HallItemWindow.h"

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "player/PlayerDataModel.h"
#include "rewards/RewardAdButton.h"
#include "ui/ViewHelper.h"

using Script::BI::BIClientLog;
using AdType = MopexController::AdType;

BP_REGISTER_COMPONENT(HallItemWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &HallItemWindow::OnClickCloseBtn);
    t.Method("OnClickAdBtn", &HallItemWindow::OnClickAdBtn);
}
BP_REGISTER_WINDOW(HallItemWindow);

namespace {
// Each ad position is the key for the availability check, the reward amount and the use counters
// alike, so a button has to use the same one throughout.
constexpr const char* kChangePos = "ItemChangeReward";
constexpr const char* kTrashPos = "ItemTrashBinReward";
}  // namespace

void HallItemWindow::Awake() {
    BaseWindow::Awake();
    refreshCount = Bind<engine::Text>("content/refresh/refreshCount");
    deleteCount = Bind<engine::Text>("content/delete/deleteCount");
    refreshBtn = BindObject("content/refresh/refreshBtn");
    refreshBtnGray = BindObject("content/refresh/refreshBtnGray");
    deleteBtn = BindObject("content/delete/deleteBtn");
    deleteBtnGray = BindObject("content/delete/deleteBtnGray");
    refreshAdCount = Bind<engine::Text>("content/refresh/refreshBtn/refreshAdCount");
    deleteAdCount = Bind<engine::Text>("content/delete/deleteBtn/deleteAdCount");
    infoAdBgNode = BindObject("infoAdBgNode");
    infoAdBgImage = BindObject("infoAdBgNode/infoAdBgImage");
    infoAd.Bind(*this);
}

void HallItemWindow::Init(const Payload::Array& objects) {
    BaseWindow::Init(objects);
    RegisterListener(GameEvent::CLASSIC_ITEM_COUNT_CHANGE,
                     Action::From([this](const Payload&) { RefreshShow(); }));
}

void HallItemWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    // The ad's background node follows the result of Show, so no empty frame stays on screen when
    // there is no ad to display.
    infoAdBgNode->SetActive(infoAd.Show(this));
    RefreshShow();
}

// Can run many times while the window is open, so it sets both nodes of each pair every time:
// exactly one of the normal and grey buttons is active afterwards.
void HallItemWindow::RefreshShow() {
    auto& ads = MopexController::Instance();
    const bool a = ads.CheckCanShowAD(kChangePos, AdType::Incentive);
    const bool b = ads.CheckCanShowAD(kTrashPos, AdType::Incentive);
    refreshBtn->SetActive(a);
    refreshBtnGray->SetActive(!a);
    deleteBtn->SetActive(b);
    deleteBtnGray->SetActive(!b);
    auto& config = AdsConfigModel::Instance();
    // Kept in fields because OnRewardSuccess grants these amounts, the same ones the labels below
    // show.
    _adChangeCount = config.GetRewardCountByADPos(kChangePos);
    _adTrashBinCount = config.GetRewardCountByADPos(kTrashPos);
    auto& player = PlayerDataModel::Instance();
    refreshCount->text = "x" + std::to_string(player.GetItemCount(GameItemType::ChangeItem));
    deleteCount->text = "x" + std::to_string(player.GetItemCount(GameItemType::TrashBin));
    refreshAdCount->text = "x" + std::to_string(_adChangeCount);
    deleteAdCount->text = "x" + std::to_string(_adTrashBinCount);
    // "0" is reported when both ads can play, otherwise "1": with a true and b false it is "1".
    // This goes out on every refresh, not just on opening.
    BIClientLog::REWARD_WINDOW_SHOW("hall_prop", a && b ? "0" : "1");
}

void HallItemWindow::OnClickCloseBtn() {
    BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_COMMON_BTN_CLICK, {"Hall_prop", "close"});
    Close();
}

std::string HallItemWindow::CurrentAdPos() const {
    return _currentAdBtn == GameItemType::TrashBin ? kTrashPos : kChangePos;
}

void HallItemWindow::OnClickAdBtn(int num) {
    // The result callbacks take no argument, so the choice has to be stored before Press. A num
    // other than 1 counts as the change item.
    _currentAdBtn = num == 1 ? GameItemType::TrashBin : GameItemType::ChangeItem;
    const bool trash = num == 1;
    RewardAdButton button{trash ? "hall_delete" : "hall_refresh", trash ? kTrashPos : kChangePos,
                          trash ? "Get_Delete" : "Get_Refresh", "HallItemWindow"};
    button.clickAfterCheck = true;
    button.Press(this, Action::Bind(this, &HallItemWindow::OnRewardSuccess),
                 Action::Bind(this, &HallItemWindow::OnRewardFail),
                 Action::Bind(this, &HallItemWindow::OnRewardClose));
}

// Grants first and resets the position's reward count afterwards. The amount comes from the cached
// field, so the player gets what the button promised even though the configuration's count is then
// reset.
void HallItemWindow::OnRewardSuccess() {
    const std::string p = CurrentAdPos();
    const bool trash = _currentAdBtn == GameItemType::TrashBin;
    RewardAdButton::Grant({{_currentAdBtn, trash ? _adTrashBinCount : _adChangeCount}});
    auto& config = AdsConfigModel::Instance();
    config.ResetRewardCount(p);
    config.AddIncentiveUseTime(p);
    BIClientLog::PLAY_AD_SUCCESS("HallItemWindow", "");
}

void HallItemWindow::OnRewardFail() {
    RewardAdButton::ShowFailTip();
    BIClientLog::PLAY_AD_FAIL("HallItemWindow", "");
}

void HallItemWindow::OnRewardClose() {
    engine::Debug::Log("hall item window: the rewarded ad closed");
}

// Undoes what Init and OnShow set up: the closing notice answers the opening one, the listener
// goes, and the info ad is hidden through a static call that needs no slot object.
void HallItemWindow::OnClose() {
    BaseWindow::OnClose();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    RemoveAllListener();
    InfoAdSlot::Hide();
}
