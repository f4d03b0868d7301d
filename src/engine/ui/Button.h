#pragma once
// A clickable control. Its click listeners come in two kinds: those a template declares
// ("onClick": [{"call": "Type.Method", "arg": ...}]) and those code adds. RemoveAllListeners drops
// only the latter.
#include <functional>
#include <vector>

#include "engine/TypeRegistry.h"
#include "engine/ui/EventSystem.h"

namespace engine {

class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
    BP_TYPE(Button)
  public:
    bool interactable = true;
    float pressedScale = 0.94f;  // the button's object shrinks a little while held

    int AddListener(std::function<void()> fn);
    void RemoveListener(int id);
    void RemoveAllListeners();
    int listenerCount() const { return static_cast<int>(listeners_.size()); }

    const Json& persistentCalls() const { return persistent_; }
    void SetPersistentCalls(const Json& calls);  // throws TemplateError on a malformed list

    // Interactable here and in every canvas group above.
    bool IsInteractable() const;
    // What a click does: the template's calls, then the code's listeners, in order.
    void Press();

    void OnPointerDown(PointerEventData& e) override;
    void OnPointerUp(PointerEventData& e) override;
    void OnPointerClick(PointerEventData& e) override;
    void OnDisable() override;

  private:
    struct Listener {
        int id;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    int nextId_ = 1;
    Json persistent_ = Json::array();
    bool pressed_ = false;
    Vector3 restScale_;
};

}  // namespace engine
