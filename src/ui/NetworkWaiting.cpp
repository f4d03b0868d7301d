/*
 * Spins an icon and blocks touches while a reply is awaited, and gives up after a real-time limit.
 */
#include "ui/NetworkWaiting.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/WallClock.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Graphic.h"

BP_REGISTER_COMPONENT(NetworkWaiting, ViewComponent) {}

void NetworkWaiting::Awake() {
    ViewComponent::Awake();
    loadIcon = BindObject("loadIcon")->transform();
    maskNode = BindObject("maskNode");
}

void NetworkWaiting::Start() {
    // One full turn every two seconds; linear easing and endless incremental loops keep it from
    // pausing between turns.
    engine::DOLocalRotate(loadIcon, loadIcon->localRotation() - 360, 2.0f)
        ->SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
}

void NetworkWaiting::SetMask(bool flag) {
    if (auto* g = maskNode->GetComponent<engine::Graphic>()) g->SetRaycastTarget(flag);
    maskNode->SetActive(flag);
}

void NetworkWaiting::OnEnable() {
    // Restarts the limit at each showing, so time spent hidden does not count.
    _since = engine::WallClock::Elapsed();
}

void NetworkWaiting::Update() {
    // The wall clock, not the frames: a headless run steps frames far faster than real time.
    if (engine::WallClock::Elapsed() - _since < timeoutSeconds) return;
    gameObject()->SetActive(false);
    // Called after hiding, so the owner may show the spinner again from the callback. The copy
    // keeps the function alive if the callback replaces onTimeout.
    if (auto done = onTimeout) done();
}
