/*
 * Runs the settings window, opened either from the hall or from a running game. OnShow takes that
 * choice from its parameter and adapts the buttons, the layout and the ad slot to it; OnClose
 * undoes its registrations. Most buttons act at once, but retry and home first store their action
 * in _continue and play an interstitial. Whatever the ad reports, the outcome handlers run that
 * action, which ends by closing the window.
 */
#include "app/SettingWindow.h"

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "app/GameRateWindow.h"
#include "app/KeysWindow.h"
#include "app/LinkOpener.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "platform/Settings.h"
#include "player/PlayerDataModel.h"
#include "sdk/SDKBaseInfo.h"
#include "ui/GameLoadingScene.h"
#include "ui/GameSetting.h"
#include "ui/ImageFlowLight.h"
#include "ui/ViewFactory.h"
#include "ui/ViewHelper.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

// The registry knows the handlers by these strings; renaming a method in C++ alone does not change
// the name it is looked up by.
BP_REGISTER_COMPONENT(SettingWindow, BaseWindow) {
    t.Method("OnClickSoundBtn", &SettingWindow::OnClickSoundBtn);
    t.Method("OnClickCloseBtn", &SettingWindow::OnClickCloseBtn);
    t.Method("OnClickHelpBtn", &SettingWindow::OnClickHelpBtn);
    t.Method("OnClickAccessBtn", &SettingWindow::OnClickAccessBtn);
    t.Method("OnClickKeysBtn", &SettingWindow::OnClickKeysBtn);
    t.Method("OnClickRateBtn", &SettingWindow::OnClickRateBtn);
    t.Method("OnClickFkBtn", &SettingWindow::OnClickFkBtn);
    t.Method("OnClickRetryBtn", &SettingWindow::OnClickRetryBtn);
    t.Method("OnClickRetryConfirmBtn", &SettingWindow::OnClickRetryConfirmBtn);
    t.Method("OnClickRetryCancelBtn", &SettingWindow::OnClickRetryCancelBtn);
    t.Method("OnClickHomeBtn", &SettingWindow::OnClickHomeBtn);
    t.Method("OnClickTermsBtn", &SettingWindow::OnClickTermsBtn);
    t.Method("OnClickPrivacyBtn", &SettingWindow::OnClickPrivacyBtn);
}
BP_REGISTER_WINDOW(SettingWindow);

void SettingWindow::Awake() {
    BaseWindow::Awake();
    btnRetry = BindObject("content/btnRetry");
    btnHome = BindObject("content/btnHome");
    btnFk = BindObject("content/btnFk");
    btnRate = BindObject("content/btnRate");
    iconSound = BindObject("content/btnSound/iconSound");
    iconNoSound = BindObject("content/btnSound/iconNoSound");
    idText = Bind<engine::Text>("content/footer/idText");
    versionText = Bind<engine::Text>("content/footer/versionText");
    _panel = BindObject("content/panel")->transform();
    _footer = BindObject("content/footer")->transform();
    confirmRestart = BindObject("content/confirmRestart");
    // The question starts hidden and appears when retry is pressed over a board with squares.
    confirmRestart->SetActive(false);
    // The layout's own size and position, read once before OnShow alters them. Each show computes
    // from these, so opening the window repeatedly does not shrink the panel further.
    _gamePanelSize = _panel->sizeDelta();
    _gamePanelPos = _panel->anchoredPosition();
    infoAdBgNode = BindObject("infoAdBgNode");
    infoAdBgImage = BindObject("infoAdBgNode/infoAdBgImage");
    infoAd.Bind(*this);
}

void SettingWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    ImageFlowLight::StartAll(gameObject());  // a window is loaded hidden, which ends its lights' sweeps
    // Without a boolean as first parameter, isGaming keeps the value it had.
    if (!param.empty() && param[0].IsBool()) isGaming = param[0].AsBool();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    BIClientLog::BI_COMMON(BiEventLevel::BI_SETTING_WINDOW_SHOW, {});
    btnRetry->SetActive(isGaming);
    btnHome->SetActive(isGaming);
    btnFk->SetActive(false);
    btnRate->SetActive(true);
    // Without the game's row of buttons the panel closes up over the footer.
    const float raise = isGaming ? 0 : kGameRowHeight;
    _panel->SetSizeDelta({_gamePanelSize.x, _gamePanelSize.y - raise});
    _panel->SetAnchoredPosition({_gamePanelPos.x, _gamePanelPos.y + raise / 2});
    _footer->SetAnchoredPosition({0, raise});
    idText->text = "ID:" + std::to_string(Script::Sdk::SDKBaseInfo::UserInfo::userId);
    versionText->text = std::string("Version:") + QoConst::NowVersion;
    UpdateSoundIcons();
    // The position and name must be set before Show, which works on this same slot.
    infoAd.position = isGaming ? "GameSettingInfo" : "HallSettingInfo";
    infoAd.name = isGaming ? "setting_inside" : "setting_hall";
    // The background is visible just when the slot reports that it shows an ad, so no empty frame
    // is left behind.
    infoAdBgNode->SetActive(infoAd.Show(this));
    // Keeps the icons right when the sound is switched elsewhere while the window is open. OnClose
    // removes the registration and the next show makes it again.
    RegisterListener(QoConst::Event::NOTICE_SOUND_EFFECT_SWITCH_CHANGE,
                     Action::Bind(this, &SettingWindow::UpdateSoundIcons));
}

// The counterpart of OnShow: it announces the closing, drops the window's listeners and hides the
// ad, which would otherwise remain after its window.
void SettingWindow::OnClose() {
    BaseWindow::OnClose();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    RemoveAllListener();
    InfoAdSlot::Hide();
}

