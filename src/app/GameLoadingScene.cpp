/*
 * Changes scenes in two hops, first to an empty scene and then to the target. GoToHall and
 * GoToGame set the shared QoConst::IsGaming flag before the change starts; Show is a separate
 * delay that neither of them calls.
 */
#include "app/GameLoadingScene.h"

#include <string>

#include "engine/Log.h"
#include "events/QoConst.h"
#include "net/TCP.h"
#include "player/PlayerDataModel.h"
#include "ui/ViewFactory.h"
#include "util/Timer.h"

namespace {
// TODO: the hall scene. Until it exists, going home starts a fresh game instead.
constexpr const char* kHallStandIn = GameLoadingScene::kGameScene;

// The second load starts from the first one's callback, so the two never overlap; the name is
// captured by value because the callbacks may outlive this call.
void ChangeScene(const std::string& scene) {
    ViewFactory::Instance().RunToEmptyScene([scene] {
        ViewFactory::Instance().LoadScene(scene, [scene] {
            engine::Debug::Log("loading screen: {} loaded; no overlay to open yet", scene);
        });
    });
}
}  // namespace

void GameLoadingScene::Show(std::function<void()> showEndCal, SwitchSceneData data) {
    engine::Debug::Log("loading screen: no overlay yet ({}), the change starts in {} s",
                       data.type == LoadingType::login ? "first start" : "curtain", kCoverTime);
    Timer::RegisterOnComplete(kCoverTime, [cb = std::move(showEndCal)] {
        if (cb) cb();
    });
}

void GameLoadingScene::GoToHall() {
    if (TCP::IsConnected()) PlayerDataModel::Instance().SyncLocalDataToServer();
    QoConst::IsGaming = false;
    engine::Debug::Log("GoToHall: the hall is not built yet; the game scene opens instead");
    ChangeScene(kHallStandIn);
}

void GameLoadingScene::GoToGame() {
    QoConst::IsGaming = true;
    ChangeScene(kGameScene);
}
