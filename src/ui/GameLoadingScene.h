#pragma once
// The loading overlay that covers every scene change. It is made once from "prefabs/game_loading",
// kept across scene changes and only shown and hidden. A change: Show() covers the screen (the
// curtain closes, or the first-start background appears), 0.4 s later `showEndCal` runs; GoToHall or
// GoToGame pass through the empty "loading" scene to the target, and 0.5 s after it has loaded the
// overlay opens again (Close) and goes away.
#include <functional>
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/ProcessState.h"
#include "util/Timer.h"

namespace engine {
class Animator;
class CanvasGroup;
class GameObject;
}  // namespace engine

enum class LoadingType { none = 0, defaultType = 1, refresh = 2, login = 3, Build = 4 };
enum class loadingSceneStatus { none = 0, enterring = 1, loading = 2, closing = 3, Build = 4 };

// What a scene change asks of the loading screen. `login` selects the first-start background.
struct SwitchSceneData {
    LoadingType type = LoadingType::defaultType;
    bool isEnterGame = false;
};

class GameLoadingScene : public engine::Component {
    BP_TYPE(GameLoadingScene)
  public:
    static constexpr float kCoverTime = 0.4f;  // seconds of game time until the screen counts as covered
    static constexpr float kOpenDelay = 0.5f;  // after the target scene has loaded
    static constexpr float kHideAfter = 1.0f;  // the overlay is gone this long after Close at the latest
    static constexpr const char* kGameScene = "classicgame";
    static constexpr const char* kHallScene = "hall";
    static constexpr const char* kTemplate = "prefabs/game_loading";
    static constexpr const char* kCloseState = "loading_animation_character_close";
    static constexpr const char* kOpenState = "Loading_animation_character_open";

    // The one overlay, made (inactive) on first use.
    static GameLoadingScene& Instance();
    static bool Exists() { return static_cast<bool>(_instance); }

    // Covers the screen, then calls `showEndCal`. While a change waits to start, another Show is
    // ignored, so a second tap never starts a second change.
    static void Show(std::function<void()> showEndCal, SwitchSceneData data = {});
    static void GoToHall();
    static void GoToGame();

    void DoLoading();
    void Close();
    void CloseAniEvent();
    void ForceHide();
    void PreLoad() {}

    loadingSceneStatus status() const { return _status; }
    engine::GameObject* loginBg() const { return _loginBg.get(); }
    engine::GameObject* curtain() const;

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

  private:
    void ShowNow(std::function<void()> showEndCal, SwitchSceneData data);
    static void ChangeScene(const std::string& scene);

    static inline engine::ProcessWide<engine::Ref<GameLoadingScene>> _instance;
    engine::Ref<engine::Animator> bg;
    engine::Ref<engine::GameObject> _loginBg;
    engine::Ref<engine::CanvasGroup> _canvasGroup;
    loadingSceneStatus _status = loadingSceneStatus::none;
    std::function<void()> showEndCal;  // consumed when it runs: one change per Show
    Timer::Ptr _cover;
};