// Exactly one of the two icons is active, and the music flag alone decides which.
void SettingWindow::UpdateSoundIcons() {
    const bool on = GameSetting::Instance().isMusic;
    iconSound->SetActive(on);
    iconNoSound->SetActive(!on);
}

void SettingWindow::OnClickSoundBtn() {
    auto& setting = GameSetting::Instance();
    setting.init();
    // The flags change first, because the icons, the music state and the save that follow all work
    // from the new values.
    setting.isMusic = !setting.isMusic;
    setting.isEffect = !setting.isEffect;
    UpdateSoundIcons();
    setting.SetMusicState(setting.isMusic);
    setting.save();
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Mode(), "sound"});
}

void SettingWindow::OnClickCloseBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Mode(), "close"});
    Close();
}

void SettingWindow::OnClickHelpBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Mode(), "help"});
    // By name: the help window belongs to the hall, which this window does not depend on.
    if (!ViewHelper::Instance().PopupWindow(kHelpWindow, {}))
        engine::Debug::LogError("SettingWindow: the help window did not open");
}

void SettingWindow::OnClickAccessBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Mode(), "accessibility"});
    if (!ViewHelper::Instance().PopupWindow(kAccessWindow, {}))
        engine::Debug::LogError("SettingWindow: the accessibility window did not open");
}

void SettingWindow::OnClickKeysBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Mode(), "keys"});
    ViewHelper::Instance().PopupWindow<KeysWindow>({});
}

void SettingWindow::OnClickRateBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {Mode(), "rate"});
    GameRateWindow::OpenStorePage();
}

void SettingWindow::OnClickTermsBtn() {
    LinkOpener::Open(platform::GetSettings().termsOfServiceUrl);
}

void SettingWindow::OnClickPrivacyBtn() {
    LinkOpener::Open(platform::GetSettings().privacyPolicyUrl);
}

namespace {
// A missing board counts as empty. The search ends at the first cell that is not 0.
bool BoardHasSquares() {
    const auto& board = PlayerDataModel::Instance().data().chessboard;
    if (!board) return false;
    for (int r = 0; r < board->rows(); ++r)
        for (int c = 0; c < board->cols(); ++c)
            if ((*board)(r, c) != 0) return true;
    return false;
}
}  // namespace

void SettingWindow::OnClickRetryBtn() {
    // Asks first when there are squares to lose. With an empty board the restart goes ahead as if
    // it had been confirmed.
    if (confirmRestart && BoardHasSquares()) {
        confirmRestart->SetActive(true);
        return;
    }
    OnClickRetryConfirmBtn();
}

// Hides the question and nothing else: no ad is played and the game goes on as it was.
void SettingWindow::OnClickRetryCancelBtn() {
    if (confirmRestart) confirmRestart->SetActive(false);
}

// Reached from the question's confirm button or directly from OnClickRetryBtn, so the question may
// or may not be showing.
void SettingWindow::OnClickRetryConfirmBtn() {
    if (confirmRestart) confirmRestart->SetActive(false);
    insertName = "setting_retry";
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"inside_setting", "retry"});
    BIClientLog::BI_COMMON(BiEventLevel::BI_START_LEVEL,
                           {std::to_string(PlayerDataModel::Instance().data().currentLevel)});
    // Has to be in place before the ad is requested, since the outcome handlers run whatever it
    // holds. The restart itself waits for one of them.
    _continue = [this] { Restart(); };
    PlayInsertVideo("SettingRetryInsert");
}

// Takes the same path as retry with another name and action. Both share insertName and _continue,
// so the later choice replaces the earlier one.
void SettingWindow::OnClickHomeBtn() {
    insertName = "setting_home";
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"inside_setting", "home"});
    _continue = [this] { BackToHall(); };
    PlayInsertVideo("SettingBackHomeInsert");
}

// The ad controller's one interstitial flow; a play it cannot start is reported as this window's.
void SettingWindow::PlayInsertVideo(const std::string& adPos) {
    // insertName is passed along here and read again by the outcome handlers for their log
    // entries, so it must be set before this call.
    MopexController::Instance().PlayInsertVideo(
        adPos, insertName, static_cast<ViewComponent*>(this), "SettingWindow",
        Action::Bind(this, &SettingWindow::OnInsertSuccess), Action::Bind(this, &SettingWindow::OnInsertFail),
        Action::Bind(this, &SettingWindow::OnInsertClose));
}

// Each outcome runs `_continue`, which closes the window and with it these registrations: a later
// event of the same ad finds nobody.
void SettingWindow::OnInsertFail() {
    // The ad's failure is logged and the player's choice still goes through; a missing ad does not
    // block a restart or the way home.
    BIClientLog::PLAY_AD_FAIL(insertName, "");
    if (_continue) _continue();
}

void SettingWindow::OnInsertClose() {
    BIClientLog::PLAY_INSERT_CLOSE(insertName);
    if (_continue) _continue();
}

void SettingWindow::OnInsertSuccess() {
    BIClientLog::PLAY_AD_SUCCESS(insertName, "");
    // Goes on as soon as success is reported, without waiting for the close event.
    if (_continue) _continue();
}

// The window does not reset the game itself: it sends the notification and leaves the restart to
// whoever listens.
void SettingWindow::Restart() {
    SendNotification(GameEvent::CLASSIC_GAME_RESTART);
    Close();
}

void SettingWindow::BackToHall() {
    GameSetting::Instance().fadeOutClip();
    // Passes GoToHall as a function for the loading scene to use, so the scene change is started
    // here before this window closes.
    GameLoadingScene::Show(&GameLoadingScene::GoToHall, SwitchSceneData{LoadingType::defaultType, false});
    Close();
}
