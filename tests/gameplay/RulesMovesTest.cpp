// The game scene's moves are the rules core's: after a drop (with the refill it may bring) and after a
// revive, the record, the board, the slots, the owed rewards, the journal and the bar's boxes hold
// exactly what rules::Step makes of the state before the move.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gameplay/GameRules.h"
#include "player/ChestConfigModel.h"
#include "player/MatrixGenerator.h"
#include "player/MoveJournal.h"
#include "player/MoveRewards.h"
#include "player/OwedRewards.h"
#include "support/GameSceneFixture.h"
#include "support/TestEnvironment.h"

namespace {

using Entry = MoveJournal::Entry;

struct Position {
    const char* name;
    int levelPoints;  // every level takes this many points (0: the packaged list)
    IntGrid board;
    std::vector<int> slots;  // empty: a new game deals
};

IntGrid RowZeroButItsFirstCell() {
    IntGrid g(10, 10);
    for (int c = 1; c < 10; ++c)
        g(0, c) = 1;
    return g;
}

const int kR1 = static_cast<int>(MatrixType::R1), kR4 = static_cast<int>(MatrixType::R4);

class RulesMovesTest : public testsupport::GameSceneTest {
  protected:
    void Start(const Position& p, std::uint64_t seed) {
        if (p.levelPoints > 0) {
            Json levels = {{"score", Json::array()}, {"end_score", 40000}};
            for (int i = 0; i < 1200; ++i)
                levels["score"].push_back(p.levelPoints);
            engine::PlayerPrefs::SetString("LEVEL_SCORE", levels.dump());
            // Chests whose items are drawn, so that the stream they come from shows.
            const Json either = {{{"id", 1}, {"count", 1}, {"weight", 1}},
                                 {{"id", 2}, {"count", 1}, {"weight", 1}},
                                 {{"id", 1}, {"count", 2}, {"weight", 1}}};
            Json chests = Json::object();
            for (int level = 1; level <= 40; ++level)
                chests[std::to_string(level)] = {{{"rate", 0.3}, {"reward", {either, either}}},
                                                 {{"rate", 0.6}, {"reward", {either}}},
                                                 {{"rate", 1.0}, {"reward", {either}}}};
            engine::PlayerPrefs::SetString(ChestConfigModel::KEY, chests.dump());
        }
        if (!p.slots.empty()) {
            Player().data().chessboard = p.board;
            Player().data().slotbricks = p.slots;
            Player().Save();
            testsupport::RestartProcess();
            UseStoreOnDisk();
        }
        engine::Random::InitState(seed);
        StartGame();
    }

    // A place the piece of `slot` fits: the first that clears a line, else the first scanning from a
    // cell chosen by `turn`.
    static std::optional<rules::Move> Fit(const rules::State& s, int slot, int turn) {
        const rules::ShapeId id = s.slots[static_cast<size_t>(slot)];
        if (id == rules::ShapeId::None) return std::nullopt;
        const rules::Shape& shape = rules::ShapeOf(id);
        const int cells = s.board.rows * s.board.cols;
        std::optional<rules::Move> first;
        for (int i = 0; i < cells; ++i) {
            const int k = (i + turn * 37) % cells;
            const rules::Pos at{k / s.board.cols, k % s.board.cols};
            if (!rules::Fits(s.board, shape, at)) continue;
            rules::Board b = s.board;
            rules::Place(b, shape, at);
            if (!rules::FullLines(b).Empty()) return rules::Move::Place(slot, at.row, at.col);
            if (!first) first = rules::Move::Place(slot, at.row, at.col);
        }
        return first;
    }

    // Drags the piece so that the bottom-left corner of its box lands on the move's cell.
    void DropAt(const rules::Move& m) {
        CombinedSquares* cs = Slot(m.slot);
        ASSERT_NE(cs, nullptr);
        int minRow = 99, minCol = 99;
        for (Square* sq : cs->squares) {
            minRow = std::min(minRow, sq->row);
            minCol = std::min(minCol, sq->col);
        }
        const Square* first = cs->squares.front();
        Drop(m.slot, m.row + first->row - minRow, m.col + first->col - minCol);
    }

    static std::vector<int> Values(const rules::Pieces& p) {
        std::vector<int> v;
        for (rules::ShapeId id : p)
            v.push_back(static_cast<int>(id));
        return v;
    }

