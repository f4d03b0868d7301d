/*
 * Builds a piece's squares from a shape record and carries the piece through a hold, from pick-up
 * to the board or back to its slot. Finger and keys enter by different methods but share PickUp
 * and LetGo, while inDrag and pointerId decide which input may move the piece. The move handlers
 * only set its position; Update has the controller repeat the drag test each frame. Awake must run
 * before init, since it binds the node the squares are built under.
 */
#include "gameplay/CombinedSquares.h"

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/PieceColors.h"
#include "gameplay/Square.h"
#include "player/MatrixData.h"

BP_REGISTER_COMPONENT(CombinedSquares, engine::Component) {
    t.Field("squarePrefab", &CombinedSquares::squarePrefab);
}

namespace {
// Null before the game scene's controller has registered itself and after it is destroyed, so
// callers test it at each use.
ClassicGameController* Controller() {
    return GlobalHelper::Instance().classicGameController.get();
}
}  // namespace

void CombinedSquares::Awake() {
    rectTransform_ = transform();
    scaleRectTransform = BindObject("scalenode")->transform();
}

void CombinedSquares::init(const MatrixData* mdata) {
    // A piece can be given a new shape: the old squares are destroyed while the list still names
    // them.
    for (Square* s : squares)
        engine::Destroy(s->gameObject());
    squares.clear();
    matrix = mdata;
    squaresMatrix.assign(static_cast<size_t>(mdata->height),
                         std::vector<Square*>(static_cast<size_t>(mdata->width)));
    engine::Color color = PieceColors::ForShape(mdata->id);
    for (int r = 0; r < mdata->height; ++r) {
        for (int c = 0; c < mdata->width; ++c) {
            if (mdata->matrix(r, c) != 1) continue;
            engine::GameObject* g =
                engine::Template::InstantiateOrThrow(squarePrefab, scaleRectTransform->gameObject());
            auto* sq = g->GetComponent<Square>();
            if (!sq) throw engine::BindError(squarePrefab + ": the square template has no Square");
            float pw = sq->width + 1, ph = sq->height + 1;
            // Centres the shape on the inner node, with one unit between squares: at width 3 the
            // columns sit at -pw, 0 and pw, at width 2 at -pw/2 and pw/2.
            g->transform()->SetLocalPosition(
                {pw * (c + 0.5f - mdata->width / 2.0f), ph * (r + 0.5f - mdata->height / 2.0f), 0});
            g->transform()->SetLocalScale(engine::Vector3::one());
            sq->SetColor(color);
            sq->SetPosition(r, c);
            squares.push_back(sq);
            squaresMatrix[static_cast<size_t>(r)][static_cast<size_t>(c)] = sq;
        }
    }
}

Square* CombinedSquares::SquareAt(int r, int c) const {
    if (r < 0 || c < 0 || r >= static_cast<int>(squaresMatrix.size())) return nullptr;
    const auto& row = squaresMatrix[static_cast<size_t>(r)];
    return c < static_cast<int>(row.size()) ? row[static_cast<size_t>(c)] : nullptr;
}

void CombinedSquares::PlayEnter() {
    // The entrance scales the outer node, leaving the inner node's slot scale untouched.
    rectTransform_->SetLocalScale({0, 0, 1});
    engine::DOScale(rectTransform_, 1.0f, 0.25f)->SetEase(engine::Ease::OutBack);
}

void CombinedSquares::Disappear() {
    engine::Destroy(gameObject());
}

void CombinedSquares::GotoTrashBin() {
    // Touch goes off first, so the piece cannot be picked up while it shrinks.
    touchEnabled = false;
    engine::DOScale(rectTransform_, 0.0f, 0.25f)->SetEase(engine::Ease::OutBack).OnComplete([this] {
        engine::Destroy(gameObject());
    });
}

void CombinedSquares::SetEnable(bool enable) {
    for (Square* s : squares)
        s->SetState(enable ? SquareState::Normal : SquareState::NoPlace);
    touchEnabled = enable;
}

engine::Vector3 CombinedSquares::GetCenter() const {
    return scaleRectTransform->position();
}

// Runs the same test as each drag frame, so a release is judged by where the squares are now;
// without a controller nothing fits.
bool CombinedSquares::CanPlaceDown() {
    ClassicGameController* c = Controller();
    return c && c->UpdateDrag(this);
}

