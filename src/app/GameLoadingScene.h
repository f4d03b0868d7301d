#pragma once
// The loading screen that covers every scene change. Its overlay (the curtain and the first-start
// background) and the hall scene come later: for now a change waits as long as the curtain takes to
// close, then passes through the empty "loading" scene, and the way to the hall leads back into the
// game scene.
#include <functional>

enum class LoadingType { none = 0, defaultType = 1, refresh = 2, login = 3, Build = 4 };

// What a scene change asks of the loading screen. `login` selects the first-start background.
struct SwitchSceneData {
    LoadingType type = LoadingType::defaultType;
    bool isEnterGame = false;
};

class GameLoadingScene {
  public:
    static constexpr float kCoverTime = 0.4f;  // seconds of game time until the screen counts as covered
    static constexpr const char* kGameScene = "classicgame";

    // Calls `showEndCal` once the screen is covered; a scene change before then cancels it.
    static void Show(std::function<void()> showEndCal, SwitchSceneData data = {});
    static void GoToHall();
    static void GoToGame();
};
