#include <benchmark/benchmark.h>

#include <vector>

#include "events/EventManager.h"
#include "events/GameEvent.h"

namespace {

// Stands in for a board cell or a piece square: trivial work per notice.
struct Cell {
    int hits = 0;
    void OnState(const Payload& p) { hits += p.IsNone() ? 0 : 1; }
};

// One preview post reaching every cell of the board and every square of the pieces.
void BM_DispatchNotice130(benchmark::State& state) {
    std::vector<Cell> cells(130);
    EventManager& events = EventManager::Instance();
    for (Cell& cell : cells) {
        events.RegisterListener(GameEvent::CLASSIC_BOARDCELL_STATE, Action::Bind(&cell, &Cell::OnState),
                                &cell);
    }
    const Payload preview = Payload::FromIntArrays({{4, 4}, {4, 5}, {5, 4}, {5, 5}});
    for (auto _ : state) {
        events.DispatchNotice(GameEvent::CLASSIC_BOARDCELL_STATE, preview);
    }
    benchmark::DoNotOptimize(cells.front().hits);
    events.RemoveListener(GameEvent::CLASSIC_BOARDCELL_STATE, Action(), nullptr);
}
BENCHMARK(BM_DispatchNotice130);

}  // namespace
