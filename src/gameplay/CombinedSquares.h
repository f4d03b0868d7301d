#pragma once
// A piece: unit squares on an inner node ("scalenode") that sits small in its slot, grows to board
// size under the finger when picked up, follows the pointer, and is placed or flies back on release.
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"

class MatrixData;
class Square;

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class CombinedSquares : public engine::Component,
                        public engine::IPointerDownHandler,
                        public engine::IPointerUpHandler,
                        public engine::IDragHandler {
    BP_TYPE(CombinedSquares)
  public:
    static constexpr float kSlotScale = 0.45f;  // the inner node's scale while the piece rests in a slot

    const MatrixData* matrix = nullptr;               // shared shape record
    std::vector<Square*> squares;                     // matrix order: rows bottom up, columns left to right
    std::vector<std::vector<Square*>> squaresMatrix;  // [row][col], null at empty cells
    std::string squarePrefab = "prefabs/game/square";
    int slot = 0;
    engine::RectTransform* scaleRectTransform = nullptr;
    engine::RectTransform* rectTransform_ = nullptr;
    bool touchEnabled = true;
    bool inDrag = false;
    int pointerId = -1;

    void init(const MatrixData* mdata);
    void PlayEnter();
    void Disappear();
    void GotoTrashBin();
    void SetEnable(bool enable);
    engine::Vector3 GetCenter() const;
    bool CanPlaceDown();
    void PlaceDown();
    void ReturnSlot();
    // The square at piece cell (r, c), or null.
    Square* SquareAt(int r, int c) const;

    // Picked by keys instead of a finger: the same hold, with the piece at board size centred on
    // `world` (no lift above a finger). False when the piece may not be picked.
    static constexpr int kKeysPointer = -2;
    bool PickUpByKeys(engine::Vector3 world);
    // Moves a piece held by keys so that its centre is at `world`; the drag test follows.
    void MoveHeldTo(engine::Vector3 world);
    // Lets go as a finger would: placed when it fits, else back to its slot.
    void Release();
    // Back to its slot, every preview ended.
    void Cancel();

    void Awake() override;
    void Update() override;
    void OnPointerDown(engine::PointerEventData& e) override;
    void OnDrag(engine::PointerEventData& e) override;
    void OnPointerUp(engine::PointerEventData& e) override;

  private:
    void PickUp(int pointer, engine::Vector2 scaleNodeAt);
    void LetGo(bool mayPlace);
    engine::Vector3 _touchstartpos;
    engine::Vector2 _touchpos;
    engine::Vector2 _offsetdelta{0, 180};
    engine::Vector2 _offsetpos;
    engine::Ref<engine::GameObject> _preParent;
};
