/*
 * Awake binds the icon and mask, Start sets the icon spinning without end, and Update counts
 * unscaled time, so a paused or slowed game still times out.
 */
#include "ui/NetworkWaiting.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/Tw.h"
#include "engine/ui/Graphic.h"

BP_REGISTER_COMPONENT(NetworkWaiting, ViewComponent) {}

void NetworkWaiting::Awake() {
    ViewComponent::Awake();
    loadIcon = BindObject("loadIcon")->transform();
    maskNode = BindObject("maskNode");
}

void NetworkWaiting::Start() {
    // Each loop is a full turn of -360 degrees in two seconds, continuing from the last without a
    // jump.
    engine::DOLocalRotate(loadIcon, loadIcon->localRotation() - 360, 2.0f)
        ->SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
}

void NetworkWaiting::SetMask(bool flag) {
    if (auto* g = maskNode->GetComponent<engine::Graphic>()) g->SetRaycastTarget(flag);
    maskNode->SetActive(flag);
}

void NetworkWaiting::Update() {
    _waited += engine::Time::unscaledDeltaTime();
    if (_waited < timeoutSeconds) return;
    _waited = 0;
    // Hiding comes first, so a callback that shows the spinner again is not undone.
    gameObject()->SetActive(false);
    // The copy stays alive even if the callback replaces onTimeout.
    if (auto done = onTimeout) done();
}
