/*
 * Steps a JournalReplayer through a loaded export and draws its state with boxes and labels. Load
 * has to run first: it creates the replayer, takes the entries before the first placement and
 * builds the scene. After that Update counts frames down and calls Step, which repeats TakeNext up
 * to the next placement and then lets Show copy the replayer's state into the images and texts.
 * game_ and entry_ point at the next entry to take; once done_ is set they are no longer followed,
 * since entry_ may then be past the end of its game.
 */
#include "app/ReplayView.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

BP_REGISTER_COMPONENT(ReplayView, engine::Component) {}

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vector2;

const Color kBackground(0.10f, 0.12f, 0.18f);
const Color kEmpty(0.20f, 0.23f, 0.32f);
const Color kFilled(0.98f, 0.74f, 0.25f);
const Color kPiece(0.45f, 0.78f, 0.98f);
const Color kProblem(1.0f, 0.45f, 0.40f);
// Cells are spaced by size plus gap, so board centres lie 58 + 4 = 62 apart.
constexpr float kCell = 58, kGap = 4, kSlotCell = 22;

// A child placed in design coordinates (origin at the lower left of its parent).
GameObject* Place(GameObject* parent, const std::string& name, Vector2 centre, Vector2 size) {
    GameObject* g = GameObject::Create(name, parent);
    auto* rt = g->transform();
    rt->SetAnchors({0, 0});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(centre);
    return g;
}

engine::Image* Box(GameObject* parent, const std::string& name, Vector2 centre, Vector2 size, Color color) {
    auto* image = Place(parent, name, centre, size)->AddComponent<engine::Image>();
    image->SetColor(color);
    image->cornerRadius = 6;
    return image;
}

// The box is 1.6 times the font size high, so a size of 30 gets 48 units for its line.
engine::Text* Label(GameObject* parent, const std::string& name, Vector2 centre, float fontSize) {
    auto* t = Place(parent, name, centre, {680, fontSize * 1.6f})->AddComponent<engine::Text>();
    t->fontSize = fontSize;
    t->SetColor(Color::white());
    return t;
}

}  // namespace

void ReplayView::Load(JournalExport::Document doc, rules::Config config) {
    doc_ = std::move(doc);
    config_ = std::move(config);
    totalMoves_ = 0;
    // Each comparison adds 1 or 0, so a game with two placements and one other entry adds 2.
    for (const auto& g : doc_.games)
        for (const auto& e : g.entries)
            totalMoves_ += e.kind == 'P';
    game_ = entry_ = 0;
    // The replayer must exist before Build and Show, because both read the board through state().
    replayer_.emplace(config_);
    done_ = doc_.games.empty();
    // The first state shows before the first move.
    while (!done_ && doc_.games[game_].entries[entry_].kind != 'P')
        if (!TakeNext()) break;
    Build();
    Show();
    wait_ = framesPerMove();
}

// Takes one entry and moves the position on, into the next game where needed. False means playback
// is over: problem_ is empty after a full match and holds the line and reason after a difference.
bool ReplayView::TakeNext() {
    const JournalExport::Game& g = doc_.games[game_];
    const MoveJournal::Entry& e = g.entries[entry_];
    // Set before the entry is tried, so that a refused entry is reported with its own line.
    line_ = g.lines[entry_];
    std::string why;
    if (!replayer_->Take(e, why)) {
        problem_ = "line " + std::to_string(line_) + ": " + why;
        done_ = true;
        return false;
    }
    // Counted after the rules accept the entry; a refused placement does not raise the number
    // shown.
    moves_ += e.kind == 'P';
    if (++entry_ < g.entries.size()) return true;
    // The end of a game: the last one must reach the record.
    if (game_ + 1 == doc_.games.size()) {
        // The export may lack a record, and then the end state is not compared. When it differs,
        // the line reported is the record's, not that of the last entry.
        if (doc_.record && !replayer_->Reaches(*doc_.record, why)) {
            line_ = doc_.recordLine;
            problem_ = "line " + std::to_string(line_) + ": " + why;
        }
        done_ = true;
        return false;
    }
    ++game_;
    entry_ = 0;
    // Each game starts from a fresh state under the same configuration; nothing carries over from
    // the one before.
    replayer_.emplace(config_);
    return true;
}

void ReplayView::Step() {
    // One placement, and what follows it up to the next one (deals, items, a new game).
    bool placed = false;
    while (!done_) {
        const auto& entries = doc_.games[game_].entries;
        // Stops before the second placement and leaves it for the next step. For placement, deal,
        // placement, one step takes the first two entries. At the end of a game the loop runs on
        // into the next one, up to its first placement.
        if (placed && entries[entry_].kind == 'P') break;
        placed = placed || entries[entry_].kind == 'P';
        if (!TakeNext()) break;
    }
    Show();
}

