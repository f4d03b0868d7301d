#include "app/AutoPlayer.h"

#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GameRules.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/Square.h"
#include "player/MatrixData.h"
#include "player/PlayerDataModel.h"
#include "ui/BaseWindow.h"
#include "ui/ViewHelper.h"

// Both values count Update calls, not seconds, so the playing speed follows the frame rate.
BP_REGISTER_COMPONENT(AutoPlayer, engine::Component) {
    t.Field("glideFrames", &AutoPlayer::glideFrames);
    t.Field("pauseFrames", &AutoPlayer::pauseFrames);
}

namespace {
ClassicGameController* Controller() {
    return GlobalHelper::Instance().classicGameController.get();
}

// Takes the middle of the rectangle rather than the object's position, so the press lands inside
// it wherever the pivot sits.
engine::Vector2 Center(const engine::GameObject* g) {
    const auto* rt = g->transform();
    return rt->TransformPoint(rt->rect().center());
}

// The button of a shown window whose template calls `method` ("GameFinishWindow.OnClickRetryBtn").
engine::GameObject* ButtonCalling(const std::string& method) {
    for (auto& [name, ref] : ViewHelper::Instance().m_windowDict) {
        BaseWindow* w = ref.get();
        if (!w || !w->isShown || !w->gameObject()->activeInHierarchy()) continue;
        for (engine::Button* b : w->gameObject()->GetComponentsInChildren<engine::Button>()) {
            for (const auto& call : b->persistentCalls())
                if (call.value("call", "") == method) return b->gameObject();
        }
    }
    return nullptr;
}
// A button of the scene itself whose template calls `method`.
engine::GameObject* SceneButtonCalling(const std::string& method) {
    for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
        for (const auto& call : b->persistentCalls())
            if (call.value("call", "") == method) return b->gameObject();
    }
    return nullptr;
}
// The full-screen test ad on screen (rewarded or interstitial), or null. It covers everything: a
// tap anywhere but its close button is a click on the ad.
// The overlay is a root of its own: asked every idle frame, so only the roots are looked at, not
// the whole tree.
engine::GameObject* FullScreenAd() {
    for (const auto& root : engine::Engine::Get().scenes().roots())
        if (root->name == "TestAdOverlay" && root->activeInHierarchy() &&
            root->GetComponent<engine::Canvas>())
            return root.get();
    return nullptr;
}

std::string LabelOf(engine::GameObject* g) {
    auto* text = g ? g->GetComponent<engine::Text>() : nullptr;
    return text ? text->text : std::string();
}
}  // namespace

void AutoPlayer::Update() {
    if (wait_ > 0) {
        --wait_;
        return;
    }
    auto& input = engine::Engine::Get().input();
    switch (phase_) {
        case Phase::Idle: {
            if (AnswerAd()) return;
            if (AnswerWindows()) return;
            ClassicGameController* c = Controller();
            if (!c && Press(SceneButtonCalling("HallHomeView.OnClickStartBtn"))) return;  // the hall: Play
            if (!c || !c->boardui || c->chessBoard->clearRowAndColLock) return;
            Move m;
            if (!FindMove(m)) return;  // the game is ending; the windows come next
            CombinedSquares* piece = c->boardui->SlotBrick(m.slot);
            move_ = m;
            piece_ = piece;
            from_ = Center(piece->gameObject());
            input.PointerDown(kPointer, from_);
            phase_ = Phase::Lifting;
            wait_ = 4;  // the lift takes 0.05 s
            return;
        }
        case Phase::Lifting: {
            CombinedSquares* piece = piece_.get();
            if (!piece || !piece->inDrag) {
                input.PointerUp(kPointer, from_);
                phase_ = Phase::Idle;
                return;
            }
            to_ = HandFor(piece, move_.row, move_.col);
            step_ = 0;
            phase_ = Phase::Gliding;
            [[fallthrough]];
        }
        case Phase::Gliding: {
            ++step_;
            const float t =
                glideFrames <= 1 ? 1.0f : static_cast<float>(step_) / static_cast<float>(glideFrames);
            input.PointerMove(kPointer, engine::Vector2::Lerp(from_, to_, t > 1 ? 1 : t));
            if (t >= 1) phase_ = Phase::Releasing;
            return;
        }
        case Phase::Releasing:
            input.PointerUp(kPointer, to_);
            ++movesMade_;
            phase_ = Phase::Idle;
            wait_ = pauseFrames;
            return;
        case Phase::Clicking:
            input.PointerUp(kPointer, to_);
            phase_ = Phase::Idle;
            wait_ = pauseFrames;
            return;
    }
}

