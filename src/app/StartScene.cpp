#include "app/StartScene.h"

#include "app/PrivacyPanel.h"
#include "app/Splash.h"
#include "ui/GameLoadingScene.h"

const std::vector<std::string>& StartScenes() {
    static const std::vector<std::string> scenes = {Splash::kSceneName, GameLoadingScene::kHallScene,
                                                    GameLoadingScene::kGameScene};
    return scenes;
}

StartPlan PlanStart(const std::string& requested, bool autoplay) {
    StartPlan plan;
    // The built-in player never answers the consent for a person: it plays where no one is asked.
    plan.scene =
        !requested.empty() ? requested : (autoplay ? GameLoadingScene::kGameScene : Splash::kSceneName);
    if (plan.scene == Splash::kSceneName) return plan;
    const bool consent = PrivacyPanel::HasConsent();
    plan.quiet = !consent;
    plan.login = consent;
    return plan;
}
