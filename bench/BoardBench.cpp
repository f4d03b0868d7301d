// The drag test of a held piece over the real board scene: the per-frame cached case and a move to a
// new cell, whose preview events reach the 100 cells and the piece's squares.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/tween/TweenManager.h"
#include "gameplay/BoardCell.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/Square.h"
#include "player/MatrixHelper.h"
#include "util/Singleton.h"

namespace {

// The constructor finds "board" and "slot" by these names and the ChessBoard by its component
// type, so a rename here must be matched there.
const char* kScene = R"({"name": "Canvas",
  "components": [{"type": "Canvas"}, {"type": "GraphicRaycaster"}, {"type": "ClassicGameController"}],
  "children": [{"name": "board", "rect": {"pos": [0, 120]}, "components": [{"type": "ChessBoard"}],
                "children": [{"name": "grid"}]},
               {"name": "slot", "rect": {"pos": [0, -420], "size": [0, 0]}},
               {"name": "overlay", "rect": {"stretch": true}}]})";

// The engine is a member, so each benchmark run builds its own scene. The two raw pointers refer
// to components in the object tree and own nothing.
struct Scene {
    engine::Engine eng;
    ChessBoard* board = nullptr;
    CombinedSquares* piece = nullptr;
    Scene() {
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(""));
        auto tree = engine::Template::Build(engine::Json::parse(kScene), "bench");
        // The raw pointer is taken first because the next line moves the tree away and leaves the
        // unique handle empty.
        engine::GameObject* canvas = tree.get();
        canvas->AttachDetached(std::move(tree), nullptr);
        board = canvas->Find("board")->GetComponent<ChessBoard>();
        engine::GameObject* g =
            engine::Template::InstantiateOrThrow("prefabs/game/combined_squares", canvas->Find("slot"));
        piece = g->GetComponent<CombinedSquares>();
        piece->init(&MatrixHelper::Instance().GetMatrix(MatrixType::L5LU));
        piece->scaleRectTransform->SetLocalScale(engine::Vector3::one());
        eng.Frame(1.0f / 60);
        IntGrid m(10, 10);
        // Fills the cells where c and r leave the same remainder by 5: row 0 gets columns 0 and 5,
        // row 1 gets 1 and 6. That is 20 of 100 cells, with no row or column full.
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 10; ++c)
                m(r, c) = (r * 7 + c * 3) % 5 == 0;
        board->SetBoard(m);
    }
    // The body runs before the members are destroyed, so the tweens go while the engine still
    // exists.
    ~Scene() { eng.tweens().Clear(); }
    // Puts the piece's top-left square over cell (r, c).
    void Hover(int r, int c) {
        engine::Vector2 sq = piece->squares.back()->transform()->position().xy();
        engine::Vector2 cell = board->CellAt(r, c)->transform()->position().xy();
        engine::Vector3 p = piece->transform()->position();
        // Moves the whole piece by the gap between square and cell. With the piece at x 100, its
        // square at 70 and the cell at 200, the piece goes to 230 and the square lands on 200.
        piece->transform()->SetPosition({p.x + cell.x - sq.x, p.y + cell.y - sq.y, 0});
    }
};

void BM_DragTestCached(benchmark::State& state) {
    {
        Scene s;
        s.Hover(6, 3);
        // This untimed call does the new-cell work, so the loop times only repeats at an unchanged
        // position.
        s.board->TestCellUnderSquares(s.piece);
        for (auto _ : state)
            benchmark::DoNotOptimize(s.board->TestCellUnderSquares(s.piece));
    }
    // Runs after the inner block has destroyed the scene, not while its objects are alive.
    engine::ProcessState::Reset();
}

void BM_DragTestNewCell(benchmark::State& state) {
    {
        Scene s;
        int i = 0;
        for (auto _ : state) {
            state.PauseTiming();
            // Alternates rows 4 and 5, so each timed call finds the piece over another cell than
            // the last. The move itself is kept out of the timing.
            s.Hover(4 + (i % 2), 3);
            ++i;
            state.ResumeTiming();
            benchmark::DoNotOptimize(s.board->TestCellUnderSquares(s.piece));
        }
    }
    engine::ProcessState::Reset();
}

}  // namespace

BENCHMARK(BM_DragTestCached)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DragTestNewCell)->Unit(benchmark::kMicrosecond);