    static uint32_t Opened(const ClassicGameData& d) {
        uint32_t bits = 0;
        if (d.giftStates)
            for (size_t i = 0; i < d.giftStates->size(); ++i)
                bits |= (*d.giftStates)[i] == 1 ? uint32_t{1} << i : 0;
        return bits;
    }

    // The record, board, slots and random streams are the core's state after the move.
    void ExpectState(const rules::State& want, const std::string& where) {
        const ClassicGameData& d = Player().data();
        EXPECT_EQ(d.score, want.score) << where;
        EXPECT_EQ(d.highscore, want.best) << where;
        EXPECT_EQ(d.totalscore, want.total) << where;
        EXPECT_EQ(d.currentLevel, want.level) << where;
        EXPECT_EQ(Opened(d), want.giftOpened) << where;
        const IntGrid& grid = board()->boardMatrix;
        for (int r = 0; r < grid.rows(); ++r)
            for (int c = 0; c < grid.cols(); ++c)
                ASSERT_EQ(grid(r, c) == 1, want.board.Get(r, c)) << where << " cell " << r << "," << c;
        EXPECT_EQ(hud()->GetSlotBricks(), Values(want.slots)) << where;
        EXPECT_EQ(MatrixGenerator::Instance().GetRandomState(), want.pieces) << where;
        EXPECT_EQ(MatrixGenerator::Instance().GetChestRandomState(), want.chests) << where;
        // All of it in the save of the move.
        const engine::PreferenceStore disk = StoreOnDisk();
        for (const std::string& key :
             {Player().GetSaveKey(), std::string(OwedRewards::ITEMS_KEY),
              std::string(OwedRewards::PACKETS_KEY), std::string(OwedRewards::LEVELS_KEY),
              std::string(MoveJournal::INDEX_KEY)})
            EXPECT_EQ(disk.GetString(key), engine::PlayerPrefs::GetString(key)) << where << " " << key;
    }

    // A deal entry of the journal holds these pieces and the stream after them.
    static std::vector<std::int64_t> DealFields(const rules::Pieces& slots,
                                                const rules::Random::State& stream) {
        std::vector<std::int64_t> f;
        for (int v : Values(slots))
            f.push_back(v);
        for (std::uint64_t w : stream)
            f.push_back(static_cast<std::int64_t>(w));
        return f;
    }
    static std::vector<std::int64_t> DealFields(const rules::State& s) {
        return DealFields(s.slots, s.pieces);
    }
    void ClickHud(const std::string& path) { driver->click(hud()->gameObject()->Find(path)); }

    int boxesSeen = 0, linesSeen = 0, levelsSeen = 0, dealsSeen = 0;

