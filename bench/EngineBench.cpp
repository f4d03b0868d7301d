// The engine's per-frame costs on a scene the size of the game's: 100 board cells, three pieces of
// up to nine squares, a HUD and one window, about 400 UI objects.
#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/RectTransform.h"
#include "engine/tween/Tw.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GraphicRaycaster.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

using namespace engine;

namespace {

// Follows the pointer that holds it, as a dragged piece does.
class Follower : public Component, public IPointerDownHandler, public IDragHandler {
    BP_TYPE(Follower)
  public:
    void OnPointerDown(PointerEventData&) override {}
    // The piece's own position becomes the pointer's, with no grab offset kept.
    void OnDrag(PointerEventData& e) override { transform()->SetPosition({e.position.x, e.position.y, 0}); }
};

// Each box carries an Image; passing false for target keeps that image out of raycasts, as for
// squares that lie on a cell or piece.
GameObject* Box(const std::string& name, GameObject* parent, Vector2 pos, Vector2 size, bool target = true) {
    GameObject* g = GameObject::Create(name, parent);
    g->transform()->SetAnchoredPosition(pos);
    g->transform()->SetSizeDelta(size);
    g->AddComponent<Image>()->SetRaycastTarget(target);
    return g;
}

// Builds 406 objects: canvas and board, 300 for the cells, 33 for the pieces, 51 for the HUD and
// 20 for the window. It keeps raw pointers and frees nothing; both benchmarks create the Engine
// before it.
struct GameSizedScene {
    std::vector<GameObject*> tweened;
    GameObject* held = nullptr;

    GameSizedScene() {
        GameObject* canvas = GameObject::Create("Canvas");
        canvas->AddComponent<Canvas>();
        canvas->AddComponent<GraphicRaycaster>();
        GameObject* board = Box("board", canvas, {0, 100}, {650, 650});
        // Cells sit 65 apart and are 62 wide, which leaves gaps of 3. Cell 37 is column 7, row 3,
        // at (163, -97).
        for (int i = 0; i < 100; ++i) {
            GameObject* cell =
                Box("cell", board,
                    {static_cast<float>(i % 10) * 65 - 292, static_cast<float>(i / 10) * 65 - 292}, {62, 62});
            Box("square", cell, {0, 0}, {60, 60}, false);
            // The halos stay inactive, so 100 hidden objects are part of the tree too.
            Box("halo", cell, {0, 0}, {60, 60}, false)->SetActive(false);
        }
        for (int p = 0; p < 3; ++p) {
            GameObject* piece = Box("piece", canvas, {static_cast<float>(p) * 220 - 220, -420}, {200, 200});
            if (p == 0) {
                piece->AddComponent<Follower>();
                held = piece;
            }
            // The nine squares form a 3 by 3 block centred on the piece: square 5 is column 2, row
            // 1, at (65, 0). Only the piece's own box is a raycast target.
            GameObject* node = GameObject::Create("scalenode", piece);
            for (int s = 0; s < 9; ++s)
                Box("sq", node, {static_cast<float>(s % 3) * 65 - 65, static_cast<float>(s / 3) * 65 - 65},
                    {60, 60}, false);
        }
        GameObject* hud = GameObject::Create("hud", canvas);
        for (int i = 0; i < 25; ++i) {
            GameObject* b =
                Box("button", hud,
                    {static_cast<float>(i % 5) * 120 - 240, 500 + static_cast<float>(i / 5) * 20}, {100, 40});
            b->AddComponent<Button>();
            GameObject* label = GameObject::Create("label", b);
            label->AddComponent<Text>()->text = "Label";
            tweened.push_back(b);
        }
        GameObject* window = Box("window", canvas, {0, 0}, {600, 800});
        // The window and its 19 parts stay hidden in both benchmarks.
        window->SetActive(false);
        for (int i = 0; i < 19; ++i)
            Box("part", window, {0, static_cast<float>(i) * 30 - 300}, {500, 24});
    }
};

void BM_FrameWithPieceHeldAnd50Tweens(benchmark::State& state) {
    Engine eng;
    GameSizedScene scene;
    // Two tweens on each of the 25 buttons make the 50. They loop without end, so the load does
    // not fall off during the run, and their lengths of 0.5 and 0.7 keep scale and fade out of
    // step.
    for (auto* g : scene.tweened) {
        DOScale(g->transform(), 1.1f, 0.5f)->SetLoops(-1, LoopType::Yoyo);
        DOFade(g->GetComponent<Image>(), 0.5f, 0.7f)->SetLoops(-1, LoopType::Yoyo);
    }
    eng.Frame(1.0f / 60);
    Vector2 p = scene.held->transform()->position().xy();
    eng.input().PointerDown(0, p);
    // Lets the press be handled in a frame of its own before the first move.
    eng.Frame(1.0f / 60);
    float x = 0;
    for (auto _ : state) {
        // Moves the pointer in every iteration: x climbs by 3 to 201, then drops to 0, a cycle of
        // 68 frames.
        x = x > 200 ? 0 : x + 3;
        eng.input().PointerMove(0, {p.x + x, p.y + x});
        eng.Frame(1.0f / 60);
    }
    state.counters["tweens"] = static_cast<double>(eng.tweens().ActiveCount());
}

void BM_RaycastThroughTheScene(benchmark::State& state) {
    Engine eng;
    GameSizedScene scene;
    eng.Frame(1.0f / 60);
    const bool changing = state.range(0) != 0;
    float nudge = 0;
    for (auto _ : state) {
        // With argument 1 the held piece shifts before each cast, so no cast meets an unchanged
        // scene; the cost of the shift is part of the time. With 0 nothing moves after the first
        // frame.
        if (changing) scene.held->transform()->SetAnchoredPosition({nudge += 0.01f, -420});
        auto hits = eng.eventSystem().RaycastAll({360, 740});
        benchmark::DoNotOptimize(hits);
    }
}

}  // namespace

BENCHMARK(BM_FrameWithPieceHeldAnd50Tweens)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaycastThroughTheScene)
    ->Arg(0)
    ->Arg(1)
    ->ArgNames({"afterChange"})
    ->Unit(benchmark::kMicrosecond);
