#pragma once
// The player's statistics, opened from the hall: games played, best and average score, level,
// moves, lines cleared, the best clear of one move and days played, with the date counting began.
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class StatisticsWindow : public BaseWindow {
    BP_TYPE(StatisticsWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/statistics_window";

    engine::Text* games = nullptr;
    engine::Text* best = nullptr;
    engine::Text* average = nullptr;
    engine::Text* level = nullptr;
    engine::Text* moves = nullptr;
    engine::Text* lines = nullptr;
    engine::Text* bestClear = nullptr;
    engine::Text* days = nullptr;
    engine::Text* since = nullptr;
    engine::GameObject* fromSave = nullptr;  // shown when the figures began on an earlier version's save

    void Awake() override;
    void OnShow(const Payload::Array& param) override;
    void OnClickCloseBtn() { Close(); }
};
