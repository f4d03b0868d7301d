/*
 * Gives the player a limited time to revive through a rewarded video. OnShow starts a countdown
 * whose end acts like a press on close and opens the result window. Pressing the ad button pauses
 * the countdown while a video plays; a failure lets it run on. A completed video first saves the
 * score and the owed revive, then has the game respawn and closes this window.
 */
#include "rewards/GameReviveWindow.h"

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Image.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "net/TCP.h"
#include "player/OwedRewards.h"
#include "player/PlayerDataModel.h"
#include "rewards/GameFinishWindow.h"
#include "rewards/RewardAdButton.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(GameReviveWindow, BaseWindow) {
    t.Field("countDownTime", &GameReviveWindow::countDownTime);
    t.Method("OnClickAdBtn", &GameReviveWindow::OnClickAdBtn);
    t.Method("OnClickGrayBtn", &GameReviveWindow::OnClickGrayBtn);
    t.Method("OnClickCloseBtn", &GameReviveWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(GameReviveWindow);

namespace {
constexpr const char* kWindowName = "GameReviveWindow";

// A plain function, so that its address can be handed to RewardAdButton as the online check.
bool Connected() {
    return TCP::IsConnected();
}

// Connected, an ad is simply not ready; offline, none can load.
void ShowNoAdTip() {
    RewardAdButton::ShowNoAdTip(&Connected);
}
}  // namespace

void GameReviveWindow::Awake() {
    BaseWindow::Awake();
    progress = Bind<engine::Image>("content/countdown/progress");
    adBtn = BindObject("content/countdown/adBtn");
    grayBtn = BindObject("content/countdown/grayBtn");
    infoAd.Bind(*this);
}

void GameReviveWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    if (!param.empty() && param[0].IsInt()) _lastScore = param[0].AsInt();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    StartCountdown();
    infoAd.Show(this);
    // One of the two buttons shows: the ad button when a video can play, otherwise the gray one,
    // which only explains why there is none. The choice is made once per show.
    const bool canShow = RewardAdButton::CanShow(kAdPos);
    adBtn->SetActive(canShow);
    grayBtn->SetActive(!canShow);
    BIClientLog::BI_COMMON(BiEventLevel::BI_REVIVE_WINDOW_SHOW,
                           {std::to_string(PlayerDataModel::Instance().data().score)});
    BIClientLog::REWARD_WINDOW_SHOW("revive", "1");
}

// Does not send CLASSIC_INFO_WINDOW_CLOSE itself; only the revive path does, after Close.
void GameReviveWindow::OnClose() {
    BaseWindow::OnClose();
    RemoveAllListener();
    InfoAdSlot::Hide();
    // The countdown must go with the window, since its end would otherwise still act as a press on
    // close.
    if (_tween) _tween->Kill(false);
    _tween.reset();
}

void GameReviveWindow::StartCountdown() {
    // A second show starts the time afresh; two countdowns side by side would both end in
    // OnClickCloseBtn.
    if (_tween) _tween->Kill(false);
    progress->SetFillAmount(0);
    // The step checks this reference each time, as the image may be gone while the tween still
    // runs.
    engine::Ref<engine::Image> ring(progress);
    _tween = engine::DOVirtualFloat(0, 1, static_cast<float>(countDownTime), [ring](float v) {
        if (ring) ring->SetFillAmount(v);
    });
    // Linear, so the ring shows the true share of time gone: with 10 seconds it is half full after
    // 5.
    _tween->SetEase(engine::Ease::Linear).SetTarget(this).OnComplete([this] { OnClickCloseBtn(); });
}

// Stops time instead of killing the tween, so the rest is kept: paused 4 seconds into 10, it goes
// on later with 6 left.
void GameReviveWindow::SetCountdownRunning(bool running) {
    if (_tween) _tween->SetTimeScale(running ? 1.0f : 0.0f);
}

// A countdown that has ended or was never started does not count as paused.
bool GameReviveWindow::CountdownPaused() const {
    return _tween && _tween->IsActive() && _tween->timeScale() == 0;
}

void GameReviveWindow::OnClickAdBtn() {
    RewardAdButton button{"revive", kAdPos, kReviveTimesKey, kWindowName};
    button.online = &Connected;
    button.failTipAt = engine::Vector3{0, 400, 0};
    const auto outcome = button.Press(this, Action::Bind(this, &GameReviveWindow::OnRewardSuccess),
                                      Action::Bind(this, &GameReviveWindow::OnRewardFail),
                                      Action::Bind(this, &GameReviveWindow::OnRewardClose));
    // A refused press leaves the countdown as it was, paused or running. A playing video pauses
    // it, and each other outcome lets it run.
    if (outcome != RewardAdButton::Outcome::Refused)
        SetCountdownRunning(outcome != RewardAdButton::Outcome::Playing);
}

void GameReviveWindow::OnRewardSuccess() {
    // Owed in this save; the game pays it as it respawns (or the next start does).
    PlayerDataModel::Instance().data().score = _lastScore;
    // Must come before the save and the save before the respawn event: a run that ends in between
    // then still has the revive on record.
    OwedRewards::OweRevive(_lastScore);
    PlayerDataModel::Instance().Save();
    SendNotification(GameEvent::CLASSIC_GAME_RESPAWN);
    Close();
    // The game goes on without a popup over it: the banner may come back. (Closed the other way, the
    // result window follows and keeps it hidden.)
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    AdsConfigModel::Instance().AddIncentiveUseTime(kAdPos);
    BIClientLog::PLAY_AD_SUCCESS(kWindowName, "");
}

void GameReviveWindow::OnRewardFail() {
    engine::Debug::Log("play fail");
    BIClientLog::PLAY_AD_FAIL(kWindowName, "");
    RewardAdButton::ShowFailTip();
    // The offer is still open after a failure, so the time left starts to run again.
    SetCountdownRunning(true);
}

// An ad closed before it finished leaves the countdown paused: the player goes on with the buttons.
void GameReviveWindow::OnRewardClose() {
    engine::Debug::Log("play close");
}

void GameReviveWindow::OnClickGrayBtn() {
    ShowNoAdTip();
}

void GameReviveWindow::OnClickCloseBtn() {
    // The countdown's end and a press in the same frame must not open two result windows.
    if (!isShown) return;
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"revive", "close"});
    // The score goes along as the first parameter, which GameFinishWindow::OnShow reads as the
    // final score.
    ViewHelper::Instance().PopupWindow<GameFinishWindow>({Payload(_lastScore)});
    Close();
}
