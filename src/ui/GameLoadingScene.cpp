/*
 * Guards and times the overlay that hides a scene change. Three pieces of state steer it:
 * showEndCal is set while a change waits to start, _cover is the timer that will start it, and
 * _status tells a late closing timer whether its closing is still the current one. Show stores the
 * callback and calls DoLoading, which runs it after the cover time; GoToHall and GoToGame load
 * their scene through ViewFactory and end in Close.
 */
#include "ui/GameLoadingScene.h"

#include "analytics/BIClientLog.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Canvas.h"
#include "events/EventManager.h"
#include "events/QoConst.h"
#include "net/TCP.h"
#include "player/PlayerDataModel.h"
#include "ui/ViewFactory.h"

BP_REGISTER_COMPONENT(GameLoadingScene, engine::Component) {}

GameLoadingScene& GameLoadingScene::Instance() {
    if (!_instance) {
        engine::GameObject* g = engine::Template::InstantiateOrThrow(kTemplate, nullptr);
        g->name = "game_loading";
        g->MarkDontDestroyOnLoad();
        g->SetActive(false);
        // Awake sets _instance while the template is instantiated; if it is still empty here, the
        // template carries no such component.
        if (!_instance) throw engine::BindError(std::string(kTemplate) + ": no GameLoadingScene");
    }
    return *_instance;
}

void GameLoadingScene::Awake() {
    _instance = this;
    _canvasGroup = gameObject()->GetComponent<engine::CanvasGroup>();
    bg = Bind<engine::Animator>("bg");
    _loginBg = BindObject("loginBg");
}

void GameLoadingScene::OnDestroy() {
    if (_instance.get() == this) _instance.reset();
}

void GameLoadingScene::OnApplicationQuit() {
    Script::BI::BIClientLog::GAME_APPLICATION_QUIT();
}

engine::GameObject* GameLoadingScene::curtain() const {
    return bg ? bg->gameObject() : nullptr;
}

void GameLoadingScene::Show(std::function<void()> showEndCal, SwitchSceneData data) {
    Instance().ShowNow(std::move(showEndCal), data);
}

void GameLoadingScene::ShowNow(std::function<void()> cb, SwitchSceneData data) {
    // A set callback means a change is pending, unless its timer was cancelled and can no longer
    // run it; then the new change may take over.
    if (showEndCal && !(_cover && _cover->isCancelled())) {
        engine::Debug::Log("loading screen: a change is already on its way; this one is ignored");
        return;
    }
    gameObject()->SetActive(true);
    if (_canvasGroup) _canvasGroup->SetAlpha(1);
    const bool first = data.type == LoadingType::login;
    _loginBg->SetActive(first);
    curtain()->SetActive(!first);
    if (!first) {
        bg->set_enabled(true);
        bg->Play(kCloseState);
    }
    showEndCal = std::move(cb);
    // An empty callback would read as no change pending and make DoLoading return, so a do-nothing
    // one stands in.
    if (!showEndCal) showEndCal = [] {};
    // A cancelled timer left here would make DoLoading drop the new change and hide the overlay.
    _cover.reset();
    DoLoading();
}

// Reached from Show and from the templates' animation events; only the first call of a Show counts.
void GameLoadingScene::DoLoading() {
    if (!showEndCal) return;
    if (_cover && _cover->isCancelled()) {
        // A scene change of someone else's took the wait away: this change will not come.
        showEndCal = nullptr;
        ForceHide();
        return;
    }
    if (_cover && !_cover->isDone()) return;
    _status = loadingSceneStatus::loading;
    _cover = Timer::RegisterOnComplete(
        kCoverTime,
        [this] {
            // Taken out and cleared before the call, so the callback may itself start another
            // Show.
            auto cb = std::move(showEndCal);
            showEndCal = nullptr;
            if (cb) cb();
        },
        gameObject());
}

void GameLoadingScene::ChangeScene(const std::string& scene) {
    ViewFactory::Instance().RunToEmptyScene([scene] {
        ViewFactory::Instance().LoadScene(scene, [] {
            // The overlay may be gone once the scene has loaded, so it is checked here and again
            // after the delay.
            if (!_instance) return;
            Timer::RegisterOnComplete(
                kOpenDelay,
                [] {
                    if (_instance) _instance->Close();
                },
                _instance->gameObject());
        });
    });
}

void GameLoadingScene::GoToHall() {
    if (TCP::IsConnected()) PlayerDataModel::Instance().SyncLocalDataToServer();
    QoConst::IsGaming = false;
    ChangeScene(kHallScene);
}

void GameLoadingScene::GoToGame() {
    QoConst::IsGaming = true;
    ChangeScene(kGameScene);
}

void GameLoadingScene::Close() {
    _status = loadingSceneStatus::closing;
    if (curtain()->activeSelf()) {
        bg->set_enabled(true);
        bg->Play(kOpenState);
    }
    Timer::RegisterOnComplete(
        kHideAfter,
        [this] {
            // A new Show within this second sets the status to loading, so the old timer leaves
            // the overlay up.
            if (gameObject()->activeSelf() && _status == loadingSceneStatus::closing) {
                _status = loadingSceneStatus::none;
                gameObject()->SetActive(false);
            }
        },
        gameObject());
}

// Hides at once and sends the notice. The timer in Close hides without sending it, and does
// nothing when this came first.
void GameLoadingScene::CloseAniEvent() {
    if (curtain()) _status = loadingSceneStatus::none;
    gameObject()->SetActive(false);
    EventManager::Instance().DispatchNotice(QoConst::Event::NOTICE_LOADING_FINISH);
}

void GameLoadingScene::ForceHide() {
    _status = loadingSceneStatus::none;
    gameObject()->SetActive(false);
}
