#pragma once
// The settings window, opened from the game with [true] (and from the hall with [false]): the sound
// switch and, in a game, a restart. The full window (home, help, rating, account, ids) comes later.
#include <functional>
#include <string>

#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
}

class SettingWindow : public BaseWindow {
    BP_TYPE(SettingWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/setting_window";

    // Views, bound by name.
    engine::GameObject* btnRetry = nullptr;
    engine::GameObject* iconSound = nullptr;
    engine::GameObject* iconNoSound = nullptr;

    bool isGaming = false;
    std::string insertName;           // analytics name of the pending interstitial
    std::function<void()> _continue;  // what follows the interstitial

    void Awake() override;
    // param: [isGaming].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void OnClickSoundBtn();
    void OnClickRetryBtn();
    void OnClickCloseBtn();

    void PlayInsertVideo(const std::string& adPos);
    void OnInsertFail();
    void OnInsertClose();
    void OnInsertSuccess();

  private:
    void UpdateSoundIcons();
    void Restart();
    const char* Mode() const { return isGaming ? "inside_setting" : "hall_setting"; }
};
