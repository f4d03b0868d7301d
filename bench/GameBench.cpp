// The full game scene, headless: a frame while a piece is dragged across the board, one complete
// move (drop, two lines cleared, points, the gift bar's step, the durable save), and the bytes a move
// writes to the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/AutoPlayer.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/Square.h"
#include "player/MatrixHelper.h"
#include "player/PlayerDataModel.h"
#include "util/Singleton.h"

namespace {

constexpr float kStep = 1.0f / 60;

struct GameScene {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> eng;
    ClassicGameController* controller = nullptr;

    GameScene() {
        // The store lives on the same disk as the build, as a player's does: not on a memory disk.
        dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "bench_game_data";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        auto store = std::make_shared<engine::PreferenceStore>(dir / "prefs.sqlite3");
        engine::PlayerPrefs::Use(store);
        engine::Random::InitState(1);
        eng = std::make_unique<engine::Engine>();
        eng->scenes().LoadSceneNow("classicgame");
        eng->Frame(kStep);
        controller = GlobalHelper::Instance().classicGameController.get();
    }
    ~GameScene() {
        eng->tweens().Clear();
        eng.reset();
        engine::ProcessState::Reset();
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir);
    }
    engine::Vector2 Cell(int r, int c) const {
        return controller->chessBoard->CellAt(r, c)->transform()->position().xy();
    }
};

void BM_GameFrameDraggingAcrossTheBoard(benchmark::State& state) {
    GameScene s;
    CombinedSquares* piece = s.controller->boardui->SlotBrick(0);
    const engine::Vector2 from = piece->transform()->position().xy();
    s.eng->input().PointerDown(0, from);
    for (int i = 0; i < 5; ++i)
        s.eng->Frame(kStep);
    // Sweep the hand over the board so that the piece enters a new cell every frame.
    const engine::Vector2 lift =
        s.eng->eventSystem().pointers().at(0).position - piece->squares.front()->transform()->position().xy();
    int i = 0;
    for (auto _ : state) {
        const int r = 2 + (i / 6) % 6, c = i % 6;
        ++i;
        s.eng->input().PointerMove(0, s.Cell(r, c) + lift);
        s.eng->Frame(kStep);
    }
}
BENCHMARK(BM_GameFrameDraggingAcrossTheBoard)->Unit(benchmark::kMicrosecond);

void BM_CompleteMoveWithTwoLinesAndDurableSave(benchmark::State& state) {
    GameScene s;
    ChessBoard* board = s.controller->chessBoard;
    BoardUI* hud = s.controller->boardui;
    const auto& r1 = MatrixHelper::Instance().GetMatrix(MatrixType::R1);
    IntGrid lines(10, 10);
    for (int k = 1; k < 10; ++k)
        lines(0, k) = lines(k, 0) = 1;
    for (auto _ : state) {
        state.PauseTiming();
        s.eng->tweens().Clear();
        board->clearRowAndColLock = false;
        board->SetBoard(lines);
        hud->SetBricks({static_cast<int>(MatrixType::R1), static_cast<int>(MatrixType::R1), 0});
        CombinedSquares* piece = hud->SlotBrick(0);
        piece->init(&r1);
        // Hold it over the crossing cell, as the drag test leaves it just before the release.
        const engine::Vector2 sq = piece->squares.front()->transform()->position().xy();
        const engine::Vector3 p = piece->transform()->position();
        const engine::Vector2 to = s.Cell(0, 0);
        piece->transform()->SetPosition({p.x + to.x - sq.x, p.y + to.y - sq.y, 0});
        board->TestCellUnderSquares(piece);
        state.ResumeTiming();
        s.controller->PlaceDown(piece);
    }
}
BENCHMARK(BM_CompleteMoveWithTwoLinesAndDurableSave)->Unit(benchmark::kMicrosecond);

// What a move costs the disk when each move is its own commit, as at a person's pace: the built-in
// player plays on a store beside the build, and after each move the save is waited for. The figure is
// the kernel's count of bytes this process wrote (WAL frames, checkpoints into the file), per move.
uint64_t WrittenBytes() {
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "write_bytes:") return value;
    return 0;
}

void BM_DiskBytesPerMove(benchmark::State& state) {
    GameScene s;
    engine::GameObject* hand = engine::GameObject::Create("AutoPlayer");
    auto* player = hand->AddComponent<AutoPlayer>();
    player->glideFrames = 1;
    player->pauseFrames = 0;
    engine::PlayerPrefs::Flush();
    const uint64_t before = WrittenBytes();
    int64_t moves = 0;
    for (auto _ : state) {
        const int64_t made = player->movesMade();
        while (player->movesMade() == made)
            s.eng->Frame(kStep);
        // The release has been handled once the next frame ran: its save is queued.
        s.eng->Frame(kStep);
        engine::PlayerPrefs::Flush();
        ++moves;
    }
    state.counters["bytes_per_move"] =
        static_cast<double>(WrittenBytes() - before) / static_cast<double>(std::max<int64_t>(moves, 1));
}
BENCHMARK(BM_DiskBytesPerMove)->Unit(benchmark::kMicrosecond)->Iterations(400);

}  // namespace
