#include "app/SettingWindow.h"

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "app/GameSetting.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "player/PlayerDataModel.h"
#include "rewards/InfoAdSlot.h"
#include "ui/ViewFactory.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(SettingWindow, BaseWindow) {
    t.Method("OnClickSoundBtn", &SettingWindow::OnClickSoundBtn);
    t.Method("OnClickRetryBtn", &SettingWindow::OnClickRetryBtn);
    t.Method("OnClickCloseBtn", &SettingWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(SettingWindow);

void SettingWindow::Awake() {
    BaseWindow::Awake();
    btnRetry = BindObject("content/btnRetry");
    iconSound = BindObject("content/btnSound/iconSound");
    iconNoSound = BindObject("content/btnSound/iconNoSound");
}

void SettingWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    if (!param.empty() && param[0].IsBool()) isGaming = param[0].AsBool();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_SHOW);
    BIClientLog::BI_COMMON(BiEventLevel::BI_SETTING_WINDOW_SHOW, {});
    btnRetry->SetActive(isGaming);
    UpdateSoundIcons();
    Listen(QoConst::Event::NOTICE_SOUND_EFFECT_SWITCH_CHANGE,
           Action::Bind(this, &SettingWindow::UpdateSoundIcons));
}

void SettingWindow::OnClose() {
    BaseWindow::OnClose();
    SendNotification(GameEvent::CLASSIC_INFO_WINDOW_CLOSE);
    RemoveAllListener();
    InfoAdSlot::Hide();
}

void SettingWindow::UpdateSoundIcons() {
    const bool on = GameSetting::Instance().isMusic;
    iconSound->SetActive(on);
    iconNoSound->SetActive(!on);
}

void SettingWindow::OnClickSoundBtn() {
    auto& setting = GameSetting::Instance();
    setting.init();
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

void SettingWindow::OnClickRetryBtn() {
    insertName = "setting_retry";
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"inside_setting", "retry"});
    BIClientLog::BI_COMMON(BiEventLevel::BI_START_LEVEL,
                           {std::to_string(PlayerDataModel::Instance().data().currentLevel)});
    _continue = [this] { Restart(); };
    PlayInsertVideo("SettingRetryInsert");
}

void SettingWindow::PlayInsertVideo(const std::string& adPos) {
    auto& ads = MopexController::Instance();
    if (!ads.CheckCanShowADForInsert(adPos)) {
        OnInsertFail();
        return;
    }
    BIClientLog::GOTO_PLAY_INSERT(insertName);
    Listen(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_FAIL, Action::Bind(this, &SettingWindow::OnInsertFail));
    Listen(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_CLOSE,
           Action::Bind(this, &SettingWindow::OnInsertClose));
    const auto e = ads.PlayInterstitial();
    if (e == MopexController::MoPexErrorType::None) {
        InsertAdConfigModel::Instance().AfterPlayProcessData(adPos);
        InsertAdConfigModel::Instance().Save();
        Listen(QoConst::Event::NOTICE_MOPEX_INTERSTITIAL_SUCCESS,
               Action::Bind(this, &SettingWindow::OnInsertSuccess));
    } else {
        engine::Debug::Log("{}", ::ToString(e));
        BIClientLog::PLAY_AD_FAIL("SettingWindow", "");
        OnInsertFail();
    }
}

void SettingWindow::OnInsertFail() {
    BIClientLog::PLAY_AD_FAIL(insertName, "");
    if (_continue) _continue();
}

void SettingWindow::OnInsertClose() {
    BIClientLog::PLAY_INSERT_CLOSE(insertName);
    if (_continue) _continue();
}

void SettingWindow::OnInsertSuccess() {
    BIClientLog::PLAY_AD_SUCCESS(insertName, "");
    if (_continue) _continue();
}

void SettingWindow::Restart() {
    SendNotification(GameEvent::CLASSIC_GAME_RESTART);
    Close();
}
