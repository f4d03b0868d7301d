// The game scene with a popup open, headless, while the window is dragged through phone, tablet and
// landscape shapes: each frame gets a new size, sizes the camera, refits the canvas, adapts the
// window and builds what it would draw. Reports the slowest frame beside the mean, against the same
// frames without a resize.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "app/SettingWindow.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/ProcessState.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/render/DrawList.h"
#include "engine/sdl/SoftwareCanvas.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/KeyboardPlay.h"
#include "gameplay/Square.h"
#include "ui/CameraHelper.h"
#include "ui/ViewHelper.h"
#include "util/Singleton.h"

namespace {

constexpr float kStep = 1.0f / 60;

// A data folder of its own, the packaged assets and a fixed seed; everything gone afterwards.
class BenchGame {
  public:
    explicit BenchGame(const char* name) : dir_(std::filesystem::path(BP_BUILD_ASSETS).parent_path() / name) {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::Resources::SetRoot(BP_BUILD_ASSETS);
        engine::PlayerPrefs::Use(std::make_shared<engine::PreferenceStore>(dir_ / "prefs.sqlite3"));
        engine::Random::InitState(1);
    }
    ~BenchGame() {
        engine::ProcessState::Reset();
        CameraHelper::Reset();
        engine::PlayerPrefs::Use(nullptr);
        std::filesystem::remove_all(dir_);
    }
    BenchGame(const BenchGame&) = delete;
    BenchGame& operator=(const BenchGame&) = delete;

  private:
    std::filesystem::path dir_;
};

void BM_FrameWhileResizing(benchmark::State& state) {
    BenchGame game("bench_screen_data");
    {
        engine::Engine eng;
        eng.scenes().LoadSceneNow("classicgame");
        eng.Frame(kStep);
        ViewHelper::Instance().PopupWindow<SettingWindow>({Payload(true)});
        for (int i = 0; i < 60; ++i)
            eng.Frame(kStep);
        // A drag from a tall phone to a wide landscape window and back, a few points a frame.
        int width = 540, dw = 7;
        engine::DrawList list;
        double slowest = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            if (state.range(0)) {
                width += dw;
                if (width > 2000 || width < 540) dw = -dw;
            }
            engine::Screen::SetPixelSize(width, 1170);
            eng.Frame(kStep);
            list.Clear();
            eng.BuildDrawList(list);
            benchmark::DoNotOptimize(list.commands.data());
            slowest = std::max(
                slowest,
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        state.counters["slowest_ms"] = slowest;
        eng.tweens().Clear();
    }
}
// 0: the same frames at one size, the baseline; 1: a new size every frame.
BENCHMARK(BM_FrameWhileResizing)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(600);

// One whole frame of the game, drawn by the software painter into the window's pixels, while a held
// piece moves one cell a frame: 0 in a 720 x 1280 portrait window, 1 in a 1280 x 720 landscape one
// (the same number of pixels), so the two layouts compare.
void BM_GameFrameMovingAPiece(benchmark::State& state) {
    const bool landscape = state.range(0) != 0;
    BenchGame game("bench_layout_data");
    {
        engine::Engine eng;
        const int w = landscape ? 1280 : 720, h = landscape ? 720 : 1280;
        engine::Screen::SetPixelSize(w, h);
        eng.scenes().LoadSceneNow("classicgame");
        for (int i = 0; i < 30; ++i)
            eng.Frame(kStep);
        auto* controller = GlobalHelper::Instance().classicGameController.get();
        CombinedSquares* piece = controller->boardui->SlotBrick(0);
        eng.input().PointerDown(0, piece->transform()->position().xy());
        for (int i = 0; i < 5; ++i)
            eng.Frame(kStep);
        const engine::Vector2 lift = eng.eventSystem().pointers().at(0).position -
                                     piece->squares.front()->transform()->position().xy();
        engine::SoftwareCanvas canvas(w, h);
        engine::DrawList list;
        int i = 0;
        for (auto _ : state) {
            const int r = 2 + (i / 6) % 6, c = i % 6;
            ++i;
            eng.input().PointerMove(
                0, controller->chessBoard->CellAt(r, c)->transform()->position().xy() + lift);
            eng.Frame(kStep);
            list.Clear();
            eng.BuildDrawList(list);
            canvas.Render(list);
            benchmark::ClobberMemory();
        }
        state.counters["commands"] = static_cast<double>(list.commands.size());
        eng.tweens().Clear();
    }
}
BENCHMARK(BM_GameFrameMovingAPiece)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5);

// The same frame while the held piece is moved by keys (0) or by a game controller's d-pad (1), a
// cell a frame, snaking over the board: range(0) portrait or landscape as above, range(1) the device.
void BM_GameFrameMovingAPieceByKeysOrPad(benchmark::State& state) {
    const bool landscape = state.range(0) != 0, pad = state.range(1) != 0;
    BenchGame game("bench_keys_layout_data");
    {
        engine::Engine eng;
        const int w = landscape ? 1280 : 720, h = landscape ? 720 : 1280;
        engine::Screen::SetPixelSize(w, h);
        eng.scenes().LoadSceneNow("classicgame");
        for (int i = 0; i < 30; ++i)
            eng.Frame(kStep);
        auto press = [&](engine::Key k, engine::PadButton b) {
            if (pad) {
                eng.input().PadDown(b);
                eng.input().PadUp(b);
            } else {
                eng.input().KeyDown(k);
                eng.input().KeyUp(k);
            }
        };
        press(engine::Key::Num1, engine::PadButton::A);
        for (int i = 0; i < 5; ++i)
            eng.Frame(kStep);
        auto* controller = GlobalHelper::Instance().classicGameController.get();
        KeyboardPlay* play = controller->boardui->gameObject()->GetComponent<KeyboardPlay>();
        if (!play || !play->held()) {
            state.SkipWithError("no piece picked");
            return;
        }
        int moves = 0, lastCol = play->col(), lastRow = play->row();
        engine::SoftwareCanvas canvas(w, h);
        engine::DrawList list;
        int i = 0;
        for (auto _ : state) {
            // Six cells one way, a row up, six back, and so on.
            const bool right = (i / 7) % 2 == 0;
            if (i % 7 == 6)
                press(engine::Key::Up, engine::PadButton::DpadUp);
            else if (right)
                press(engine::Key::Right, engine::PadButton::DpadRight);
            else
                press(engine::Key::Left, engine::PadButton::DpadLeft);
            ++i;
            eng.Frame(kStep);
            list.Clear();
            eng.BuildDrawList(list);
            canvas.Render(list);
            benchmark::ClobberMemory();
            if (play->col() != lastCol || play->row() != lastRow) ++moves;
            lastCol = play->col();
            lastRow = play->row();
        }
        state.counters["commands"] = static_cast<double>(list.commands.size());
        state.counters["moved"] = static_cast<double>(moves) / static_cast<double>(std::max(i, 1));
        eng.tweens().Clear();
    }
}
BENCHMARK(BM_GameFrameMovingAPieceByKeysOrPad)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5);

}  // namespace
