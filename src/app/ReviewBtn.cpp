/*
 * Pressing moves the button from the window's content to the window's root and hides the content,
 * the mask and the button's own graphics; releasing restores them all. `_peeking` pairs the two,
 * so a release without an accepted press does nothing.
 */
#include "app/ReviewBtn.h"

#include "analytics/BIClientLog.h"
#include "analytics/BiEventLevel.h"
#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"
#include "ui/BaseWindow.h"

BP_REGISTER_COMPONENT(ReviewBtn, engine::Component) {}

void ReviewBtn::Awake() {
    BaseWindow* w = GetComponentInParent<BaseWindow>();
    window = w ? w->gameObject() : nullptr;
    windowView = gameObject()->parent();
}

void ReviewBtn::OnEnable() {
    images = gameObject()->GetComponentsInChildren<engine::Graphic>(true);
}

void ReviewBtn::OnPointerDown(engine::PointerEventData&) {
    engine::GameObject* root = window.get();
    engine::GameObject* view = windowView.get();
    if (!root || !view || _peeking) return;
    _peeking = true;
    windowMask = root->Find("windowMask");
    _siblingIndex = gameObject()->GetSiblingIndex();
    // The button must leave the content before the content is deactivated: as its child it would
    // go inactive with it and could not take the release.
    gameObject()->SetParent(root, true);
    view->SetActive(false);
    if (windowMask) windowMask->SetActive(false);
    for (auto* image : images)
        image->set_enabled(false);
    Script::BI::BIClientLog::BI_COMMON(sdkMediaInterface::BiEventLevel::BI_COMMON_BTN_CLICK,
                                       {"end", "revive"});
}

void ReviewBtn::OnPointerUp(engine::PointerEventData&) {
    if (!_peeking) return;
    _peeking = false;
    if (engine::GameObject* view = windowView.get()) {
        view->SetActive(true);
        gameObject()->SetParent(view, true);
        // The index saved on the press returns the button to its old place among its siblings.
        gameObject()->SetSiblingIndex(_siblingIndex);
    }
    if (windowMask) windowMask->SetActive(true);
    for (auto* image : images)
        image->set_enabled(true);
}