    void PlayAndCompare(int moves, int turn) {
        for (int n = 0; n < moves; ++n) {
            const rules::State before = controller()->RulesState();
            std::optional<rules::Move> m;
            for (int slot = 0; slot < 3 && !m; ++slot)
                m = Fit(before, slot, turn + n);
            if (!m) return;  // over
            const auto [after, o] = rules::Step(before, controller()->RulesConfig(), *m);
            ASSERT_TRUE(o.ok());
            const std::string where = "move " + std::to_string(n);
            // What the bar shows of the boxes this move opens is what the core draws for them.
            std::vector<std::optional<std::vector<ItemInfo>>> shown;
            for (const rules::BoxOpened& b : o.boxes)
                shown.push_back(hud()->ShownBoxItems(b.level, b.index));
            const std::vector<OwedRewards::Gift> giftsBefore = OwedRewards::Gifts();
            const int packetsBefore = OwedRewards::PacketsOwed();
            const std::vector<int> levelsBefore = OwedRewards::Levels();
            const std::uint64_t lastBefore = MoveJournal::LastEntry();

            DropAt(*m);
            ExpectState(after, where);

            std::vector<OwedRewards::Gift> gifts = giftsBefore;
            for (size_t i = 0; i < o.boxes.size(); ++i) {
                const rules::BoxOpened& b = o.boxes[i];
                const std::vector<ItemInfo> items = MoveRewards::Items(b.items);
                for (const ItemInfo& item : items)
                    gifts.push_back({item, b.level, b.index});
                if (shown[i]) {
                    EXPECT_EQ(*shown[i], items) << where << " box " << b.level << "/" << b.index;
                    ++boxesSeen;
                }
            }
            EXPECT_EQ(OwedRewards::Gifts(), gifts) << where;
            EXPECT_EQ(OwedRewards::PacketsOwed(), packetsBefore + static_cast<int>(o.packets.size()))
                << where;
            std::vector<int> levels = levelsBefore;
            for (int l = o.levelBefore; l < o.levelAfter; ++l)
                levels.push_back(l);
            EXPECT_EQ(OwedRewards::Levels(), levels) << where;

            const std::vector<Entry> entries = MoveJournal::From(lastBefore + 1);
            ASSERT_EQ(entries.size(), o.dealt ? 2u : 1u) << where;
            const int top = m->row + rules::ShapeOf(before.slots[static_cast<size_t>(m->slot)]).height - 1;
            EXPECT_EQ(entries[0].kind, 'P');
            EXPECT_EQ(entries[0].f,
                      (std::vector<std::int64_t>{m->slot, top, m->col, o.cells, o.lines.Count(), o.points,
                                                 after.level, static_cast<std::int64_t>(o.boxes.size()),
                                                 static_cast<std::int64_t>(o.packets.size())}))
                << where;
            if (o.dealt) {
                EXPECT_EQ(entries[1].kind, 'D');
                EXPECT_EQ(entries[1].f, DealFields(after)) << where;
                ++dealsSeen;
            }
            linesSeen += o.lines.Count();
            levelsSeen += o.levelAfter - o.levelBefore;
            Settle();
            // A window the rewards brought (a red packet) is put away so that the board takes the next drop.
            for (int i = 0; i < 5; ++i) {
                BaseWindow* w = ViewHelper::Instance().TopInputWindow();
                if (!w) break;
                w->Close();
                Settle(1);
            }
        }
    }
};

TEST_F(RulesMovesTest, EachDropIsOneStepOfTheRules) {
    const std::vector<Position> positions = {
        {"new game", 0, IntGrid(10, 10), {}},
        {"a row to clear", 0, RowZeroButItsFirstCell(), {kR1, kR1, kR1}},
        {"short levels", 10, IntGrid(10, 10), {kR4, kR4, kR4}},
        {"short levels, a row to clear", 7, RowZeroButItsFirstCell(), {kR1, kR4, kR1}},
    };
    for (const Position& p : positions) {
        for (std::uint64_t seed : {3u}) {
            SCOPED_TRACE(std::string(p.name) + ", seed " + std::to_string(seed));
            Start(p, seed);
            PlayAndCompare(6, static_cast<int>(seed));
            const rules::State beforeKill = controller()->RulesState();
            KillAndRestart();
            // A game journalled from its start goes on with both streams where it left them, as the
            // server's replay of its journal has them.
            if (p.slots.empty()) {
                EXPECT_EQ(MatrixGenerator::Instance().GetRandomState(), beforeKill.pieces);
                EXPECT_EQ(MatrixGenerator::Instance().GetChestRandomState(), beforeKill.chests);
            }
            PlayAndCompare(2, static_cast<int>(seed) + 1);  // on from what reached the disk
            Kill();
            engine::PlayerPrefs::DeleteAll();
        }
    }
    // The table reached what it is there for.
    EXPECT_GT(boxesSeen, 0);
    EXPECT_GT(linesSeen, 0);
    EXPECT_GT(levelsSeen, 0);
    EXPECT_GT(dealsSeen, 0);
}

// A revive deals what the rules' revive deals: pieces that fit the board's holes.
TEST_F(RulesMovesTest, ARevivesPiecesAreTheRulesRevive) {
    IntGrid riddled(10, 10, 1);
    for (int i = 0; i < 10; ++i)
        riddled(i, i) = riddled(i, (i + 3) % 10) = 0;
    riddled(4, 5) = riddled(5, 5) = 0;  // one hole of two
    Start({"riddled", 0, riddled, {kR4, kR4, kR4}}, 5);
    rules::State before = controller()->RulesState();
    ASSERT_TRUE(before.over);
    const auto [after, o] = rules::Step(before, controller()->RulesConfig(), rules::Move::Revive());
    ASSERT_TRUE(o.ok());
    const std::uint64_t last = MoveJournal::LastEntry();
    controller()->Revive();
    ExpectState(after, "revive");
    const std::vector<Entry> entries = MoveJournal::From(last + 1);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind, 'R');
    EXPECT_EQ(entries[1].kind, 'D');
    EXPECT_EQ(entries[1].f, DealFields(after));
}

