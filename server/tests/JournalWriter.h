#pragma once
// Journals written as the game writes them, from games a bot plays on the rules core: what the
// server's tests and benchmarks upload.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bots/Bot.h"
#include "rules/Game.h"
#include "rules/JournalLine.h"

namespace bpserver::testing {

// One player's journal: every move played on the core and written as the game writes its lines.
struct JournalWriter {
    rules::Config config;
    rules::State s;
    std::int64_t seq = 0;
    std::vector<std::string> lines;
    std::vector<rules::State> before;  // the state before each line
    std::int64_t packets = 0;          // what the core said the moves earned
    std::vector<int> packetLevels;     // ...at the end of these levels
    std::unique_ptr<bots::Bot> bot = bots::MakeBot(bots::Tier::Greedy, 7);

    explicit JournalWriter(rules::Config c) : config(std::move(c)), s(rules::NewState(config, 0)) {}

    void Line(char kind, std::vector<std::int64_t> f) {
        before.push_back(s);
        lines.push_back(rules::JournalLine{static_cast<std::uint64_t>(++seq), kind, std::move(f)}.Encode());
    }
    std::vector<std::int64_t> StateFields() const {
        std::vector<std::int64_t> f{s.score, s.best, s.total, s.level};
        for (rules::ShapeId p : s.slots)
            f.push_back(static_cast<std::int64_t>(p));
        f.push_back(s.board.rows);
        f.push_back(s.board.cols);
        for (int r = 0; r < s.board.rows; ++r)
            f.push_back(s.board.bits[static_cast<std::size_t>(r)]);
        return f;
    }
    void Deal() {
        std::vector<std::int64_t> f;
        for (rules::ShapeId p : s.slots)
            f.push_back(static_cast<std::int64_t>(p));
        for (std::uint64_t w : s.pieces)
            f.push_back(static_cast<std::int64_t>(w));
        Line('D', std::move(f));
    }
    // source 1: server game `game` with its seed; source 0: a local seed.
    void NewGame(int source, std::uint64_t seed, std::int64_t game = 0) {
        std::vector<std::int64_t> f = StateFields();
        f[0] = 0;
        f[2] = config.levels.StartScore(s.level);
        Line('N', std::move(f));
        Line('K', {source, static_cast<std::int64_t>(seed), game});
        s.pieces = rules::Random(seed).GetState();
        s.chests = rules::Random(seed ^ rules::kChestSeedSalt).GetState();
        rules::Apply(s, config, rules::Move::NewGame());
        Deal();
    }
    // One placement by the bot; false when no piece fits (the game is over).
    bool Play() {
        const auto m = bot->Next(s, config);
        if (!m) return false;
        const rules::State at = s;
        const rules::Outcome o = rules::Apply(s, config, *m);
        if (!o.ok()) return false;
        const rules::State after = s;
        s = at;
        // The game journals the piece's top row.
        const int top = m->row + rules::ShapeOf(at.slots[static_cast<std::size_t>(m->slot)]).height - 1;
        Line('P', {m->slot, top, m->col, o.cells, o.lines.Count(), o.points, o.levelAfter,
                   static_cast<std::int64_t>(o.boxes.size()), static_cast<std::int64_t>(o.packets.size())});
        s = after;
        packets += static_cast<std::int64_t>(o.packets.size());
        for (const rules::PacketEarned& e : o.packets)
            packetLevels.push_back(e.level);
        if (o.dealt) Deal();
        return true;
    }
    // Entries [from, from + count) joined as the upload carries them.
    std::string Batch(std::int64_t from, std::int64_t count) const {
        std::string out;
        for (std::int64_t i = from; i < from + count && i <= seq; ++i) {
            if (!out.empty()) out += '\n';
            out += lines[static_cast<std::size_t>(i - 1)];
        }
        return out;
    }
};

}  // namespace bpserver::testing