// Passing null is fine and returns false, so a lookup can be handed in directly. Call it only from
// Idle, with the pointer up, since it overwrites to_ and the phase.
bool AutoPlayer::Press(engine::GameObject* target) {
    if (!target) return false;
    to_ = Center(target);
    engine::Engine::Get().input().PointerDown(kPointer, to_);
    phase_ = Phase::Clicking;
    return true;
}

bool AutoPlayer::AnswerAd() {
    engine::GameObject* ad = FullScreenAd();
    if (!ad) return false;
    engine::GameObject* close = ad->Find("close");
    // As a person does: an interstitial is waited out and closed; a rewarded video nobody asked
    // for is skipped at once (skipping earns nothing).
    const bool rewarded = LabelOf(ad->Find("kind")) == "Rewarded video";
    const bool over = LabelOf(close ? close->Find("label") : nullptr) == "Close";
    if (close && (over || rewarded) && pressedAd_.get() != ad) {
        pressedAd_ = ad;  // once: it goes when the press ends
        ++adsPassed_;
        Press(close);
    }
    return true;  // nothing under the ad can be reached while it shows
}

// True means the update is used up, either by a press or by waiting for a window; false lets play
// go on.
bool AutoPlayer::AnswerWindows() {
    // Decline the revive, then play again.
    if (Press(ButtonCalling("GameReviveWindow.OnClickCloseBtn"))) return true;
    if (engine::GameObject* retry = ButtonCalling("GameFinishWindow.OnClickRetryBtn")) {
        ++gamesStarted_;
        return Press(retry);
    }
    if (Press(ButtonCalling("SettingWindow.OnClickCloseBtn"))) return true;
    // Any other window with a way out (an offer, a cash packet, the rating) is declined or closed;
    // one without (items flying in, a tip) is waited out.
    BaseWindow* top = BaseWindow::topWindow.get();
    if (!top || !top->isShown) return false;
    // The method name is built from the window's type, for example
    // "SettingWindow.OnClickCloseBtn".
    const std::string type = top->TypeName();
    if (Press(ButtonCalling(type + ".OnClickNoThanksBtn"))) return true;
    // The result is ignored on purpose: with or without a close button, a shown top window holds
    // back the next move.
    Press(ButtonCalling(type + ".OnClickCloseBtn"));
    return true;
}

engine::Vector2 AutoPlayer::HandFor(CombinedSquares* piece, int row, int col) const {
    // The hand carries the piece with a fixed offset once it is lifted: aim the hand so that the
    // first square lands on the chosen cell.
    const engine::Vector2 hand = engine::Engine::Get().eventSystem().pointers().count(kPointer)
                                     ? engine::Engine::Get().eventSystem().pointers().at(kPointer).position
                                     : from_;
    // Needs at least one square, which FindMove ensures by skipping pieces without any.
    const engine::Vector2 square = piece->squares.front()->transform()->position().xy();
    const engine::Vector2 cell = Controller()->chessBoard->CellAt(row, col)->transform()->position().xy();
    // With the hand at (100, 50), the square at (90, 120) and the cell at (200, 300), the hand
    // goes to (210, 230), which moves the square by exactly the missing (110, 180).
    return cell + (hand - square);
}

