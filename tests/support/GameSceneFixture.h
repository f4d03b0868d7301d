#pragma once
// The real game scene in a headless engine, with its own preference store and a fixed clock, and a
// hand that drags pieces through pointer events.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/SceneManager.h"
#include "engine/WallClock.h"
#include "engine/testing/Driver.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "gameplay/BoardCell.h"
#include "gameplay/BoardUI.h"
#include "gameplay/ChessBoard.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/CombinedSquares.h"
#include "gameplay/GlobalHelper.h"
#include "gameplay/Square.h"
#include "player/PlayerDataModel.h"
#include "support/TestEnvironment.h"
#include "util/Singleton.h"

namespace testsupport {

class GameSceneTest : public ::testing::Test {
  protected:
    static constexpr double kNow = 1797981300.0;  // 2026-12-22 23:15 UTC

    GameSceneTest() {
        engine::Resources::SetRoot(BP_SOURCE_ASSETS);
        engine::WallClock::Fix(kNow, 0);
        engine::Random::InitState(11);
        UseStore();
    }
    ~GameSceneTest() override { StopEngine(); }

    // Starts the game as the executable does: a fresh engine, then the game scene.
    void StartGame() {
        eng = std::make_unique<engine::Engine>();
        eng->rethrowExceptions = true;
        driver = std::make_unique<engine::testing::Driver>(*eng);
        ASSERT_TRUE(eng->scenes().LoadSceneNow("classicgame"));
        driver->step();
        controller = GlobalHelper::Instance().classicGameController.get();
        ASSERT_NE(controller, nullptr);
        board = controller->chessBoard;
        hud = controller->boardui;
        ASSERT_NE(hud, nullptr);
    }
    // What a killed process leaves: only what reached the disk survives into the next start.
    void KillAndRestart() {
        StopEngine();
        util::SingletonRegistry::DestroyAllForTesting();
        UseStore();
        StartGame();
    }
    void StopEngine() {
        if (!eng) return;
        eng->tweens().Clear();
        driver.reset();
        eng.reset();
    }
    void UseStore() {
        auto store = std::make_shared<engine::PreferenceStore>(data.path() / "prefs.json");
        store->Load();
        engine::PlayerPrefs::Use(store);
    }

    engine::Vector2 CellCenter(int r, int c) const {
        return board->CellAt(r, c)->transform()->position().xy();
    }
    CombinedSquares* Slot(int i) const { return hud->SlotBrick(i); }
    // Drags the piece in `slot` so that its first square lands on cell (r, c), and lets go.
    void Drop(int slot, int r, int c) {
        CombinedSquares* cs = Slot(slot);
        ASSERT_NE(cs, nullptr) << "slot " << slot << " is empty";
        engine::Vector2 from = cs->transform()->TransformPoint(cs->transform()->rect().center());
        driver->down(0, from);
        driver->step(5);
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
    PlayerDataModel& Player() { return PlayerDataModel::Instance(); }

    TempDir data;
    std::unique_ptr<engine::Engine> eng;
    std::unique_ptr<engine::testing::Driver> driver;
    ClassicGameController* controller = nullptr;
    ChessBoard* board = nullptr;
    BoardUI* hud = nullptr;
};

}  // namespace testsupport
