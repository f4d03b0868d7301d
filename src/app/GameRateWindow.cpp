/*
 * Shows a rating prompt whose three buttons each log a click under the window's name before they
 * act. Refuse and close both end in Close, the one place that sends CLASSIC_SET_PROGRESS_SEQUENCE,
 * so the notification does not depend on which button was used.
 */
#include "app/GameRateWindow.h"

#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "app/LinkOpener.h"
#include "engine/Engine.h"
#include "engine/TypeRegistry.h"
#include "events/GameEvent.h"
#include "platform/Codec.h"
#include "platform/Settings.h"
#include "sdk/AndroidSDKClass.h"
#include "ui/ImageFlowLight.h"
#include "ui/ViewFactory.h"

using Script::BI::BIClientLog;
using sdkMediaInterface::BiEventLevel;

BP_REGISTER_COMPONENT(GameRateWindow, BaseWindow) {
    t.Method("OnClickRateBtn", &GameRateWindow::OnClickRateBtn);
    t.Method("OnClickRefuseBtn", &GameRateWindow::OnClickRefuseBtn);
    t.Method("OnClickCloseBtn", &GameRateWindow::OnClickCloseBtn);
}
BP_REGISTER_WINDOW(GameRateWindow);

bool GameRateWindow::OpenStorePage() {
    // Encoded because the id becomes part of a URL, where reserved characters would change its
    // meaning.
    const std::string id = platform::UrlEncode(Script::Sdk::AndroidSDKClass::UniqueID);
    return LinkOpener::Open(platform::GetSettings().StorePageUrl(id));
}

void GameRateWindow::OnShow(const Payload::Array& param) {
    BaseWindow::OnShow(param);
    ImageFlowLight::StartAll(gameObject());  // a window is loaded hidden, which ends its lights' sweeps
    BIClientLog::BI_COMMON(BiEventLevel::BI_RATE_WINDOW_SHOW, {});
}

void GameRateWindow::Close() {
    BaseWindow::Close();
    // Sent after the base class has handled the closing, so listeners do not hear of it
    // beforehand.
    SendNotification(GameEvent::CLASSIC_SET_PROGRESS_SEQUENCE, Payload(false));
}

void GameRateWindow::OnClickRateBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {windowName, "rate"});
    // The result is not used: the window stays open whether or not the page opened.
    OpenStorePage();
}

void GameRateWindow::OnClickRefuseBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {windowName, "refuse"});
    Close();
}

void GameRateWindow::OnClickCloseBtn() {
    BIClientLog::BI_COMMON(BiEventLevel::BI_COMMON_BTN_CLICK, {windowName, "close"});
    Close();
}
