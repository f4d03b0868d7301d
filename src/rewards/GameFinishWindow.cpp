/*
 * Shows the result of a finished game and leads on to a restart or to the hall. OnShow fills the
 * score and level bar from the player's record, then resets the game behind as its last step. Each
 * button first stores its continuation in `_continue` and then asks for an interstitial. All three
 * ad outcomes end in Continue, so the player moves on even when the ad fails. `windowName` carries
 * the pressed button's analytics name from the click to the fail and close reports.
 */
#include "rewards/GameFinishWindow.h"

#include <algorithm>

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "ui/GameLoadingScene.h"
#include "ui/GameSetting.h"
#include "ui/ViewFactory.h"
#include "ui/Word.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(GameFinishWindow, BaseWindow) {
    t.Method("OnClickRetryBtn", &GameFinishWindow::OnClickRetryBtn);
    t.Method("OnClickHomeBtn", &GameFinishWindow::OnClickHomeBtn);
    t.Method("OnClickCloseBtn", &GameFinishWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(GameFinishWindow);

void GameFinishWindow::Awake() {
    BaseWindow::Awake();
    title = Bind<engine::Text>("content/title");
    score = Bind<engine::Text>("content/score");
    needScore = Bind<engine::Text>("content/level/needScore");
    progress = Bind<engine::Image>("content/level/bar/progress");
    cashNode = BindObject("content/level/cashNode");
    giftNode = BindObject("content/level/giftNode");
    infoAd.Bind(*this);
}

void GameFinishWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    // Without an integer in param[0] the earlier `_lastScore` stays, which is 0 on a new window.
    if (!param.empty() && param[0].IsInt()) _lastScore = param[0].AsInt();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);

    // The bar works on the total over all games, not on the score of this one. With a level
    // running from 100 to 300 and a total of 150, `needScore` reads 150 and the bar is filled to
    // 50 / 200 = 0.25.
    const auto& data = PlayerDataModel::Instance().data();
    const int level = data.currentLevel;
    const int total = data.totalscore;
    auto& levels = LevelScoreModel::Instance();
    const int next = levels.GetNextLevelScore(level);
    const int start = levels.GetCurrentStartLevelScore(level);
    score->text = std::to_string(_lastScore);
    needScore->text = std::to_string(next - total);
    // A level without width (thresholds saturated at the top) reads as empty, never as NaN.
    const float fill =
        next > start ? static_cast<float>(total - start) / static_cast<float>(next - start) : 0;
    // The clamp covers a total outside the level's range: below its start the bar is empty, at or
    // past the next threshold it is full.
    progress->SetFillAmount(std::clamp(fill, 0.0f, 1.0f));

    // Exactly one of the two nodes shows: the cash model decides for this level, and the gift
    // takes its place otherwise.
    const bool cash = RedPaperConfigModel::Instance().CheckLevelHallCanShowRedPaper(level);
    cashNode->SetActive(cash);
    giftNode->SetActive(!cash);
    infoAd.Show(this);
    title->text = Word::GetWord(QoConst::UpdateHighScore ? "Block_new_score" : "Block_good_job");
    BIClientLog::BI_COMMON(BiEventLevel::BI_FINISH_WINDOW_SHOW,
                           {std::to_string(_lastScore), std::to_string(next - total),
                            std::to_string(total - start), std::to_string(next - start)});
    // The reset comes after the figures above were read and logged. The controller can be absent,
    // hence the check.
    if (ClassicGameController* game = GlobalHelper::Instance().classicGameController.get()) game->ResetGame();
}

void GameFinishWindow::OnClose() {
    BaseWindow::OnClose();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    RemoveAllListener();
    InfoAdSlot::Hide();
}

// Repeats the listener removal of OnClose, so that a window disabled without being closed drops
// its listeners too.
void GameFinishWindow::OnDisable() {
    BaseWindow::OnDisable();
    RemoveAllListener();
}

// [SECTION] Buttons

void GameFinishWindow::OnClickRetryBtn() {
    windowName = "end_retry";
    SendNotification(GameEvent::CLASSIC_GAME_RESTART);
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"end_retry", "retry"});
    BIClientLog::BI_COMMON(BiEventLevel::BI_START_LEVEL,
                           {std::to_string(PlayerDataModel::Instance().data().currentLevel)});
    // Stored before the ad is requested, so that it is in place however early an outcome arrives.
    _continue = [this] { Restart(); };
    PlayInsertVideo("FinishRetryInsert", windowName);
}

void GameFinishWindow::OnClickHomeBtn() {
    LeaveForHall("end_home", "home", "FinishBackHomeInsert");
}

void GameFinishWindow::OnClickCloseBtn() {
    LeaveForHall("end", "close", "FinishCloseInsert");
}

// Both leave for the hall; the game behind starts afresh for the next visit.
void GameFinishWindow::LeaveForHall(const char* name, const char* button, const char* adPos) {
    // Set before PlayInsertVideo, since OnInsertFail and OnInsertClose report under this name and
    // not under one handed to them.
    windowName = name;
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {name, button});
    _continue = [this] { BackToHall(); };
    PlayInsertVideo(adPos, windowName);
    // Sent without waiting for the ad's outcome; only the move to the hall itself waits in
    // `_continue`.
    SendNotification(GameEvent::CLASSIC_GAME_RESTART);
}

// [SECTION] Interstitial

// The ad controller's one interstitial flow; a play it cannot start is reported under the button's name.
void GameFinishWindow::PlayInsertVideo(const std::string& adPos, const std::string& name) {
    MopexController::Instance().PlayInsertVideo(adPos, name, static_cast<ViewComponent*>(this), name,
                                                Action::Bind(this, &GameFinishWindow::OnInsertSuccess),
                                                Action::Bind(this, &GameFinishWindow::OnInsertFail),
                                                Action::Bind(this, &GameFinishWindow::OnInsertClose));
}

// A failed interstitial must not hold the player here: it is logged and the stored step runs as
// after a success.
void GameFinishWindow::OnInsertFail() {
    engine::Debug::Log("InsertVideo——————————————after window insert play fail");
    BIClientLog::PLAY_AD_FAIL(windowName, "");
    Continue();
}

void GameFinishWindow::OnInsertClose() {
    engine::Debug::Log("InsertVideo——————————————after window insert play close");
    BIClientLog::PLAY_INSERT_CLOSE(windowName);
    Continue();
}

void GameFinishWindow::OnInsertSuccess() {
    engine::Debug::Log("InsertVideo——————————————after window insert play success");
    Continue();
}

// [SECTION] Continuations

void GameFinishWindow::Continue() {
    // Calling an empty std::function throws, so an outcome with no button pressed before it does
    // nothing.
    if (_continue) _continue();
}

void GameFinishWindow::Restart() {
    SendNotification(GameEvent::CLASSIC_GAME_RESTART);
    Close();
}

// Starts the fade of the sound and the loading scene first, and closes this window last.
void GameFinishWindow::BackToHall() {
    GameSetting::Instance().fadeOutClip();
    GameLoadingScene::Show(&GameLoadingScene::GoToHall, SwitchSceneData{LoadingType::defaultType, false});
    Close();
}
