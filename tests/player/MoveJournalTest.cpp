// The move journal: seeded games played through the real scene replay to their record, the same seed
// writes the same journal, what cannot be read is kept aside, and the whole stays under its cap.
#include "player/MoveJournal.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "app/AutoPlayer.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "gameplay/GameRules.h"
#include "player/JournalReplay.h"
#include "support/GameSceneFixture.h"

namespace {

using Entry = MoveJournal::Entry;

// Plays games in the real scene. Autoplay ends its run before it returns, so a test then reads the
// journal and the record from what was saved.
class MoveJournalTest : public testsupport::GameSceneTest {
  protected:
    // A new install plays `moves` moves of the built-in player from `seed`; the run then ends.
    std::vector<Entry> Autoplay(std::uint64_t seed, int moves) {
        // The old run ends before the store is emptied, and the seed is set before StartGame
        // because the start already draws from the engine's random numbers. In another order the
        // same seed could give different games.
        Kill();
        engine::PlayerPrefs::DeleteAll();
        engine::PlayerPrefs::Save();
        engine::Random::InitState(seed);
        StartGame();
        auto* player = engine::GameObject::Create("AutoPlayer")->AddComponent<AutoPlayer>();
        player->glideFrames = 1;
        player->pauseFrames = 0;
        // The frame limit ends the loop if the player gets stuck, and the check after it then
        // reports the seed.
        for (int i = 0; i < 20000 && player->movesMade() < moves; ++i)
            driver->step();
        EXPECT_GE(player->movesMade(), moves) << "seed " << seed;
        driver->stepSeconds(2);  // the last clears land and the board is saved again
        auto all = MoveJournal::All();
        Kill();
        return all;
    }
    ClassicGameData RecordOnDisk() const {
        // A text that does not parse gives a default record, which the comparisons in the tests
        // then have to catch.
        auto saved = ClassicGameData::Parse(StoreOnDisk().GetString(PlayerDataModel::GUEST_INFO_KEY));
        return saved ? *saved : ClassicGameData{};
    }
};

TEST_F(MoveJournalTest, SeededGamesReplayToTheirRecordAndTheSameSeedWritesTheSameJournal) {
    for (std::uint64_t seed = 1; seed <= 8; ++seed) {
        const std::vector<Entry> journal = Autoplay(seed, 25);
        // Read before the repeated Autoplay below, which empties the store and writes a new
        // record.
        const ClassicGameData record = RecordOnDisk();
        const ReplayResult r = ReplayJournal(MoveJournal::CurrentGame(), record, GameRules::Config());
        EXPECT_TRUE(r.matches) << "seed " << seed << ": entry "
                               << (r.firstDiffering ? std::to_string(*r.firstDiffering) : "-") << ", "
                               << r.reason;
        // Guards the index: with fewer than two entries, journal[1] would read past the end.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ(journal[1].kind, 'K') << "a local seed, drawn from the seeded engine, follows the new game";
        int placements = 0;
        for (const Entry& e : journal)
            placements += e.kind == 'P';
        // At least 25, not exactly: the scene runs on for two seconds after the count is reached,
        // so a further placement may be written.
        EXPECT_GE(placements, 25) << "seed " << seed;
        if (seed <= 2) EXPECT_EQ(Autoplay(seed, 25), journal) << "seed " << seed << " again";
    }
}

// The first entry a start reads; the text of its part is changed by `spoil`.
struct Spoil {
    const char* name;
    // Takes the stored text of the part and returns the text to store in its place.
    std::function<std::string(const std::string&)> spoil;
    bool keptAside;  // the text is unreadable (rather than wrong)
};
class SpoiltJournalTest : public MoveJournalTest, public ::testing::WithParamInterface<Spoil> {};

TEST_P(SpoiltJournalTest, TheRecordWinsAndTheJournalGoesOnFromIt) {
    // Autoplay has ended its run, so the part can be changed in the store and the next StartGame
    // reads the changed text.
    Autoplay(5, 6);
    const ClassicGameData before = RecordOnDisk();
    const std::string key = "JOURNAL_0_0";
    const std::string text = engine::PlayerPrefs::GetString(key);
    ASSERT_FALSE(text.empty());
    engine::PlayerPrefs::SetString(key, GetParam().spoil(text));
    engine::PlayerPrefs::Save();
    Kill();
    StartGame();
    EXPECT_EQ(Player().data().score, before.score) << "the game goes on from the record";
    EXPECT_EQ(board()->boardMatrix, *before.chessboard);
    // Both ways must leave this key: a text that cannot be read, and one that reads well but does
    // not replay to the record.
    EXPECT_TRUE(engine::PlayerPrefs::HasKey(MoveJournal::MISMATCH_KEY));
    bool aside = false;
    // rfind from position 0 tests for a prefix, so whatever follows _UNREADABLE in the key does
    // not matter.
    for (const auto& [k, v] : engine::PlayerPrefs::Store().values())
        aside = aside || k.rfind(key + "_UNREADABLE", 0) == 0;
    EXPECT_EQ(aside, GetParam().keptAside);
    const auto game = MoveJournal::CurrentGame();
    ASSERT_FALSE(game.empty());
    EXPECT_EQ(game.front().kind, 'S') << "a snapshot of the record starts the rest";
    // The journal must be usable again: replayed from the snapshot, it has to give the player's
    // present record.
    EXPECT_TRUE(ReplayJournal(game, Player().data(), GameRules::Config()).matches);
}

// The first way appends a line whose field x is no number, so the part is kept aside. The second
// leaves the lines readable, and only a replay can tell that one is wrong.
INSTANTIATE_TEST_SUITE_P(Ways, SpoiltJournalTest,
                         ::testing::Values(Spoil{"Unreadable",
                                                 [](const std::string& t) { return t + "7 P x\n"; }, true},
                                           Spoil{"OtherPoints",
                                                 [](const std::string& t) {
                                                     // The first placement's points off by one.
                                                     std::string out;
                                                     bool done = false;
                                                     std::istringstream in(t);
                                                     for (std::string line; std::getline(in, line);) {
                                                         auto e = MoveJournal::Decode(line);
                                                         if (e && e->kind == 'P' && !done) {
                                                             // In a placement such as 42 P 1 9 0 4 1 14 2 1 0,
                                                             // f[5] is the 14 and would become 15.
                                                             e->f[5] += 1;
                                                             line = MoveJournal::Encode(*e);
                                                             done = true;
                                                         }
                                                         // getline drops the line end, so it is put back.
                                                         // Lines that do not decode pass through as they
                                                         // were.
                                                         out += line + "\n";
                                                     }
                                                     return out;
                                                 },
                                                 false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(MoveJournalFormat, EntriesSurviveTheirTextAndBadLinesAreRefused) {
    // The text is the sequence number, the kind letter and the fields, parted by single spaces: 23
    // characters for this entry.
    const Entry place{42, 'P', {1, 9, 0, 4, 1, 14, 2, 1, 0}};
    EXPECT_EQ(MoveJournal::Encode(place), "42 P 1 9 0 4 1 14 2 1 0");
    EXPECT_LE(MoveJournal::Encode(place).size(), 40u) << "a placement in a few dozen bytes";
    EXPECT_EQ(MoveJournal::Decode(MoveJournal::Encode(place)), place);
    // In turn: an empty line, a missing sequence number, an unknown kind, a letter stuck to a
    // field, two kind letters, and a sequence number that is not a number.
    for (const char* bad : {"", "P 1 2", "3 Q 1", "3 P 1x", "3 PP 1", "x P 1"})
        EXPECT_FALSE(MoveJournal::Decode(bad)) << bad;
}

// Writes entries straight to the journal without a scene, so a test decides exactly how many there
// are.
class MoveJournalCapTest : public ::testing::Test {
  protected:
    MoveJournalCapTest() {
        store = std::make_shared<engine::PreferenceStore>("");
        engine::PlayerPrefs::Use(store);
        MoveJournal::SetCapBytes(kCap);  // a small journal fills in few moves
    }
    // The cap and the store in use outlive the fixture, so both are reset here; otherwise later
    // tests in the same process would run with the small cap.
    ~MoveJournalCapTest() override {
        MoveJournal::SetCapBytes(MoveJournal::kCapBytes);
        engine::PlayerPrefs::Use(nullptr);
    }
    static constexpr std::size_t kCap = 16 * 1024;
    // Writes one start entry and one entry for each placement, so Game(10) adds 11. The moves need
    // not be playable, because these tests look only at sizes and sequence numbers.
    static void Game(int placements) {
        ClassicGameData start;
        start.chessboard = IntGrid(10, 10);
        MoveJournal::NewGame(start);
        for (int i = 0; i < placements; ++i)
            MoveJournal::Place(i % 3, 9, i % 8, {4, 0, 4, 1, 0, 0});
    }
    std::shared_ptr<engine::PreferenceStore> store;
};

TEST_F(MoveJournalCapTest, OldestGamesGoFirstAndTheCurrentGameStaysWhole) {
    for (int g = 0; g < 60; ++g)
        Game(10);
    // The check allows 1 KiB above the cap, so it does not demand an exact cut.
    EXPECT_LE(MoveJournal::Bytes(), kCap + 1024);
    EXPECT_GT(MoveJournal::All().front().seq, 1u) << "the first games went";
    Game(600);  // one game over the cap on its own
    const auto current = MoveJournal::CurrentGame();
    // The start entry and 600 placements make 601.
    ASSERT_EQ(current.size(), 601u) << "the current game is kept whole";
    EXPECT_EQ(MoveJournal::All().size(), current.size()) << "every older game went";
}

TEST_F(MoveJournalCapTest, GamesTheServerHasNotAcknowledgedStay) {
    Game(10);
    // The first game holds entries 1 to 11, so 6 to 11 are still unacknowledged, and a partly
    // acknowledged game must stay.
    MoveJournal::Acknowledge(5);  // the server has the first five entries and no more
    for (int g = 0; g < 60; ++g)
        Game(10);
    EXPECT_GT(MoveJournal::Bytes(), kCap);
    const auto all = MoveJournal::All();
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.front().seq, 1u) << "the first game still has entries the server lacks";
    // Sequence numbers run on across games, so acknowledging the last one covers every entry so
    // far. The short game after it writes to the journal again, and by its end the oldest entries
    // must be gone.
    MoveJournal::Acknowledge(all.back().seq);
    Game(1);
    EXPECT_LE(MoveJournal::Bytes(), kCap + 1024) << "acknowledged, it may go";
    EXPECT_GT(MoveJournal::All().front().seq, 1u);
}

}  // namespace
