#pragma once
// A node of the scene tree: a name, a parent, children in sibling order (later siblings draw and hit
// on top), an active flag and components. Every object carries a RectTransform as its first component.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class RectTransform;

class GameObject final : public Object {
  public:
    ~GameObject() override;

    // A new active object under `parent`, or at the root of the current scene.
    static GameObject* Create(std::string name, GameObject* parent = nullptr);

    std::string name;

    RectTransform* transform() const { return rect_; }
    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }

    // Re-parents (null = scene root). With worldPositionStays the world position, rotation and scale
    // are kept, as far as a 2D affine transform allows.
    void SetParent(GameObject* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    bool IsChildOf(const GameObject* ancestor) const;  // true for the object itself too

    // A descendant by relative path "a/b/c", inactive ones included; null when missing.
    GameObject* Find(std::string_view path) const;
    // The first descendant with this name, depth first, inactive ones included.
    GameObject* FindDeep(std::string_view childName) const;
    // "root/child/grandchild", for messages.
    std::string Path() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool value);

    template <class T>
    T* AddComponent();
    Component* AddComponent(std::unique_ptr<Component> component);
    // By registered type name; null when the name is unknown.
    Component* AddComponentByName(const std::string& typeName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, self included; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* g = this; g; g = g->parent_)
            if (auto* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Kept alive across scene changes (applies to the object's root).
    void MarkDontDestroyOnLoad();
    bool dontDestroyOnLoad() const { return dontDestroyOnLoad_; }
    bool pendingDestroy() const { return pendingDestroy_; }

    std::string ToString() const override { return name; }

    // --- engine internals ---
    static std::unique_ptr<GameObject> NewDetached(std::string name);
    void AttachDetached(std::unique_ptr<GameObject> child, GameObject* parent, int siblingIndex = -1);
    std::unique_ptr<GameObject> DetachFromParent();
    void MarkPendingDestroy() { pendingDestroy_ = true; }
    void RemoveComponentNow(Component* component);

  private:
    explicit GameObject(std::string n);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            ch->CollectInChildren<T>(out, includeInactive);
    }
    void UpdateActiveInHierarchy();

    friend class SceneManager;
    friend class Lifecycle;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    RectTransform* rect_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true only while attached under an active chain to a scene root
    bool attached_ = false;           // part of a scene (not a detached tree being built)
    bool dontDestroyOnLoad_ = false;
    bool pendingDestroy_ = false;
    bool destroying_ = false;
};

template <class T>
T* GameObject::AddComponent() {
    static_assert(std::is_base_of_v<Component, T>);
    return static_cast<T*>(AddComponent(std::make_unique<T>()));
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>() : nullptr;
}
template <class T>
T* Component::Bind(std::string_view path) const {
    GameObject* g = BindObject(path);
    auto* t = g->GetComponent<T>();
    if (!t)
        throw BindError(g->Path() + ": no " + T::StaticTypeName() + " component (needed by " + TypeName() +
                        ")");
    return t;
}

// Destroys at the end of the frame (components: removes them then).
void Destroy(Object* object);
void Destroy(GameObject* object);
// Destroys now; the caller must not be walking the tree that holds it.
void DestroyImmediate(Object* object);

// A deep copy of `original` under `parent` (null = scene root), active as the original.
GameObject* Instantiate(const GameObject* original, GameObject* parent = nullptr,
                        bool worldPositionStays = false);
template <class T>
requires std::is_base_of_v<Component, T> T* Instantiate(const T* original, GameObject* parent = nullptr,
                                                        bool worldPositionStays = false) {
    GameObject* copy = Instantiate(original->gameObject(), parent, worldPositionStays);
    return copy ? copy->GetComponent<T>() : nullptr;
}

void DontDestroyOnLoad(GameObject* object);

}  // namespace engine
