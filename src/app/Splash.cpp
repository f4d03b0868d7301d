/*
 * Looks up the consent panel in the start scene and gives it a static callback. A refusal quits; a
 * consent raises the loading overlay, starts the SDK login and sends the player on to the hall.
 */
#include "app/Splash.h"

#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "app/GameLogin.h"
#include "app/PrivacyPanel.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "ui/GameLoadingScene.h"

using Script::BI::BIClientLog;

BP_REGISTER_COMPONENT(Splash, engine::Component) {}

void Splash::Awake() {
    // The log switch stays with the command line (--log): it is off unless asked for.
    engine::Application::SetTargetFrameRate(60);
}

void Splash::Start() {
    engine::GameObject* g = engine::Engine::Get().scenes().Find("privacyPanel");
    privacyPanel = g ? g->GetComponent<PrivacyPanel>() : nullptr;
    // The panel's answer is the only way on from here, so a scene without one fails at once.
    if (!privacyPanel) throw engine::BindError("privacyPanel: no PrivacyPanel in the start scene");
    privacyPanel->CheckPrivacy(&Splash::OnConsent);
}

void Splash::OnConsent(bool given) {
    if (!given) {
        engine::Application::Quit();
        // Keeps the analytics records and the login below from running after a refusal, should
        // Quit come back to its caller.
        return;
    }
    // The overlay's records are analytics too: they wait for the consent.
    if (!GameLoadingScene::Exists()) {
        // The two records bracket the overlay's creation; an overlay that already exists logs
        // neither.
        BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_LOAD_LOADING_START, {});
        GameLoadingScene::Instance();
        BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_LOAD_LOADING_SUCCESS, {});
    }
    GameLogin::Instance().LoginForSdk();
    GameLoadingScene::Show(&GameLoadingScene::GoToHall, SwitchSceneData{LoadingType::login, false});
}
