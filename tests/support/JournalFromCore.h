#pragma once
// A journal written the way the game writes it, from a game the rules core plays (greedy bot): its
// first state, deals and placements with their outcomes, and the record the game ends in.
#include <cstdint>
#include <vector>

#include "bots/Bot.h"
#include "player/ClassicGameData.h"
#include "player/MoveJournal.h"
#include "rules/Game.h"

namespace testsupport {

struct CoreGame {
    std::vector<MoveJournal::Entry> entries;
    std::vector<rules::State> after;  // the state after each entry
    ClassicGameData record;
    rules::State end;
};

inline std::vector<std::int64_t> StateFields(const rules::State& s) {
    std::vector<std::int64_t> f{s.score, s.best, s.total, s.level};
    for (rules::ShapeId p : s.slots)
        f.push_back(static_cast<std::int64_t>(p));
    f.push_back(s.board.rows);
    f.push_back(s.board.cols);
    for (int r = 0; r < s.board.rows; ++r)
        f.push_back(s.board.bits[static_cast<size_t>(r)]);
    return f;
}

inline ClassicGameData RecordOf(const rules::State& s) {
    ClassicGameData d;
    IntGrid board(s.board.rows, s.board.cols);
    for (int r = 0; r < s.board.rows; ++r)
        for (int c = 0; c < s.board.cols; ++c)
            board(r, c) = s.board.Get(r, c) ? 1 : 0;
    d.chessboard = board;
    d.slotbricks = std::vector<int>{};
    for (rules::ShapeId p : s.slots)
        d.slotbricks->push_back(static_cast<int>(p));
    d.score = s.score;
    d.highscore = s.best;
    d.totalscore = s.total;
    d.currentLevel = s.level;
    return d;
}

// Rules that pass levels, open chests and earn packets within a few dozen moves: every shape alike,
// levels of 60 points, two chests a level, a packet at the end of every other level.
inline rules::Config QuickConfig() {
    rules::Config c;
    for (const rules::Shape& s : rules::kShapes)
        c.weights.push_back({s.id, {{{1, 1 << 30}}}});
    c.lineBonus = {10, 20, 40, 60, 80, 100};
    c.levels = rules::LevelTable(std::vector<int32_t>(50, 60));
    const rules::Chest half{0.5f, {{{rules::Item::ChangeItem, 1, 1}}}};
    const rules::Chest end{1.0f, {{{rules::Item::TrashBin, 1, 1}}}};
    c.gifts.levels.assign(60, {half, end});
    c.cash.on = true;
    c.cash.levelCount = 50;
    c.cash.levelFlags.assign(60, 0);
    for (size_t level = 2; level < 60; level += 2)
        c.cash.levelFlags[level] = 1;
    return c;
}

// Up to `moves` placements (fewer when the game ends first).
inline CoreGame PlayOnCore(const rules::Config& config, std::uint64_t seed, int moves) {
    CoreGame g;
    rules::State s = rules::NewState(config, seed);
    std::uint64_t seq = 1;
    auto deal = [&] {
        std::vector<std::int64_t> f;
        for (rules::ShapeId p : s.slots)
            f.push_back(static_cast<std::int64_t>(p));
        for (std::uint64_t w : s.pieces)
            f.push_back(static_cast<std::int64_t>(w));
        g.entries.push_back({seq++, 'D', f});
        g.after.push_back(s);
    };
    g.entries.push_back({seq++, 'N', StateFields(s)});
    g.after.push_back(s);
    rules::Apply(s, config, rules::Move::Deal());
    deal();
    auto bot = bots::MakeBot(bots::Tier::Greedy, seed);
    for (int i = 0; i < moves; ++i) {
        const auto m = bot->Next(s, config);
        if (!m) break;
        const int height = rules::ShapeOf(s.slots[static_cast<size_t>(m->slot)]).height;
        const rules::Outcome o = rules::Apply(s, config, *m);
        g.entries.push_back(
            {seq++,
             'P',
             {m->slot, m->row + height - 1, m->col, o.cells, o.lines.Count(), o.points, o.levelAfter,
              static_cast<std::int64_t>(o.boxes.size()), static_cast<std::int64_t>(o.packets.size())}});
        g.after.push_back(s);
        if (o.dealt) deal();
    }
    g.record = RecordOf(s);
    g.end = s;
    return g;
}

}  // namespace testsupport
