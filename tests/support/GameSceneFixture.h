#pragma once
// The packaged game scene, headless, on a preference store in a temporary folder: windows open over the
// real board and HUD, as a player sees them. A run can be killed (engine and models gone, nothing more
// saved) and started again from what reached the disk. Frames can be rendered to PNG files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/sdl/ScreenshotBackend.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "events/NotificationCenter.h"
#include "events/QoConst.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/Square.h"
#include "player/PlayerDataModel.h"
#include "support/Boards.h"
#include "support/Driver.h"
#include "support/TestEnvironment.h"
#include "ui/BaseWindow.h"
#include "ui/ViewHelper.h"
#include "util/Singleton.h"

namespace testsupport {

class GameSceneTest : public ::testing::Test {
  protected:
    GameSceneTest() {
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        UseStoreOnDisk();
        engine::Random::InitState(7);
    }
    ~GameSceneTest() override { StopEngine(); }
    // Before the test's own members go: the callbacks of tweens still alive may point at them.
    void TearDown() override {
        if (eng) eng->tweens().Clear();
    }

    // A run: the engine and the game scene; the first frame runs the scene's Start. With a camera
    // (withCamera), frames can be shot.
    void StartGame() { StartScene("classicgame"); }
    // The same for another packaged scene; `beforeLoad` runs once the engine exists.
    void StartScene(const std::string& scene, const std::function<void()>& beforeLoad = {}) {
        std::unique_ptr<engine::Backend> backend;
        if (withCamera) {
            auto shooting =
                std::make_unique<engine::ScreenshotBackend>(0, 1.0f / 60.0f, shotWidth, shotHeight);
            camera = shooting.get();
            backend = std::move(shooting);
        }
        eng = std::make_unique<engine::Engine>(std::move(backend));
        eng->rethrowExceptions = true;
        driver = std::make_unique<testsupport::Driver>(*eng);
        if (beforeLoad) beforeLoad();
        ASSERT_TRUE(eng->scenes().LoadSceneNow(scene));
        driver->step();
    }
    // The process dies where it stands: nothing more is saved, and the next run knows only the disk.
    void Kill() {
        StopEngine();
        testsupport::RestartProcess();
        UseStoreOnDisk();
    }
    engine::PreferenceStore StoreOnDisk() const {
        engine::PlayerPrefs::Flush();  // what was saved has reached the disk
        engine::PreferenceStore disk(data.path() / "prefs.sqlite3");
        disk.Load();
        return disk;
    }

    ClassicGameController* controller() const { return GlobalHelper::Instance().classicGameController.get(); }
    BoardUI* hud() const { return controller()->boardui; }
    ChessBoard* board() const { return controller()->chessBoard; }
    PlayerDataModel& Player() const { return PlayerDataModel::Instance(); }
    // A kill, then the next start of the game from what reached the disk.
    void KillAndRestart() {
        Kill();
        StartGame();
    }

    engine::Vector2 CellCenter(int r, int c) const {
        return board()->CellAt(r, c)->transform()->position().xy();
    }
    CombinedSquares* Slot(int i) const { return hud()->SlotBrick(i); }
    // Drags the piece in `slot` with a finger so that its first square lands on cell (r, c), and lets go.
    void Drop(int slot, int r, int c) {
        CombinedSquares* cs = Slot(slot);
        ASSERT_NE(cs, nullptr) << "slot " << slot << " is empty";
        engine::Vector2 from = cs->transform()->TransformPoint(cs->transform()->rect().center());
        driver->down(0, from);
        driver->step(5);  // the lift takes 0.05 s
        engine::Vector2 sq = cs->squares.front()->transform()->position().xy();
        engine::Vector2 hand = eng->eventSystem().pointers().at(0).position;
        engine::Vector2 target = CellCenter(r, c) + (hand - sq);
        driver->move(0, target);
        driver->step();
        driver->up(0, target);
        driver->step();
    }
    // Lets line clearing, the gift bar and floating texts finish.
    void Settle(double seconds = 3) { driver->stepSeconds(seconds); }
    template <class T>
    T* Open(const Payload::Array& param = {}) {
        return ViewHelper::Instance().PopupWindow<T>(param);
    }
    template <class T>
    T* Shown() const {
        T* w = ViewHelper::Instance().GetWindow<T>();
        return w && w->isShown ? w : nullptr;
    }
    static engine::GameObject* Part(const BaseWindow* w, const std::string& path) {
        engine::GameObject* g = w->gameObject()->Find(path);
        if (!g) throw std::logic_error("no " + path + " below " + w->gameObject()->name);
        return g;
    }
    // Presses a window's button as a finger would (it must not be covered).
    void Click(const BaseWindow* w, const std::string& path) { driver->click(Part(w, path)); }
    // A key or a game controller's button pressed and let go, `times` times, a frame each.
    void PressKey(engine::Key k, int times = 1) {
        for (int i = 0; i < times; ++i) {
            eng->input().KeyDown(k);
            eng->input().KeyUp(k);
            driver->step();
        }
    }
    void PressPad(engine::PadButton b, int times = 1) {
        for (int i = 0; i < times; ++i) {
            eng->input().PadDown(b);
            eng->input().PadUp(b);
            driver->step();
        }
    }

    // Renders the next frame and keeps it as <build>/screenshots/<name>.png.
    engine::SoftwareCanvas& Shoot(const std::string& name) {
        if (!camera) throw std::logic_error("no camera: set withCamera before the game starts");
        camera->CaptureNextFrame();
        driver->step();
        const auto dir = std::filesystem::path(BP_BUILD_ASSETS).parent_path() / "screenshots";
        std::filesystem::create_directories(dir);
        std::string error;
        EXPECT_TRUE(camera->canvas().SavePng(dir / (name + ".png"), &error)) << error;
        return camera->canvas();
    }

    // A pixel of the picture, within a tolerance per channel.
    static ::testing::AssertionResult Near(engine::Rgba got, const char* hex, int tolerance = 12) {
        engine::Color want;
        engine::Color::TryParse(hex, want);
        auto byte = [](float f) { return static_cast<int>(std::lround(f * 255)); };
        const int d = std::max(
            {std::abs(got.r - byte(want.r)), std::abs(got.g - byte(want.g)), std::abs(got.b - byte(want.b))});
        if (d <= tolerance) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "got rgb(" << int(got.r) << "," << int(got.g) << "," << int(got.b) << "), want " << hex;
    }

    TempDir data;
    bool withCamera = false;
    int shotWidth = engine::Screen::width, shotHeight = engine::Screen::height;  // the picture, pixels
    std::unique_ptr<engine::Engine> eng;
    engine::ScreenshotBackend* camera = nullptr;
    std::unique_ptr<testsupport::Driver> driver;

  protected:
    void StopEngine() {
        driver.reset();
        if (eng) eng->tweens().Clear();
        eng.reset();
        camera = nullptr;
    }
    void UseStoreOnDisk() {
        engine::PlayerPrefs::Flush();
        auto store = std::make_shared<engine::PreferenceStore>(data.path() / "prefs.sqlite3");
        store->Load();
        engine::PlayerPrefs::Use(store);
    }
};

}  // namespace testsupport