// The items and a new game: the slots, the record and the journal hold the rules' move.
TEST_F(RulesMovesTest, ItemsAndANewGameAreStepsOfTheRules) {
    IntGrid grid(10, 10);
    grid(9, 9) = 1;
    struct Case {
        const char* name;
        std::vector<int> slots;
        GameItemType item;
        int slot;  // the piece deleted; -1 for the change item and for a new game
        bool newGame;
    };
    const std::vector<Case> cases = {
        {"change pieces", {kR4, kR4, kR4}, GameItemType::ChangeItem, -1, false},
        {"delete one of three", {kR1, kR4, kR1}, GameItemType::TrashBin, 1, false},
        {"delete the last", {0, 0, kR4}, GameItemType::TrashBin, 2, false},
        {"new game", {kR1, kR4, kR1}, GameItemType::ChangeItem, -1, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Start({k.name, 0, grid, k.slots}, 9);
        Player().data().score = 25;
        if (!k.newGame) Player().AddItem(k.item, 1);
        rules::State before = controller()->RulesState();
        const rules::Config config = controller()->RulesConfig();
        const std::uint64_t last = MoveJournal::LastEntry();
        rules::Move move = rules::Move::NewGame();
        if (k.newGame) {
            controller()->StartNewGame();
            // The new game is seeded as it starts.
            const std::vector<Entry> entries = MoveJournal::From(last + 1);
            ASSERT_GE(entries.size(), 2u);
            ASSERT_EQ(entries[1].kind, 'K');
            const rules::State seeded = rules::NewState(config, static_cast<std::uint64_t>(entries[1].f[1]));
            before.pieces = seeded.pieces;
            before.chests = seeded.chests;
        } else if (k.item == GameItemType::ChangeItem) {
            move = rules::Move::ChangePieces();
            ClickHud("uinode/items/changeBtn");
        } else {
            move = rules::Move::DeletePiece(k.slot);
            ClickHud("uinode/items/trashBinBtn");
            driver->click(hud()->trashMask->gameObject()->Find("slotnode/slot" + std::to_string(k.slot) +
                                                               "/highlight"));
        }
        const auto [after, o] = rules::Step(before, config, move);
        ASSERT_TRUE(o.ok());
        ExpectState(after, k.name);
        EXPECT_EQ(Player().GetItemCount(GameItemType::ChangeItem), after.items[0]);
        EXPECT_EQ(Player().GetItemCount(GameItemType::TrashBin), after.items[1]);
        const std::vector<Entry> entries = MoveJournal::From(last + 1);
        std::vector<char> kinds;
        for (const Entry& e : entries)
            kinds.push_back(e.kind);
        if (k.newGame) {
            EXPECT_EQ(kinds, (std::vector<char>{'N', 'K', 'D'}));
            EXPECT_EQ(entries.back().f, DealFields(after));
        } else if (k.item == GameItemType::ChangeItem) {
            // The fresh draw, then the single square put in when none came.
            const rules::Pieces drawn = rules::Step(before, config, rules::Move::Deal()).first.slots;
            ASSERT_GE(entries.size(), 2u);
            EXPECT_EQ(entries[0].f, (std::vector<std::int64_t>{0, -1}));
            EXPECT_EQ(entries[1].f, DealFields(drawn, after.pieces));
            EXPECT_EQ(entries.back().f, DealFields(after));
            EXPECT_EQ(entries.size(), drawn == after.slots ? 2u : 3u);
        } else {
            EXPECT_EQ(kinds, (o.dealt ? std::vector<char>{'I', 'D'} : std::vector<char>{'I'}));
            EXPECT_EQ(entries[0].f, (std::vector<std::int64_t>{1, k.slot}));
            if (o.dealt) EXPECT_EQ(entries.back().f, DealFields(after));
        }
        Kill();
        engine::PlayerPrefs::DeleteAll();
    }
}

}  // namespace