void ReplayView::Update() {
    const engine::Input& in = engine::Engine::Get().input();
    if (in.GetKeyDown(engine::Key::Space)) paused_ = !paused_;
    if (in.GetKeyDown(engine::Key::Plus))
        pace_ = std::min(pace_ + 1, static_cast<int>(std::size(kPaces)) - 1);
    // The pace is an index into kPaces, held between 0 and 6; stepping past either end stays
    // there.
    if (in.GetKeyDown(engine::Key::Minus)) pace_ = std::max(pace_ - 1, 0);
    // A manual step works while paused too and leaves paused_ as it was. It restarts the wait, so
    // an automatic move does not follow right behind it.
    const bool stepKey = in.GetKeyDown(engine::Key::Right) || in.GetKeyDown(engine::Key::N);
    if (stepKey && !done_) {
        Step();
        wait_ = framesPerMove();
        return;
    }
    if (paused_ || done_) {
        // Nothing advances here, but the status line has to follow a pause or a pace change made
        // in this frame.
        Show();
        return;
    }
    // A faster pace applies at once: with 50 frames left and a new pace of 15, the wait drops to
    // 15. A slower one starts with the next move, as the smaller value is kept.
    wait_ = std::min(wait_, framesPerMove());
    if (--wait_ > 0) return;
    Step();
    wait_ = framesPerMove();
}

void ReplayView::Build() {
    GameObject* root = gameObject();
    root->AddComponent<engine::Canvas>()->sortingOrder = 100;
    Box(root, "background", {engine::Screen::width / 2.0f, engine::Screen::height / 2.0f},
        {engine::Screen::width * 1.0f, engine::Screen::height * 1.0f}, kBackground)
        ->cornerRadius = 0;
    const rules::Board& b = state().board;
    const float side = kCell + kGap;
    // The centre of the lower left cell. There are cols - 1 steps between the outer centres, so 8
    // columns on a width of 720 start at (720 - 62 * 7) / 2 = 143.
    const Vector2 origin{(engine::Screen::width - side * (b.cols - 1)) / 2.0f, 380};
    cells_.clear();
    for (int r = 0; r < b.rows; ++r)
        for (int c = 0; c < b.cols; ++c)
            cells_.emplace_back(
                Box(root, "cell",
                    {origin.x + side * static_cast<float>(c), origin.y + side * static_cast<float>(r)},
                    {kCell, kCell}, kEmpty));
    // Fills the list in the order slot, row, column, which Show relies on for its index.
    // Subtracting 2 centres each 5 x 5 grid on x = 140, 360 or 580.
    slotCells_.clear();
    for (int slot = 0; slot < 3; ++slot)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                slotCells_.emplace_back(Box(
                    root, "slot",
                    {140.0f + 220.0f * static_cast<float>(slot) + (kSlotCell + 2) * static_cast<float>(c - 2),
                     200.0f + (kSlotCell + 2) * static_cast<float>(r - 2)},
                    {kSlotCell, kSlotCell}, kPiece));
    title_ = Label(root, "title", {360, 1200}, 34);
    score_ = Label(root, "score", {360, 1130}, 30);
    status_ = Label(root, "status", {360, 1060}, 26);
    keys_ = Label(root, "keys", {360, 60}, 22);
    keys_->text = "Space pause    Right or N one move    + faster    - slower";
}

void ReplayView::Show() {
    // Before Build has made the labels and cells there is nothing to draw on.
    if (!title_.get()) return;
    const rules::State& s = state();
    for (int r = 0; r < s.board.rows; ++r)
        for (int c = 0; c < s.board.cols; ++c)
            if (engine::Image* cell = cells_[static_cast<size_t>(r * s.board.cols + c)].get())
                cell->SetColor(s.board.Get(r, c) ? kFilled : kEmpty);
    for (size_t slot = 0; slot < 3; ++slot) {
        const rules::ShapeId id = s.slots[slot];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c) {
                bool on = false;
                if (id != rules::ShapeId::None) {
                    const rules::Shape& shape = rules::ShapeOf(id);
                    // The size tests come first, so rows is not read beyond the shape's height.
                    // Bit c of a row is column c: a row value of 5 fills columns 0 and 2.
                    on = r < shape.height && c < shape.width &&
                         ((shape.rows[static_cast<size_t>(r)] >> c) & 1);
                }
                // Each slot owns 25 images in a row: slot 1, row 2, column 3 is 25 + 10 + 3 = 38.
                // Unused ones turn transparent rather than being removed, so the same images serve
                // any shape.
                if (engine::Image* cell = slotCells_[slot * 25 + static_cast<size_t>(r * 5 + c)].get())
                    cell->SetColor(on ? kPiece : kPiece.WithAlpha(0));
            }
    }
    title_->text = "Replay: move " + std::to_string(moves_) + " of " + std::to_string(totalMoves_) +
                   ", game " + std::to_string(game_ + 1) + " of " + std::to_string(doc_.games.size());
    score_->text = "Score " + std::to_string(s.score) + "    Level " + std::to_string(s.level);
    if (!problem_.empty()) {
        status_->text = "Differs at " + problem_;
        status_->SetColor(kProblem);
    } else {
        status_->text = done_ ? "The end: every move as recorded"
                              : std::string(paused_ ? "Paused" : "Playing") + ", " +
                                    std::to_string(framesPerMove()) + " frames a move (line " +
                                    std::to_string(line_) + ")";
    }
}
