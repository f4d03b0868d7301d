// Many short seeded games played through the real game scene by the built-in player: each game's
// journal replays on the rules core to the record the game saved, and the same seed writes the same
// journal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoPlayer.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "gameplay/ClassicGameController.h"
#include "gameplay/GameRules.h"
#include "player/JournalReplay.h"
#include "player/MatrixGenerator.h"
#include "player/MoveJournal.h"
#include "support/GameSceneFixture.h"

namespace {

using Entry = MoveJournal::Entry;

#ifdef NDEBUG
constexpr int kGames = 2000;  // as players get the game
#else
constexpr int kGames = 120;  // under the sanitizers, about 20 s
#endif
constexpr int kMoves = 6;

class SeededGamesReplayTest : public testsupport::GameSceneTest {
  protected:
    // One new game from `seed`, kMoves placements long: its deals and placements without what depends
    // on the games before it (sequence numbers, the level reached).
    std::vector<Entry> PlayGame(std::uint64_t seed) {
        engine::Random::InitState(seed);
        MatrixGenerator::Instance().Seed(seed);
        controller()->StartNewGame();
        engine::GameObject* go = engine::GameObject::Create("AutoPlayer");
        auto* player = go->AddComponent<AutoPlayer>();
        player->glideFrames = 1;
        player->pauseFrames = 0;
        for (int i = 0; i < 400 && player->movesMade() < kMoves; ++i)
            driver->step();
        EXPECT_GE(player->movesMade(), kMoves) << "seed " << seed;
        engine::Destroy(go);
        driver->step(2);  // the last piece lands
        std::vector<Entry> game;
        for (Entry e : MoveJournal::CurrentGame()) {
            if (e.kind != 'D' && e.kind != 'P') continue;
            e.seq = 0;
            if (e.kind == 'P') e.f.resize(6);  // slot row col cells lines points
            game.push_back(e);
        }
        return game;
    }
};

TEST_F(SeededGamesReplayTest, EachJournalReplaysToItsRecordAndASeedWritesTheSameJournal) {
    StartGame();
    const IntGrid& grid = board()->boardMatrix;
    const rules::Config config = GameRules::Config(grid.rows(), grid.cols());
    const std::uint64_t kSeed = 1000;
    std::vector<Entry> firstOfSeed;
    int placements = 0, clears = 0;
    for (int g = 0; g < kGames; ++g) {
        const std::uint64_t seed =
            kSeed + static_cast<std::uint64_t>(g % (kGames - 1));  // the last repeats the first
        const std::vector<Entry> game = PlayGame(seed);
        const ReplayResult r = ReplayJournal(MoveJournal::CurrentGame(), Player().data(), config);
        ASSERT_TRUE(r.matches) << "game " << g << " (seed " << seed << "): entry " << r.index.value_or(0)
                               << ", " << r.reason;
        for (const Entry& e : game) {
            placements += e.kind == 'P';
            clears += e.kind == 'P' && e.f[4] > 0;
        }
        if (g == 0) firstOfSeed = game;
    }
    EXPECT_EQ(PlayGame(kSeed), firstOfSeed) << "the same seed, the same journal";
    EXPECT_GE(placements, kGames * kMoves);
    EXPECT_GT(clears, 0) << "some moves clear lines";
}

}  // namespace
