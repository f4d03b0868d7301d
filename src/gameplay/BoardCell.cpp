/*
 * One cell of the board: it keeps a state and shows it by switching child objects on and off.
 * While enabled it listens on the event bus, where a preview post sets or clears its halo, a line
 * test sets its highlight and a settings change recolours its tile. Eliminate plays the clearing
 * animation and returns the cell to the empty state, reporting through a callback.
 */
#include "gameplay/BoardCell.h"

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Image.h"
#include "events/EventManager.h"
#include "events/GameEvent.h"
#include "events/QoConst.h"
#include "gameplay/BoardPayloads.h"

BP_REGISTER_COMPONENT(BoardCell, engine::Component) {}

void BoardCell::Awake() {
    square = BindObject("square")->transform();
    imgsquare = Bind<engine::Image>("square");
    squaregray = BindObject("squaregray")->transform();
    imgHalo = Bind<engine::Image>("halo");
    imgHaloWrong = Bind<engine::Image>("halowrong");
    imgHighlight = Bind<engine::Image>("highlight");
    imgHint = Bind<engine::Image>("hint");
    // The parts must be bound before this, as SetState touches nearly all of them; it brings the
    // objects in line with the initial state.
    SetState(state);
    ShowHint(false);
}

void BoardCell::OnEnable() {
    auto& bus = EventManager::Instance();
    bus.RegisterListener(GameEvent::CLASSIC_BOARDCELL_STATE, Action::Bind(this, &BoardCell::OnStateEvent),
                         this);
    bus.RegisterListener(GameEvent::CLASSIC_BOARDCELL_ETEST, Action::Bind(this, &BoardCell::OnEliminateTest),
                         this);
    bus.RegisterListener(QoConst::Event::NOTICE_ACCESS_CHANGE, Action::Bind(this, &BoardCell::ApplyLook),
                         this);
}

// Drops the three registrations at once by owner. Without it the bus would keep calling a disabled
// cell, and the next OnEnable would be refused as a duplicate.
void BoardCell::OnDisable() {
    EventManager::Instance().RemoveListener(this);
}

void BoardCell::SetState(BoardCellState s) {
    auto show = [](auto* part, bool on) { part->gameObject()->SetActive(on); };
    switch (s) {
        case BoardCellState::Board:
            show(square, false);
            show(imgHalo, false);
            show(imgHaloWrong, false);
            show(squaregray, false);
            ClearHighLight();
            break;
        case BoardCellState::Square:
        // Looks the same as Square; the separate value lets ClearHalo undo it and keeps Eliminate
        // from acting on it.
        case BoardCellState::SquareHalo:
            show(square, true);
            show(imgHalo, false);
            show(imgHaloWrong, false);
            show(squaregray, false);
            ClearHighLight();
            break;
        // The one state that leaves the highlight as it was.
        case BoardCellState::BoardHalo:
            show(square, false);
            show(imgHalo, true);
            show(imgHaloWrong, false);
            show(squaregray, false);
            break;
        case BoardCellState::Gray:
            show(square, false);
            show(imgHalo, false);
            show(imgHaloWrong, false);
            show(squaregray, true);
            ClearHighLight();
            break;
    }
    state = s;
}

void BoardCell::ClearHalo() {
    if (state == BoardCellState::SquareHalo) {
        SetState(BoardCellState::Square);
    } else if (state == BoardCellState::BoardHalo) {
        SetState(BoardCellState::Board);
    }
}

void BoardCell::HighLight() {
    imgHighlight->gameObject()->SetActive(true);
}
void BoardCell::ClearHighLight() {
    imgHighlight->gameObject()->SetActive(false);
}
void BoardCell::ShowHint(bool show) {
    imgHint->gameObject()->SetActive(show);
}
// The colour is stored before it is applied, so ApplyLook can put it on again when the access
// settings change.
void BoardCell::SetSquareColor(engine::Color c) {
    _colour.Set(c);
    ApplyLook();
}

void BoardCell::ApplyLook(const Payload&) {
    _colour.ApplyTo(*imgsquare);
}

// Reads the image's present colour with alpha forced to 1, so a tile halfway through its fade
// still reports an opaque colour.
engine::Color BoardCell::SquareColor() const {
    return imgsquare->color().WithAlpha(1);
}

// Each entry is [row, col, state], and the first one for this cell wins: [2, 3, s] puts the cell
// at row 2, column 3 into state s. A cell that is not listed loses its halo, so a new preview
// replaces the last one without a clearing post between them.
void BoardCell::OnStateEvent(const Payload& payload) {
    if (payload.IsNone()) {
        ClearHalo();
        return;
    }
    for (const Payload& entry : payload.AsArray()) {
        const auto& e = entry.AsArray();
        if (e.size() >= 3 && e[0].AsInt() == row && e[1].AsInt() == col) {
            SetState(static_cast<BoardCellState>(e[2].AsInt()));
            return;
        }
    }
    ClearHalo();
}

void BoardCell::OnEliminateTest(const Payload& payload) {
    // Cells without a tile never light up, even when the payload's lines cross them.
    if (payload.IsNone() || (state != BoardCellState::Square && state != BoardCellState::SquareHalo)) {
        ClearHighLight();
        return;
    }
    if (BoardPayloads::InCompletedLine(payload, row, col)) {
        HighLight();
    } else {
        ClearHighLight();
    }
}

void BoardCell::Eliminate(float delay, std::function<void()> callback) {
    // Needs a plain Square: a cell still in SquareHalo calls back at once and keeps its tile.
    if (state != BoardCellState::Square) {
        callback();
        return;
    }
    // The wait is a tween of the tile's scale to itself, so it pauses and dies with the tile.
    engine::Vector3 scale = square->localScale();
    engine::DOScale(square, scale, delay)->OnComplete([this, callback = std::move(callback)] {
        // Checked again because the cell may have changed during the wait. When two calls overlap,
        // the first wait to end takes the lock and the other reports back immediately, possibly
        // before the tile is gone.
        if (eliminatelock || state != BoardCellState::Square) {
            callback();
            return;
        }
        eliminatelock = true;
        // Reduced motion: a short fade and shrink, without the spin.
        const auto& access = AccessSettings::Instance();
        const float seconds = access.MotionTime(kClearSeconds);
        if (!access.reducedMotion()) engine::DOLocalRotate(square, 180, seconds);
        engine::DOFade(imgsquare, 0, seconds)->SetEase(engine::Ease::OutCirc);
        engine::DOScale(square, 0.0f, seconds)->OnComplete([this, callback] {
            // Hides the tile before its scale, rotation and alpha are restored, so it does not
            // flash back at full size. The restoring matters because the same object shows the
            // next tile placed here.
            SetState(BoardCellState::Board);
            square->SetLocalScale(engine::Vector3::one());
            square->SetLocalRotation(0);
            imgsquare->SetAlpha(1);
            callback();
            eliminatelock = false;
        });
    });
}
