// One move through the rules core: the fit check, the placement, the clears, the points, the level
// and the gift bar's thresholds, with the packaged generator weights and bonus table, 1200 levels
// and three chests a level.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/Resources.h"
#include "player/GameConfig.h"
#include "rules/Rules.h"
#include "util/ResourceManager.h"

namespace {

rules::Config BenchConfig() {
    rules::Config c;
    engine::Resources::SetRoot(BP_BUILD_ASSETS);
    if (auto text = ResourceManager::LoadText("Configs/GameConfig"))
        if (auto config = GameConfig::Parse(*text)) {
            c.weights = config->RulesWeights();
            c.lineBonus = config->LineBonus();
        }
    std::vector<int32_t> points;
    for (int level = 1; level <= 1200; ++level)
        points.push_back(100 + 10 * level);
    c.levels = rules::LevelTable(points);
    const rules::Chest chest{0, {{{rules::Item::ChangeItem, 1, 3}, {rules::Item::TrashBin, 1, 1}}}};
    for (int level = 1; level <= 1201; ++level) {
        std::vector<rules::Chest> bar(3, chest);
        bar[0].rate = 0.25f, bar[1].rate = 0.5f, bar[2].rate = 1.0f;
        c.gifts.levels.push_back(bar);
    }
    c.cash.on = true;
    c.cash.levelCount = 1200;
    c.cash.levelFlags.assign(1201, 0);
    for (int level = 2; level <= 1200; level += 2)
        c.cash.levelFlags[static_cast<size_t>(level)] = 1;
    return c;
}

// States of one seeded game with the placement a first-fit player made from each.
struct Moves {
    std::vector<rules::State> states;
    std::vector<rules::Move> moves;
};

Moves Played(const rules::Config& c, int count) {
    Moves out;
    rules::State s = rules::NewState(c, 7);
    rules::Apply(s, c, rules::Move::NewGame());
    while (static_cast<int>(out.moves.size()) < count) {
        if (s.over) {
            rules::Apply(s, c, rules::Move::NewGame());
            continue;
        }
        for (int slot = 0; slot < 3; ++slot) {
            const rules::ShapeId id = s.slots[static_cast<size_t>(slot)];
            if (id == rules::ShapeId::None) continue;
            if (auto at = rules::FindFit(s.board, rules::ShapeOf(id))) {
                out.states.push_back(s);
                out.moves.push_back(rules::Move::Place(slot, at->row, at->col));
                rules::Apply(s, c, out.moves.back());
                break;
            }
        }
    }
    return out;
}

void BM_RulesOneMove(benchmark::State& state) {
    const rules::Config c = BenchConfig();
    const Moves played = Played(c, 4096);
    size_t i = 0;
    for (auto _ : state) {
        const size_t k = i++ % played.moves.size();
        rules::State s = played.states[k];
        rules::Outcome o = rules::Apply(s, c, played.moves[k]);
        benchmark::DoNotOptimize(o);
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_RulesOneMove)->Unit(benchmark::kNanosecond);

// The copy of the state that the move above starts from, alone.
void BM_RulesStateCopy(benchmark::State& state) {
    const rules::Config c = BenchConfig();
    const Moves played = Played(c, 4096);
    size_t i = 0;
    for (auto _ : state) {
        rules::State s = played.states[i++ % played.states.size()];
        benchmark::DoNotOptimize(s);
    }
}
BENCHMARK(BM_RulesStateCopy)->Unit(benchmark::kNanosecond);

}  // namespace
