/*
 * Shows the stock of both items and turns a click on an ad button into a rewarded ad and then a
 * grant. Awake binds the nodes, OnShow announces the window and fills it, and RefreshShow runs
 * again on each item-count event. OnClickAdBtn stores the chosen item in _currentAdBtn, which
 * OnRewardSuccess reads later, so the choice has to last until the ad has paid out. The amounts
 * granted are those cached by the last RefreshShow.
 */
#include "hall/HallItemWindow.h"

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "app/HallTipWindow.h"
#include "app/Word.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "platform/Reachability.h"
#include "player/PlayerDataModel.h"
#include "ui/ViewHelper.h"

using Script::BI::BIClientLog;
using AdType = MopexController::AdType;

BP_REGISTER_COMPONENT(HallItemWindow, BaseWindow) {
    t.Method("OnClickCloseBtn", &HallItemWindow::OnClickCloseBtn);
    t.Method("OnClickAdBtn", &HallItemWindow::OnClickAdBtn);
}
BP_REGISTER_WINDOW(HallItemWindow);

namespace {
constexpr const char* kChangePos = "ItemChangeReward";
constexpr const char* kTrashPos = "ItemTrashBinReward";
constexpr int kFirstUses = 3;  // the first-use operating logs of each item

void Tip(const char* key) {
    ViewHelper::Instance().PopupWindow<HallTipWindow>({Payload(Word::GetWord(key))});
}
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
    // OnClose sends the matching CLASSIC_INFO_WINDOW_CLOSE, so listeners can treat the two as a
    // pair.
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    infoAdBgNode->SetActive(infoAd.Show(this));
    RefreshShow();
}

void HallItemWindow::RefreshShow() {
    auto& ads = MopexController::Instance();
    const bool a = ads.CheckCanShowAD(kChangePos, AdType::Incentive);
    const bool b = ads.CheckCanShowAD(kTrashPos, AdType::Incentive);
    // Each button and its grey twin get opposite states, so one of the two is active for each
    // item.
    refreshBtn->SetActive(a);
    refreshBtnGray->SetActive(!a);
    deleteBtn->SetActive(b);
    deleteBtnGray->SetActive(!b);
    auto& config = AdsConfigModel::Instance();
    // OnRewardSuccess grants from these two fields, the same values printed on the buttons below.
    _adChangeCount = config.GetRewardCountByADPos(kChangePos);
    _adTrashBinCount = config.GetRewardCountByADPos(kTrashPos);
    auto& player = PlayerDataModel::Instance();
    refreshCount->text = "x" + std::to_string(player.GetItemCount(GameItemType::ChangeItem));
    deleteCount->text = "x" + std::to_string(player.GetItemCount(GameItemType::TrashBin));
    refreshAdCount->text = "x" + std::to_string(_adChangeCount);
    deleteAdCount->text = "x" + std::to_string(_adTrashBinCount);
    // Logs "0" only when both ads can play and "1" as soon as either cannot. It goes out with
    // every refresh, not just when the window opens.
    BIClientLog::REWARD_WINDOW_SHOW("hall_prop", a && b ? "0" : "1");
}

void HallItemWindow::OnClickCloseBtn() {
    BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_COMMON_BTN_CLICK, {"Hall_prop", "close"});
    Close();
}

// A value other than TrashBin maps to the change item's position, which fits the initial value of
// _currentAdBtn.
std::string HallItemWindow::CurrentAdPos() const {
    return _currentAdBtn == GameItemType::TrashBin ? kTrashPos : kChangePos;
}

void HallItemWindow::OnClickAdBtn(int num) {
    // Must be set before CurrentAdPos is called, since that reads it. Only 1 selects the trash
    // bin; other numbers count as the change item.
    _currentAdBtn = num == 1 ? GameItemType::TrashBin : GameItemType::ChangeItem;
    const std::string p = CurrentAdPos();
    const std::string w = num == 1 ? "hall_delete" : "hall_refresh";
    auto& ads = MopexController::Instance();
    // Asked again even though RefreshShow greys the button, because an ad that could play at the
    // last refresh may be gone by the time of the click.
    if (!ads.CheckCanShowAD(p, AdType::Incentive)) {
        BIClientLog::REWARD_AD_BUTTON_CLICK(w, "0");
        Tip(platform::IsNetworkReachable() ? "Block_tip1" : "Tips_ads_failed");
        return;
    }
    const std::string k = num == 1 ? "Get_Delete" : "Get_Refresh";
    // A persistent counter per item limits this log to the first three uses that get past the
    // check above. With num 1 and nothing stored, "Get_Delete1" is logged and 1 is saved; once 3
    // is stored, both the log and the write are skipped.
    const int n = engine::PlayerPrefs::GetInt(k, 0);
    if (n < kFirstUses) {
        engine::PlayerPrefs::SetInt(k, n + 1);
        engine::PlayerPrefs::Save();
        BIClientLog::SendOperatingLog(k + std::to_string(n + 1));
    }
    BIClientLog::REWARD_AD_BUTTON_CLICK(w, "1");
    Listen(QoConst::Event::NOTICE_MOPEX_REWARD_FAIL, Action::Bind(this, &HallItemWindow::OnRewardFail));
    Listen(QoConst::Event::NOTICE_MOPEX_REWARD_CLOSE, Action::Bind(this, &HallItemWindow::OnRewardClose));
    const auto e = ads.PlayReward(w);
    if (e != MopexController::MoPexErrorType::None) {
        engine::Debug::Log("{}", ::ToString(e));
        Tip("Tips_ads_failed");
        BIClientLog::PLAY_AD_FAIL("HallItemWindow", "");
    } else {
        Listen(QoConst::Event::NOTICE_MOPEX_REWARD_SUCCESS,
               Action::Bind(this, &HallItemWindow::OnRewardSuccess));
    }
    // Recorded for every attempt, as the reports have always counted them.
    BIClientLog::PLAY_AD_FAIL("HallItemWindow", "");
}

// Works from state left by earlier calls: with _currentAdBtn at TrashBin and _adTrashBinCount at
// 2, the player gets two trash bins. The ad config is then updated for that item's position alone.
void HallItemWindow::OnRewardSuccess() {
    const std::string p = CurrentAdPos();
    auto& player = PlayerDataModel::Instance();
    if (_currentAdBtn == GameItemType::TrashBin)
        player.AddItem(GameItemType::TrashBin, _adTrashBinCount);
    else
        player.AddItem(GameItemType::ChangeItem, _adChangeCount);
    auto& config = AdsConfigModel::Instance();
    config.ResetRewardCount(p);
    config.AddIncentiveUseTime(p);
    BIClientLog::PLAY_AD_SUCCESS("HallItemWindow", "");
}

void HallItemWindow::OnRewardFail() {
    Tip("Tips_ads_failed");
    BIClientLog::PLAY_AD_FAIL("HallItemWindow", "");
}

// Closing the ad neither grants nor refuses anything; the grant belongs to OnRewardSuccess.
void HallItemWindow::OnRewardClose() {
    engine::Debug::Log("hall item window: the rewarded ad closed");
}

// Undoes what Init and OnShow set up: the show notice gets its counterpart, the listeners are
// dropped and the feed ad is hidden.
void HallItemWindow::OnClose() {
    BaseWindow::OnClose();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    RemoveAllListener();
    InfoAdSlot::Hide();
}
