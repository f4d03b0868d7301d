#include "gameplay/ClassicGameController.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"

BP_REGISTER_COMPONENT(ClassicGameController, engine::Component) {}

void ClassicGameController::Awake() {
    GlobalHelper::Instance().classicGameController = this;
    GlobalHelper::Instance().gameCanvas = gameObject();
    chessBoard = BindObject("board")->GetComponent<ChessBoard>();
    if (!chessBoard) throw engine::BindError(gameObject()->Path() + "/board: no ChessBoard");
}

void ClassicGameController::OnDestroy() {
    if (GlobalHelper::Instance().classicGameController.get() == this)
        GlobalHelper::Instance().classicGameController.reset();
}

bool ClassicGameController::UpdateDrag(CombinedSquares* cs) {
    return chessBoard->TestCellUnderSquares(cs);
}

void ClassicGameController::PlaceDown(CombinedSquares* cs) {
    if (!chessBoard->PlaceDown(cs)) {
        cs->ReturnSlot();
        return;
    }
    cs->Disappear();
}

engine::RectTransform* ClassicGameController::GetOverlay() const {
    engine::GameObject* overlay = gameObject()->Find("overlay");
    return overlay ? overlay->transform() : nullptr;
}
