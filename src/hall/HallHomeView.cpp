/*
 * Runs the home screen by joining button clicks and game notices to the banner ad, the cash button
 * and the windows. Start fills the score, asks for the banner and the layer config, then registers
 * the listeners that keep banner and cash button current. OnDisable drops those listeners. Each
 * click handler acts first and logs to analytics, except the cash button, which logs before its
 * window opens.
 */
#include "hall/HallHomeView.h"

#include <string>

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "config/LayerConfigModel.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Text.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "hall/StatisticsWindow.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwOpen2Window.h"
#include "ui/GameLoadingScene.h"
#include "ui/GameSetting.h"
#include "ui/ViewHelper.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(HallHomeView, ViewComponent) {
    t.Method("OnClickStartBtn", &HallHomeView::OnClickStartBtn);
    t.Method("OnClickSettingBtn", &HallHomeView::OnClickSettingBtn);
    t.Method("OnClickRedPaper", &HallHomeView::OnClickRedPaper);
    t.Method("OnClickStatsBtn", &HallHomeView::OnClickStatsBtn);
}

void HallHomeView::Awake() {
    ViewComponent::Awake();
    scoreCount = Bind<engine::Text>("best/scoreCount");
}

void HallHomeView::Start() {
    // Read once per start; no listener here refreshes the score.
    scoreCount->text = std::to_string(PlayerDataModel::Instance().data().highscore);
    ShowCashBtn();
    MopexController::Instance().CheckAndShowBannerAd(kBannerPos, kBannerName);
    LayerConfigModel::Instance().RequestLayer();
    RegisterListener(QoConst::Event::NOTICE_MOPEX_LOAD_BANNER_SUCCESS,
                     Action::Bind(this, &HallHomeView::OnBannerLoaded));
    RegisterListener(GameEvent::CLASSIC_INFO_WINDOW_SHOW,
                     Action::Bind(this, &HallHomeView::OnInfoWindowShow));
    RegisterListener(GameEvent::CLASSIC_INFO_WINDOW_CLOSE,
                     Action::Bind(this, &HallHomeView::OnInfoWindowClose));
    RegisterListener(QoConst::Event::NOTICE_USERLAYER_CHANGE, Action::Bind(this, &HallHomeView::ShowCashBtn));
}

// Serves both as a direct call from Start and as the layer-change handler, so the payload is
// ignored. A layout without the button is accepted.
void HallHomeView::ShowCashBtn(const Payload&) {
    if (engine::GameObject* cash = gameObject()->Find("redPaperBtn"))
        cash->SetActive(RedPaperConfigModel::Instance().CampaignOn());
}

void HallHomeView::OnDisable() {
    ViewComponent::OnDisable();
    RemoveAllListener();
}

void HallHomeView::OnBannerLoaded(const Payload&) {
    auto& ads = MopexController::Instance();
    // A load can finish when a banner is already up or not allowed, so both are checked before
    // showing.
    if (!ads.BannerIsShow() && ads.CanShowBanner()) ads.CheckAndShowBannerAd(kBannerPos, kBannerName);
}

void HallHomeView::OnInfoWindowShow(const Payload&) {
    if (MopexController::Instance().BannerIsShow()) MopexController::Instance().hideBannerAd();
}

void HallHomeView::OnInfoWindowClose(const Payload&) {
    // Closing a window while the banner is still up asks for nothing, which avoids a second
    // request.
    if (!MopexController::Instance().BannerIsShow())
        MopexController::Instance().CheckAndShowBannerAd(kBannerPos, kBannerName);
}

void HallHomeView::OnClickStartBtn() {
    auto& ads = MopexController::Instance();
    // The banner is taken down before the loading scene starts, so it does not stay over the
    // switch to the game.
    if (ads.BannerIsShow()) ads.hideBannerAd();
    GameSetting::Instance().fadeOutClip();
    GameLoadingScene::Show(&GameLoadingScene::GoToGame, SwitchSceneData{LoadingType::defaultType, true});
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"hall_home", "start"});
    BIClientLog::BI_COMMON(BiEventLevel::BI_START_LEVEL,
                           {std::to_string(PlayerDataModel::Instance().data().currentLevel)});
}

void HallHomeView::OnClickSettingBtn() {
    ViewHelper::Instance().PopupWindow("SettingWindow", {Payload(false)});
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"hall_home", "setting"});
}

void HallHomeView::OnClickStatsBtn() {
    ViewHelper::Instance().PopupWindow<StatisticsWindow>();
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {"hall_home", "statistics"});
}

void HallHomeView::OnClickRedPaper() {
    // Checked again on click, because the button's visibility is refreshed only at start and on a
    // layer change, and the campaign state may differ by then.
    if (!RedPaperConfigModel::Instance().CampaignOn()) return;
    BIClientLog::REDBAG_CLICK_BTN("0", "0");
    ViewHelper::Instance().PopupWindow<RedPaperHwOpen2Window>();
}