void AutoPlayer::UseBot(std::optional<bots::Tier> tier, uint64_t seed) {
    bot_ = tier ? bots::MakeBot(*tier, seed) : nullptr;
}

bool AutoPlayer::BotMove(Move& out) const {
    ClassicGameController* c = Controller();
    const IntGrid& g = c->chessBoard->boardMatrix;
    if (!rules::Board::ValidSize(g.rows(), g.cols())) return false;
    // The pieces it may take: those the HUD lets the player drag.
    std::vector<int> slots(3, 0);
    for (int slot = 0; slot < 3; ++slot) {
        CombinedSquares* piece = c->boardui->SlotBrick(slot);
        if (piece && piece->touchEnabled && piece->matrix && !piece->squares.empty())
            slots[static_cast<size_t>(slot)] = static_cast<int>(piece->matrix->id);
    }
    // Made once per board size: the models' documents copied on every move would cost more than a
    // search.
    if (!botConfig_ || botConfig_->rows != g.rows() || botConfig_->cols != g.cols())
        botConfig_ = GameRules::Config(g.rows(), g.cols());
    const rules::State state = GameRules::State(PlayerDataModel::Instance().data(), g, slots);
    const std::optional<rules::Move> m = bot_->Next(state, *botConfig_);
    if (!m || m->kind != rules::Move::Kind::Place) return false;
    CombinedSquares* piece = c->boardui->SlotBrick(m->slot);
    if (!piece || slots[static_cast<size_t>(m->slot)] == 0) return false;
    const Square* first = piece->squares.front();
    out = Move{m->slot, m->row + first->row, m->col + first->col, 0, 0};
    return true;
}

bool AutoPlayer::FindMove(Move& out) const {
    if (bot_) return BotMove(out);
    ClassicGameController* c = Controller();
    ChessBoard* board = c->chessBoard;
    const IntGrid& g = board->boardMatrix;
    bool found = false;
    for (int slot = 0; slot < 3; ++slot) {
        CombinedSquares* piece = c->boardui->SlotBrick(slot);
        if (!piece || !piece->touchEnabled || !piece->matrix || piece->squares.empty()) continue;
        const IntGrid& s = piece->matrix->matrix;
        const Square* first = piece->squares.front();
        for (int r = 0; r + s.rows() <= g.rows(); ++r) {
            for (int cc = 0; cc + s.cols() <= g.cols(); ++cc) {
                bool fits = true;
                for (int i = 0; i < s.rows() && fits; ++i)
                    for (int j = 0; j < s.cols() && fits; ++j)
                        if (s(i, j) == 1 && g(r + i, cc + j) == 1) fits = false;
                if (!fits) continue;
                IntGrid after = g;
                int contacts = 0;
                for (int i = 0; i < s.rows(); ++i) {
                    for (int j = 0; j < s.cols(); ++j) {
                        if (s(i, j) != 1) continue;
                        after(r + i, cc + j) = 1;
                        const int nr[4] = {r + i - 1, r + i + 1, r + i, r + i};
                        const int nc[4] = {cc + j, cc + j, cc + j - 1, cc + j + 1};
                        for (int k = 0; k < 4; ++k)
                            if (!g.Contains(nr[k], nc[k]) || g(nr[k], nc[k]) == 1) ++contacts;
                    }
                }
                int lines = 0;
                for (int i = 0; i < g.rows(); ++i) {
                    int sum = 0;
                    for (int j = 0; j < g.cols(); ++j)
                        sum += after(i, j);
                    if (sum == g.cols()) ++lines;
                }
                for (int j = 0; j < g.cols(); ++j) {
                    int sum = 0;
                    for (int i = 0; i < g.rows(); ++i)
                        sum += after(i, j);
                    if (sum == g.rows()) ++lines;
                }
                if (!found || lines > out.lines || (lines == out.lines && contacts > out.contacts)) {
                    out = Move{slot, r + first->row, cc + first->col, lines, contacts};
                    found = true;
                }
            }
        }
    }
    return found;
}
