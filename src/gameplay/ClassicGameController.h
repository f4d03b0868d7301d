#pragma once
// The root of the game scene: ties the board to the HUD and to the player's record.
#include "engine/Component.h"
#include "engine/Object.h"

class ChessBoard;
class CombinedSquares;

namespace engine {
class RectTransform;
}

class ClassicGameController : public engine::Component {
    BP_TYPE(ClassicGameController)
  public:
    ChessBoard* chessBoard = nullptr;
    engine::Ref<CombinedSquares> currentBrick;  // the piece being dragged

    bool UpdateDrag(CombinedSquares* cs);
    void PlaceDown(CombinedSquares* cs);
    void SetBrick(CombinedSquares* cs) { currentBrick = cs; }
    // The layer above everything that a dragged piece moves into; null when the scene has none.
    engine::RectTransform* GetOverlay() const;

    void Awake() override;
    void OnDestroy() override;
};
