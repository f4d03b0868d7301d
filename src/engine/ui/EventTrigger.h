#pragma once
// A component that hands its object's pointer events to handlers listed per event type, in entry
// order. Like any handler of those events it takes them: a down on it starts its own press and drag.
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeindex>
#include <vector>

#include "engine/Component.h"
#include "engine/EnumNames.h"
#include "engine/ui/EventSystem.h"

namespace engine {

// The values are those of the usual UI event-trigger types, for the ones this engine delivers.
enum class EventTriggerType {
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Scroll = 7,
    BeginDrag = 13,
    EndDrag = 14
};

BP_ENUM_NAMES(EventTriggerType, {"PointerDown", EventTriggerType::PointerDown},
              {"PointerUp", EventTriggerType::PointerUp}, {"PointerClick", EventTriggerType::PointerClick},
              {"Drag", EventTriggerType::Drag}, {"Scroll", EventTriggerType::Scroll},
              {"BeginDrag", EventTriggerType::BeginDrag}, {"EndDrag", EventTriggerType::EndDrag})

// A handler of pointer events. Two bound to the same method of the same object are equal; one made
// from a plain function is equal only to its own copies.
class PointerAction {
  public:
    PointerAction() = default;
    static PointerAction From(std::function<void(PointerEventData&)> fn) {
        static uint64_t next = 0;
        PointerAction a;
        a.id_ = ++next;
        a.fn_ = std::move(fn);
        return a;
    }
    template <class T>
    static PointerAction Bind(T* obj, void (T::*method)(PointerEventData&)) {
        PointerAction a;
        a.object_ = obj;
        a.type_ = std::type_index(typeid(T));
        static_assert(sizeof(method) <= sizeof(a.method_));
        std::memcpy(a.method_, &method, sizeof(method));
        a.fn_ = [obj, method](PointerEventData& e) { (obj->*method)(e); };
        return a;
    }
    explicit operator bool() const { return static_cast<bool>(fn_); }
    void operator()(PointerEventData& e) const { fn_(e); }
    bool operator==(const PointerAction& o) const {
        if (id_ || o.id_) return id_ == o.id_;
        return object_ == o.object_ && type_ == o.type_ &&
               std::memcmp(method_, o.method_, sizeof(method_)) == 0;
    }

  private:
    uint64_t id_ = 0;
    const void* object_ = nullptr;
    std::type_index type_ = std::type_index(typeid(void));
    unsigned char method_[16] = {};
    std::function<void(PointerEventData&)> fn_;
};

class EventTrigger : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IScrollHandler {
    BP_TYPE(EventTrigger)
  public:
    struct Entry {
        EventTriggerType eventID = EventTriggerType::PointerClick;
        std::vector<PointerAction> callback;
    };
    std::vector<Entry> triggers;

    void OnPointerDown(PointerEventData& e) override { Execute(EventTriggerType::PointerDown, e); }
    void OnPointerUp(PointerEventData& e) override { Execute(EventTriggerType::PointerUp, e); }
    void OnPointerClick(PointerEventData& e) override { Execute(EventTriggerType::PointerClick, e); }
    void OnBeginDrag(PointerEventData& e) override { Execute(EventTriggerType::BeginDrag, e); }
    void OnDrag(PointerEventData& e) override { Execute(EventTriggerType::Drag, e); }
    void OnEndDrag(PointerEventData& e) override { Execute(EventTriggerType::EndDrag, e); }
    void OnScroll(PointerEventData& e, float) override { Execute(EventTriggerType::Scroll, e); }

  private:
    void Execute(EventTriggerType type, PointerEventData& e);
};

}  // namespace engine
