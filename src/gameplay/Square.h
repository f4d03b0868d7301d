#pragma once
// One unit square of a piece: its look while resting, held or blocked, and the highlight it shows
// when it would help complete a line.
#include <cstdint>

#include "engine/Component.h"
#include "engine/Math.h"
#include "events/Payload.h"
#include "gameplay/PieceColors.h"

namespace engine {
class Image;
}

enum class SquareState : int32_t { Normal = 0, PickUp = 1, NoPlace = 2 };

class Square : public engine::Component {
    BP_TYPE(Square)
  public:
    float width = 0, height = 0;  // from its rectangle when created
    int row = 0, col = 0;         // place in the piece's matrix (row 0 = bottom)
    int boardRow = -1, boardCol = -1;
    engine::Image* image = nullptr;
    engine::Image* imgGray = nullptr;
    engine::Image* imgLight = nullptr;

    void SetState(SquareState s);
    void SetPosition(int r, int c) {
        row = r;
        col = c;
    }
    void SetBoardPosition(int r, int c) {
        boardRow = r;
        boardCol = c;
    }
    void SetColor(engine::Color c);
    const TileColour& colour() const { return _colour; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    TileColour _colour;
    void OnEliminateTest(const Payload& payload);
    void ApplyLook(const Payload& = {});
};
