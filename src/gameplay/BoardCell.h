#pragma once
// One board cell's view. Its look follows its state; the board's two preview events tell it when it
// lies under the dragged piece or in a line the piece would complete.
#include <functional>

#include "engine/Component.h"
#include "engine/Math.h"
#include "events/Payload.h"
#include "gameplay/BoardCellState.h"
#include "gameplay/PieceColors.h"

namespace engine {
class Image;
class RectTransform;
}  // namespace engine

class BoardCell : public engine::Component {
    BP_TYPE(BoardCell)
  public:
    engine::RectTransform* square = nullptr;
    engine::RectTransform* squaregray = nullptr;
    engine::Image* imgsquare = nullptr;
    engine::Image* imgHalo = nullptr;
    engine::Image* imgHaloWrong = nullptr;
    engine::Image* imgHighlight = nullptr;
    engine::Image* imgHint = nullptr;
    int row = 0, col = 0;
    BoardCellState state = BoardCellState::Board;
    bool eliminatelock = false;

    void SetState(BoardCellState s);
    void ClearHalo();
    void HighLight();
    void ClearHighLight();
    void ShowHint(bool show);
    void SetPosition(int r, int c) {
        row = r;
        col = c;
    }
    // The colour of the tile that fills this cell.
    void SetSquareColor(engine::Color c);
    engine::Color SquareColor() const;  // as shown
    const TileColour& squareColour() const { return _colour; }
    static constexpr float kClearSeconds = 0.6f;  // a tile's clear; shorter under reduced motion
    // Clears the cell's tile with its animation after `delay` seconds, then reports once.
    void Eliminate(float delay, std::function<void()> callback);

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    TileColour _colour;
    void ApplyLook(const Payload& = {});
    void OnStateEvent(const Payload& payload);
    void OnEliminateTest(const Payload& payload);
};