// The controller has the last word: it removes the piece after a valid move, or calls ReturnSlot
// when the drop is refused.
void CombinedSquares::PlaceDown() {
    if (ClassicGameController* c = Controller()) c->PlaceDown(this);
}

// Undoes PickUp: the parent, the outer node's position, and the inner node's offset and scale.
void CombinedSquares::ReturnSlot() {
    if (engine::GameObject* parent = _preParent.get()) gameObject()->SetParent(parent, true);
    engine::DOMove(rectTransform_, _touchstartpos, 0.05f);
    engine::DOLocalMove(scaleRectTransform, {0, 0, 0}, 0.05f);
    engine::DOScale(scaleRectTransform, kSlotScale, 0.05f);
    for (Square* s : squares) {
        s->SetState(SquareState::Normal);
        s->SetBoardPosition(-1, -1);
    }
}

void CombinedSquares::OnPointerDown(engine::PointerEventData& e) {
    engine::Debug::Log("pointId :{0}", e.pointerId);
    if (!touchEnabled || inDrag) return;
    _offsetpos = rectTransform_->InverseTransformPoint(e.position);
    _touchpos = e.position;
    // Puts the inner node 180 above the touch: a touch at local (20, -10) moves it to (20, 170).
    PickUp(e.pointerId, _offsetdelta + _offsetpos);
}

bool CombinedSquares::PickUpByKeys(engine::Vector3 world) {
    if (!touchEnabled || inDrag) return false;
    PickUp(kKeysPointer, {0, 0});
    // Must follow PickUp, because MoveHeldTo ignores a piece not yet held by the keys.
    MoveHeldTo(world);
    return true;
}

void CombinedSquares::MoveHeldTo(engine::Vector3 world) {
    if (!inDrag || pointerId != kKeysPointer) return;
    rectTransform_->SetPosition({world.x, world.y, _touchstartpos.z});
}

void CombinedSquares::PickUp(int pointer, engine::Vector2 scaleNodeAt) {
    inDrag = true;
    pointerId = pointer;
    // Read before the change of parent: drags are measured from this point and ReturnSlot flies
    // back to it.
    _touchstartpos = rectTransform_->position();
    engine::DOLocalMove(scaleRectTransform, scaleNodeAt, 0.05f);
    engine::DOScale(scaleRectTransform, 1.0f, 0.05f);
    _preParent = gameObject()->parent();
    if (ClassicGameController* c = Controller()) {
        if (engine::RectTransform* overlay = c->GetOverlay())
            gameObject()->SetParent(overlay->gameObject(), true);
    }
    for (Square* s : squares)
        s->SetState(SquareState::PickUp);
    if (ClassicGameController* c = Controller()) c->SetBrick(this);
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_BRICK_PICKUP, true);
}

void CombinedSquares::OnDrag(engine::PointerEventData& e) {
    if (!touchEnabled || !inDrag || e.pointerId != pointerId) return;
    // Start plus total pointer travel, so no error builds up: start (100, 50), touch (110, 60),
    // pointer now (150, 200) gives (140, 190).
    engine::Vector2 p = _touchstartpos.xy() + (e.position - _touchpos);
    rectTransform_->SetPosition({p.x, p.y, _touchstartpos.z});
}

void CombinedSquares::Update() {
    if (!inDrag) return;
    if (ClassicGameController* c = Controller()) c->UpdateDrag(this);
}

void CombinedSquares::OnPointerUp(engine::PointerEventData& e) {
    engine::Debug::Log("pointId :{0}", e.pointerId);
    // A release that does not belong to the hold (another finger, or no hold at all) changes nothing.
    if (!touchEnabled || !inDrag || e.pointerId != pointerId) return;
    Release();
}

void CombinedSquares::Release() {
    LetGo(true);
}

void CombinedSquares::Cancel() {
    LetGo(false);
}

void CombinedSquares::LetGo(bool mayPlace) {
    if (!inDrag) return;
    // Cleared first, so a second Release or Cancel does nothing.
    inDrag = false;
    EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_BRICK_PICKUP, false);
    if (mayPlace && CanPlaceDown()) {
        PlaceDown();
    } else {
        ReturnSlot();
        EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_BOARDCELL_STATE);
        EventManager::Instance().DispatchNotice(GameEvent::CLASSIC_BOARDCELL_ETEST);
    }
    if (ClassicGameController* c = Controller()) c->SetBrick(nullptr);
}
