#pragma once
// Behaviour attached to a GameObject. The engine calls the hooks in this order:
//   Awake        once, when the object is first active in the hierarchy (at once for an active object)
//   OnEnable     every time the component becomes active and enabled
//   Start        once, at the start of the first frame in which the component is active and enabled
//   Update       every frame while active and enabled, then LateUpdate (each in the order the
//                components became started, active and enabled)
//   OnDisable    every time it stops being active and enabled (also before destruction)
//   OnDestroy    once, when destroyed, if Awake ran
//   OnApplicationPause / OnApplicationQuit  for active components
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Object.h"

namespace engine {

class GameObject;
class RectTransform;
struct TypeInfo;

// Declares the type name a component is registered under (see TypeRegistry.h).
#define BP_TYPE(T)                                  \
  public:                                           \
    static constexpr const char* StaticTypeName() { \
        return #T;                                  \
    }                                               \
    const char* TypeName() const override {         \
        return StaticTypeName();                    \
    }                                               \
                                                    \
  private:

// A child that a component needs is missing or of the wrong kind.
class BindError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class Component : public Object {
  public:
    ~Component() override;
    static constexpr const char* StaticTypeName() { return "Component"; }
    virtual const char* TypeName() const { return StaticTypeName(); }

    GameObject* gameObject() const { return gameObject_; }
    RectTransform* transform() const;
    RectTransform* rectTransform() const { return transform(); }

    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;

    // The component T on the child at `path` (relative, "a/b"). Throws BindError naming the path.
    template <class T>
    T* Bind(std::string_view path) const;
    GameObject* BindObject(std::string_view path) const;

    std::string ToString() const override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The engine updates only components that override these: the base versions tell it, the first
    // time they run, to drop the component from their list. An override need not call them.
    virtual void Update() { life_.baseUpdate = true; }
    virtual void LateUpdate() { life_.baseLateUpdate = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

    // Lifecycle bookkeeping, owned by the engine.
    struct LifeState {
        bool awoken = false;
        bool started = false;
        bool enableCalled = false;  // OnEnable ran and OnDisable has not yet
        bool destroyCalled = false;
        bool pendingDestroy = false;
        bool baseUpdate = false;  // Update / LateUpdate are the base ones: nothing to call
        bool baseLateUpdate = false;
        int updateSlot = -1;  // place in the engine's per-hook lists, -1 = not there
        int lateUpdateSlot = -1;
    };
    LifeState& life() { return life_; }

    // What the UI walks look for, known without a dynamic_cast per component.
    enum Kind : uint8_t { kGraphic = 1, kCanvasGroup = 2, kRectMask = 4 };
    uint8_t kind() const { return kind_; }
    // Whether this component decides what pointer hits reach (a hit target, a group, a mask).
    bool AffectsHits() const;

  protected:
    Component() = default;
    void AddKind(uint8_t k) { kind_ |= k; }

  private:
    friend class GameObject;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    uint8_t kind_ = 0;
    LifeState life_;
};

}  // namespace engine
