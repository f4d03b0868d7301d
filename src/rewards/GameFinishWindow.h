#pragma once
// The result of a game: its score and the way to the next level. The game behind is reset as soon as
// it shows; its buttons start again or go back to the hall, each after a possible interstitial.
#include <functional>
#include <string>

#include "rewards/InfoAdSlot.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Image;
class Text;
}  // namespace engine

class GameFinishWindow : public BaseWindow {
    BP_TYPE(GameFinishWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_finish_window";

    // Views, bound by name.
    engine::Text* score = nullptr;
    engine::Text* needScore = nullptr;
    engine::Text* title = nullptr;
    engine::Image* progress = nullptr;
    engine::GameObject* cashNode = nullptr;
    engine::GameObject* giftNode = nullptr;
    InfoAdSlot infoAd{"GameFinishInfo", "end"};

    int _lastScore = 0;
    std::string windowName;           // analytics name of the pressed button
    std::function<void()> _continue;  // what follows the interstitial step

    void Awake() override;
    // param: [final score].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;
    void OnDisable() override;

    void OnClickRetryBtn();
    void OnClickHomeBtn();
    void OnClickCloseBtn();

    // The interstitial between this window and what follows; `_continue` runs however it ends.
    void PlayInsertVideo(const std::string& adPos, const std::string& name);
    void OnInsertFail();
    void OnInsertClose();
    void OnInsertSuccess();

  private:
    void LeaveForHall(const char* name, const char* button, const char* adPos);
    void Continue();
    void Restart();
    void BackToHall();
};
