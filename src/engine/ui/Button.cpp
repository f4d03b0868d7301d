/*
 * Turns pointer events into clicks and shows a press by scaling the object. Press may run code
 * that destroys the button or changes its lists, so it works on copies and checks a weak reference
 * before each call. The scale is saved on pointer down and put back on pointer up or on disable.
 */
#include "engine/ui/Button.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/ui/Canvas.h"

namespace engine {

BP_REGISTER_COMPONENT(Button, Component) {
    t.Field("interactable", &Button::interactable);
    t.Field("pressedScale", &Button::pressedScale);
    t.Property("onClick", &Button::persistentCalls, &Button::SetPersistentCalls);
}

int Button::AddListener(std::function<void()> fn) {
    int id = nextId_++;
    listeners_.push_back({id, std::move(fn)});
    return id;
}

void Button::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void Button::RemoveAllListeners() {
    listeners_.clear();
}

void Button::SetPersistentCalls(const Json& calls) {
    if (!calls.is_array()) throw TemplateError("onClick must be an array of {\"call\": \"Type.Method\"}");
    for (auto& c : calls) {
        if (!c.is_object() || !c.contains("call") || !c["call"].is_string() ||
            c["call"].get<std::string>().find('.') == std::string::npos)
            throw TemplateError("onClick entry needs \"call\": \"Type.Method\", got " + c.dump());
    }
    // Assigned only after every entry has passed, so a malformed list leaves the old calls in
    // place.
    persistent_ = calls;
}

bool Button::IsInteractable() const {
    if (!interactable) return false;
    for (GameObject* g = gameObject(); g; g = g->parent()) {
        auto* group = g->GetComponent<CanvasGroup>();
        if (group && group->enabled()) {
            if (!group->interactable) return false;
            // The group's own flag has already counted here; only the groups above it are skipped.
            if (group->ignoreParentGroups()) break;
        }
    }
    return true;
}

void Button::Press() {
    Ref<Button> self(this);
    for (auto& c : Json(persistent_)) {
        if (!self) return;
        TypeRegistry::Invoke(gameObject(), c["call"].get<std::string>(),
                             c.contains("arg") ? c["arg"] : Json());
    }
    // Listeners may add or remove listeners; call the ones present at the click.
    auto snapshot = listeners_;
    for (auto& l : snapshot) {
        if (!self) return;
        l.fn();
    }
}

void Button::OnPointerDown(PointerEventData&) {
    // The pressed_ check keeps a second pointer down from saving the scaled value as the rest
    // scale: 1 would become 0.94 for good.
    if (!IsInteractable() || pressed_) return;
    pressed_ = true;
    restScale_ = transform()->localScale();
    transform()->SetLocalScale(restScale_ * pressedScale);
}

void Button::OnPointerUp(PointerEventData&) {
    // Whether the button is interactable is not asked here, so one switched off while held still
    // gets its scale back.
    if (!pressed_) return;
    pressed_ = false;
    transform()->SetLocalScale(restScale_);
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) Press();
}

void Button::OnDisable() {
    if (pressed_) {
        pressed_ = false;
        transform()->SetLocalScale(restScale_);
    }
}

}  // namespace engine
