/*
 * Offers a number of one item, a change or a trash bin, in return for a rewarded video. OnShow
 * settles `_type` and draws the amount; Position, Name and Amount all derive from `_type`, so the
 * ad position, the analytics name and the grant stay in step. OnClickAdBtn starts the video and
 * only OnRewardSuccess grants. A failed or closed video leaves the window open, while the close
 * and no-thanks buttons leave without a grant.
 */
#include "rewards/GameItemWindow.h"

#include <algorithm>
#include <string>

#include "ads/AdsConfigModel.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "gameplay/ItemCtrl.h"
#include "player/PlayerDataModel.h"
#include "rewards/RewardAdButton.h"
#include "ui/ViewFactory.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(GameItemWindow, BaseWindow) {
    t.Method("OnClickAdBtn", &GameItemWindow::OnClickAdBtn);
    t.Method("OnClickCloseBtn", &GameItemWindow::OnClickCloseBtn);
    t.Method("OnClickNoThanksBtn", &GameItemWindow::OnClickNoThanksBtn);
}
BP_REGISTER_WINDOW(GameItemWindow);

namespace {
// A video always pays something, even when the reward table has no amount for the position.
int Draw(const char* position) {
    // Zero and negative amounts both become 1; a table amount of 3 is offered as 3.
    const int n = AdsConfigModel::Instance().GetRewardCountByADPos(position);
    if (n > 0) return n;
    engine::Debug::LogWarning("GameItemWindow: no reward amount for {}; offering 1", position);
    return 1;
}
}  // namespace

void GameItemWindow::Awake() {
    BaseWindow::Awake();
    changeItem = Bind<ItemCtrl>("content/changeItem");
    trashBinItem = Bind<ItemCtrl>("content/trashBinItem");
    infoAdBgNode = BindObject("infoAdBgNode");
    infoAd.Bind(*this);
}

const char* GameItemWindow::Position() const {
    // Whatever is not TrashBin counts as ChangeItem, here and in Name and Amount. A third kind of
    // item would need a branch in each of them.
    return _type == GameItemType::TrashBin ? kTrashBinAdPos : kChangeAdPos;
}

const char* GameItemWindow::Name() const {
    return _type == GameItemType::TrashBin ? "inside_delete" : "inside_refresh";
}

int GameItemWindow::Amount() const {
    return _type == GameItemType::TrashBin ? _adTrashBinCount : _adChangeCount;
}

void GameItemWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    // A missing parameter, one that is not an integer or an unknown item value all fall back to
    // ChangeItem.
    _type = !param.empty() && param[0].IsInt() && param[0].AsInt() == static_cast<int>(GameItemType::TrashBin)
                ? GameItemType::TrashBin
                : GameItemType::ChangeItem;
    const bool trash = _type == GameItemType::TrashBin;
    trashBinItem->gameObject()->SetActive(trash);
    changeItem->gameObject()->SetActive(!trash);
    if (trash) {
        // Drawn once per show and kept, so that the amount on screen is the one OnRewardSuccess
        // grants.
        _adTrashBinCount = Draw(kTrashBinAdPos);
        trashBinItem->SetCount(_adTrashBinCount);
    } else {
        _adChangeCount = Draw(kChangeAdPos);
        changeItem->SetCount(_adChangeCount);
    }
    BIClientLog::REWARD_WINDOW_SHOW(Name(), "1");
    // The frame shows only when the native ad does, or an empty border would be left.
    infoAdBgNode->SetActive(infoAd.Show(this));
}

void GameItemWindow::OnClose() {
    BaseWindow::OnClose();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    InfoAdSlot::Hide();
    RemoveAllListener();
}

void GameItemWindow::OnClickAdBtn() {
    const char* funnel = _type == GameItemType::TrashBin ? "Get_Delete" : "Get_Refresh";
    RewardAdButton{Name(), Position(), funnel, kFailName}.Press(
        this, Action::Bind(this, &GameItemWindow::OnRewardSuccess),
        Action::Bind(this, &GameItemWindow::OnRewardFail),
        Action::Bind(this, &GameItemWindow::OnRewardClose));
}

void GameItemWindow::OnRewardSuccess() {
    // One video, one grant: the window goes with its subscriptions.
    if (!isShown) return;
    // The amount comes from the field filled at show; drawing again here could give a number the
    // player was not offered.
    const int amount = Amount();
    RewardAdButton::Grant({{_type, amount}});
    engine::Debug::Log("Add item count {}{}", GameItemTypeName(_type), amount);
    auto& ads = AdsConfigModel::Instance();
    // The position's reward count is reset only after a completed video, so declining or failing
    // leaves it as it was.
    ads.ResetRewardCount(Position());
    ads.AddIncentiveUseTime(Position());
    Close();
}

// The window stays open with the same offer, so the player can press again or decline.
void GameItemWindow::OnRewardFail() {
    engine::Debug::Log("play fail");
    RewardAdButton::ShowFailTip();
}

void GameItemWindow::OnRewardClose() {
    engine::Debug::Log("play close");
}

void GameItemWindow::OnClickCloseBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Name(), "close"});
    Close();
}

// Does the same as the close button; only the logged button name differs.
void GameItemWindow::OnClickNoThanksBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Name(), "no_thanks"});
    Close();
}
