#include <benchmark/benchmark.h>

#include "engine/Backend.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/tween/Tw.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"

// One tween update of 1,000 running tweens (a third each moving, scaling, fading) on 1,000 images under
// one canvas: the busiest screen the game has, with room to spare.
static void BM_TweenUpdate1000(benchmark::State& state) {
    engine::Engine eng;
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    for (int i = 0; i < 1000; ++i) {
        engine::GameObject* g = engine::GameObject::Create("cell", canvas);
        auto* image = g->AddComponent<engine::Image>();
        engine::RectTransform* rt = g->transform();
        rt->SetAnchoredPosition(
            {static_cast<float>(i % 40 * 18 - 360), static_cast<float>(i / 40 * 50 - 600)});
        engine::TweenerPtr t;
        switch (i % 3) {
            case 0:
                t = engine::DOMove(rt, {360, 640, 0}, 3600);
                break;
            case 1:
                t = engine::DOScale(rt, 2.0f, 3600);
                break;
            default:
                t = engine::DOFade(image, 0, 3600);
                break;
        }
        t->SetLoops(-1, engine::LoopType::Yoyo);
    }
    engine::TweenManager& tweens = eng.tweens();
    tweens.Update(0, 0);  // every tween started
    for (auto _ : state)
        tweens.Update(1.0f / 60, 1.0f / 60);
    state.counters["tweens"] = tweens.ActiveCount();
}
BENCHMARK(BM_TweenUpdate1000)->Unit(benchmark::kMicrosecond);
