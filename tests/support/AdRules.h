#pragma once
// Ad rules for scene tests: the display configuration goes in as a server layer would set it, and
// interstitials can be let through whatever the pacing says; and the test ads as they are on screen.
#include <functional>
#include <string>
#include <utility>

#include "ads/AdsConfigModel.h"
#include "ads/MopexController.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/SceneManager.h"
#include "engine/ui/Canvas.h"

namespace testsupport {

// The ad rules' layer `id` with this display configuration ("switch", "startLevel", "maxAdsTimes").
inline void UseAdDisplay(const Json& display, const std::string& id = "test") {
    AdsConfigModel::Instance().OnConfigDataBack(
        Json{{"rule_result", {{id, true}}}, {"rule_config", {{id, {{"display", display}}}}}});
}

// The real rules, except that every interstitial may show; `played` hears each one counted.
inline MopexController::Sources EveryInterstitial(std::function<void(const std::string&)> played = {}) {
    MopexController::Sources s = MopexController::DefaultSources();
    s.insertRules = [](const std::string&, double) { return MopexController::CheckResult{}; };
    if (played) s.afterInsertPlay = std::move(played);
    return s;
}

// The root of a test ad's canvas on screen ("TestAdOverlay", "TestAdBanner", ...), or null.
inline engine::GameObject* TestAdOnScreen(const std::string& name = "TestAdOverlay") {
    for (auto* c : engine::FindObjectsOfType<engine::Canvas>())
        if (c->gameObject()->name == name) return c->gameObject();
    return nullptr;
}

}  // namespace testsupport
