#pragma once
// Offered at game over: watch a rewarded ad to go on with the same board and score, or let the
// countdown run out (or close) and see the result window.
#include <string>

#include "engine/tween/Tweener.h"
#include "rewards/InfoAdSlot.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Image;
}  // namespace engine

class GameReviveWindow : public BaseWindow {
    BP_TYPE(GameReviveWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_revive_window";
    static constexpr const char* kAdPos = "GameReviveReward";
    static constexpr const char* kReviveTimesKey = "Revive_Times";  // lifetime presses, logged up to 3

    // Views, bound by name.
    engine::Image* progress = nullptr;  // the countdown ring
    engine::GameObject* adBtn = nullptr;
    engine::GameObject* grayBtn = nullptr;
    InfoAdSlot infoAd{"GameReviveInfo", "revive"};

    int countDownTime = 10;  // seconds; the template may set another value
    int _lastScore = 0;
    engine::TweenerPtr _tween;  // the countdown

    void Awake() override;
    // param: [score].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void OnClickAdBtn();
    void OnClickGrayBtn();
    void OnClickCloseBtn();

    // Outcome of the revive ad.
    void OnRewardSuccess();
    void OnRewardFail();
    void OnRewardClose();

    bool CountdownPaused() const;

  private:
    void StartCountdown();
    void SetCountdownRunning(bool running);
};
