#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/ProcessState.h"
#include "util/Singleton.h"
#include "util/Timer.h"

// One frame's timer pass with 1,000 live timers (none firing, as in a scene full of waits).
static void BM_TimerUpdate1000(benchmark::State& state) {
    {
        engine::Engine eng;
        for (int i = 0; i < 1000; ++i) {
            Timer::Register(
                1e6f, [] {}, i % 4 == 0 ? [](float) {} : std::function<void(float)>(), false, i % 2 == 0);
        }
        eng.Frame(1.0f / 60);
        TimerManager* runner = Timer::manager();
        for (auto _ : state)
            runner->LateUpdate();
        state.counters["timers"] = static_cast<double>(runner->activeCount());
    }
    engine::ProcessState::Reset();
}
BENCHMARK(BM_TimerUpdate1000)->Unit(benchmark::kMicrosecond);
