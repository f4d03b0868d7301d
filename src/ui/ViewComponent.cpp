/*
 * Gives views their shared life cycle: Awake rewires the buttons below the view, Init applies the
 * listed screen adaptations, and OnDestroy takes the view off the event manager. Registering and
 * sending go through that same singleton, with the view as the default owner.
 */
#include "ui/ViewComponent.h"

#include "engine/GameObject.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Button.h"
#include "events/EventManager.h"
#include "ui/GameSetting.h"
#include "ui/SetAdaptation.h"

BP_REGISTER_COMPONENT(ViewComponent, engine::Component) {
    t.Field("_setAdaptations", &ViewComponent::_setAdaptations);
}

void ViewComponent::PlayClickSound() {
    GameSetting::Instance().PlayEffect("sounds/ui_click", false);
}

void ViewComponent::Awake() {
    for (engine::Button* button : gameObject()->GetComponentsInChildren<engine::Button>(true)) {
        button->RemoveAllListeners();
        button->AddListener(&ViewComponent::PlayClickSound);
    }
}

void ViewComponent::OnDestroy() {
    isReleased = true;
    EventManager::Instance().RemoveListener(this);
}

void ViewComponent::Init(const Payload::Array&) {
    // Apply multiplies the current scale on each call, so running Init twice on one view would
    // adapt its rectangles twice.
    for (const std::string& path : _setAdaptations) {
        engine::GameObject* g = path.empty() ? gameObject() : BindObject(path);
        for (SetAdaptation* adaptation : g->GetComponents<SetAdaptation>())
            adaptation->Apply();
    }
}

void ViewComponent::RemoveAllListener() {
    EventManager::Instance().RemoveListener(this);
    isRegisterAllListener = false;
}

void ViewComponent::RegisterListener(const std::string& msg, const Action& action, Target target,
                                     bool isOnce) {
    EventManager::Instance().RegisterListener(msg, action, target ? target : Target(this), isOnce);
}

// The third argument is ignored: only the name and the body reach the event manager.
void ViewComponent::SendNotification(const std::string& notificationName, const Payload& body,
                                     const std::string&) {
    EventManager::Instance().DispatchNotice(notificationName, body);
}
