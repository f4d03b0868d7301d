/*
 * Keeps the scene tree's ownership, its cached active flags and the lifecycle hooks in step. A
 * parent owns its children through unique_ptr and the scene manager holds the roots, so moving an
 * object means taking that pointer out of one owner and giving it to another. Attaching,
 * re-parenting and activating share one order: links and flags change first, the RectTransform
 * side is told, and hooks run last, because a hook may change the tree again. A detached tree gets
 * no hooks until it is attached. Destroy only marks and queues an object, while DestroyImmediate
 * runs its last hooks and frees it on the spot.
 */
#include "engine/GameObject.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/SceneManager.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Runs the lifecycle hooks over a subtree. Every walk works on a snapshot and re-checks each object
// and component before calling it, because a hook may change the tree under the walk.
class Lifecycle {
  public:
    // Parents come before children, so a parent's Awake and OnEnable run ahead of those of its
    // descendants. The entries are Refs because an earlier hook may destroy an object that is
    // still waiting in the list.
    static void CollectPreOrder(GameObject* g, std::vector<Ref<GameObject>>& out) {
        out.emplace_back(g);
        for (auto& ch : g->children_)
            CollectPreOrder(ch.get(), out);
    }
    // Children come before their parent: a root with children A (holding A1) and B gives A1, A, B,
    // root.
    static void CollectPostOrder(GameObject* g, std::vector<GameObject*>& out) {
        for (auto& ch : g->children_)
            CollectPostOrder(ch.get(), out);
        out.push_back(g);
    }
    // A component that a hook adds during the walk is not in this copy; AddComponent runs its
    // Awake itself when the object is active.
    static std::vector<Ref<Component>> Components(GameObject* g) {
        std::vector<Ref<Component>> v;
        v.reserve(g->components_.size());
        for (auto& c : g->components_)
            v.emplace_back(c.get());
        return v;
    }

    // Awake runs once, the first time the object is active in the hierarchy, even if the component
    // is disabled; Enable then sorts out the disabled ones.
    static void AwakeAndEnable(Component* c) {
        GameObject* g = c->gameObject();
        if (!g->activeInHierarchy() || c->life().pendingDestroy) return;
        if (!c->life().awoken) {
            // Set before the call, so that an activation triggered from inside Awake cannot run
            // Awake a second time.
            c->life().awoken = true;
            c->Awake();
        }
        Enable(c);
    }

    static void Enable(Component* c) {
        GameObject* g = c->gameObject();
        // The awoken test matters when one component's Awake enables another that the walk has not
        // reached yet: OnEnable must not precede Awake, and the walk will get to it. enableCalled
        // pairs each OnEnable with one OnDisable, so repeated calls do nothing.
        if (!g || !g->activeInHierarchy() || !c->enabled() || c->life().enableCalled || !c->life().awoken)
            return;
        c->life().enableCalled = true;
        // A component that already had its Start goes straight back to the per-frame lists; a new
        // one has to wait in the Start queue first.
        if (c->life().started) {
            Engine::Get().Track(c);
        } else {
            Engine::Get().QueueStart(c);
        }
        // Called after the registration, so that a component which disables itself in OnEnable is
        // untracked for good. In the opposite order it would be tracked after its own OnDisable.
        c->OnEnable();
    }

    // Does nothing unless OnEnable was called, so deactivation, removal and destruction may all
    // call it on the same component and OnDisable still runs once.
    static void Disable(Component* c) {
        if (!c->life().enableCalled) return;
        c->life().enableCalled = false;
        Engine::Get().Untrack(c);
        c->OnDisable();
    }

    static void Activate(GameObject* root) {
        std::vector<Ref<GameObject>> objects;
        CollectPreOrder(root, objects);
        for (auto& ref : objects) {
            GameObject* g = ref.get();
            // An earlier hook may have destroyed this object or switched it off again.
            if (!g || !g->activeInHierarchy()) continue;
            for (auto& cref : Components(g)) {
                if (Component* c = cref.get()) AwakeAndEnable(c);
            }
        }
    }

    static void Deactivate(GameObject* root) {
        std::vector<Ref<GameObject>> objects;
        CollectPreOrder(root, objects);
        for (auto& ref : objects) {
            GameObject* g = ref.get();
            // The flags were recomputed before this walk, so an object that is active here was
            // switched back on by a hook and keeps its components enabled. Objects that were
            // inactive all along pass this test, but Disable ignores their components.
            if (!g || g->activeInHierarchy()) continue;
            for (auto& cref : Components(g)) {
                if (Component* c = cref.get()) Disable(c);
            }
        }
    }

    // Every OnDisable in the subtree runs before the first OnDestroy, and both passes go from the
    // leaves up. Nothing is detached until the hooks are done, so they still find their parents in
    // place.
    static void DestroyNow(GameObject* g) {
        if (g->destroying_) return;
        std::vector<GameObject*> post;
        CollectPostOrder(g, post);
        // Marking the whole subtree first makes a nested DestroyNow on this object or a descendant
        // return at once, instead of freeing objects these loops still have to visit.
        for (GameObject* o : post)
            o->destroying_ = true;
        Ref<GameObject> self(g);
        // The hooks of an object being destroyed must not stop its destruction.
        auto guarded = [](const char* where, auto&& fn) {
            try {
                fn();
            } catch (const std::exception& e) {
                Engine::Get().HandleException(where, e);
            }
        };
        for (GameObject* o : post) {
            for (auto& c : o->components_)
                guarded("OnDisable", [&] { Disable(c.get()); });
        }
        for (GameObject* o : post) {
            for (auto& c : o->components_) {
                // A component that never woke, because its object was never active, is freed
                // without OnDestroy.
                if (c->life().awoken && !c->life().destroyCalled) {
                    c->life().destroyCalled = true;
                    guarded("OnDestroy", [&] { c->OnDestroy(); });
                }
            }
        }
        if (!self) return;
        // Takes the subtree out of its owner's list before it is freed. For a detached root the
        // result is null and nothing is freed here: its holder still owns it.
        auto owned = g->DetachFromParent();
        RectTransform::TouchStructure();
        owned.reset();
    }
};

bool Component::AffectsHits() const {
    if (kind_ & (kCanvasGroup | kRectMask)) return true;
    // The kind bit is tested first because the static_cast is valid only for a Graphic. A graphic
    // that is no raycast target counts as decoration.
    return (kind_ & kGraphic) && static_cast<const Graphic*>(this)->raycastTarget();
}

namespace {
// Ignores the enabled and active flags, so hiding a subtree and showing it again get the same
// answer. The search ends at the first match.
bool SubtreeAffectsHits(const GameObject* g) {
    for (auto& c : g->components())
        if (c->AffectsHits()) return true;
    for (auto& ch : g->children())
        if (SubtreeAffectsHits(ch.get())) return true;
    return false;
}
// Showing or hiding decoration (a halo, a highlight) leaves the raycasters' lists as they are.
void TouchFor(const GameObject* g) {
    if (SubtreeAffectsHits(g)) {
        RectTransform::TouchStructure();
    } else {
        RectTransform::Touch();
    }
}
void TouchFor(const Component* c) {
    if (c->AffectsHits()) {
        RectTransform::TouchStructure();
    } else {
        RectTransform::Touch();
    }
}
}  // namespace

// The RectTransform is pushed directly, not through AddComponent, which makes it components_[0].
// rect_ stays valid for the object's whole life because RemoveComponentNow refuses to remove it.
GameObject::GameObject(std::string n) : name(std::move(n)) {
    auto rt = std::make_unique<RectTransform>();
    rect_ = rt.get();
    rt->gameObject_ = this;
    components_.push_back(std::move(rt));
}

GameObject::~GameObject() {
    // Children first, then components, each marking itself dead as it goes.
    children_.clear();
    // Popping from the back destroys the RectTransform last, after the components added later.
    while (!components_.empty())
        components_.pop_back();
}

std::unique_ptr<GameObject> GameObject::NewDetached(std::string name) {
    // The constructor is private, so std::make_unique cannot call it.
    return std::unique_ptr<GameObject>(new GameObject(std::move(name)));
}

GameObject* GameObject::Create(std::string name, GameObject* parent) {
    auto g = NewDetached(std::move(name));
    GameObject* raw = g.get();
    raw->AttachDetached(std::move(g), parent);
    return raw;
}

// Works on `child` and `newParent`, not on `this`; Create calls it on the very object being
// attached. An index that is negative or above the child count appends: with three children, 1
// makes the new one second, while -1 and 4 put it last. Under a detached parent no hooks run,
// since the flags stay inactive.
void GameObject::AttachDetached(std::unique_ptr<GameObject> child, GameObject* newParent, int siblingIndex) {
    GameObject* c = child.get();
    if (newParent) {
        c->parent_ = newParent;
        auto& ch = newParent->children_;
        if (siblingIndex < 0 || siblingIndex > static_cast<int>(ch.size())) {
            ch.push_back(std::move(child));
        } else {
            ch.insert(ch.begin() + siblingIndex, std::move(child));
        }
    } else {
        c->parent_ = nullptr;
        Engine::Get().scenes().AddRoot(std::move(child), siblingIndex);
        // A root has no parent to inherit this from, and UpdateActiveInHierarchy below reads it.
        c->attached_ = true;
    }
    RectTransform::TouchStructure();
    c->UpdateActiveInHierarchy();
    if (c->activeInHierarchy_) Lifecycle::Activate(c);
}

// Passes ownership to the caller, who destroys the object by dropping the result. The attached and
// active flags keep their old values until UpdateActiveInHierarchy runs again. Null means that
// neither a parent nor a scene holds the object.
std::unique_ptr<GameObject> GameObject::DetachFromParent() {
    if (parent_) {
        auto& ch = parent_->children_;
        auto it = std::find_if(ch.begin(), ch.end(), [this](auto& p) { return p.get() == this; });
        std::unique_ptr<GameObject> self = std::move(*it);
        ch.erase(it);
        parent_ = nullptr;
        return self;
    }
    if (attached_) return Engine::Get().scenes().TakeRoot(this);
    return nullptr;
}

// Works downwards from flags the parent must already have right: a child with activeSelf_ true
// under an inactive parent gets false. It only updates the cache; running the hooks is up to the
// caller, who compares the value before and after.
void GameObject::UpdateActiveInHierarchy() {
    attached_ = parent_ ? parent_->attached_ : attached_;
    activeInHierarchy_ = attached_ && activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
    for (auto& ch : children_)
        ch->UpdateActiveInHierarchy();
}

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount())
        throw std::out_of_range("GetChild: index " + std::to_string(index));
    return children_[index].get();
}

bool GameObject::IsChildOf(const GameObject* ancestor) const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (g == ancestor) return true;
    return false;
}

void GameObject::SetParent(GameObject* newParent, bool worldPositionStays) {
    // A null parent_ alone does not say whether the object is a scene root or a detached one. A
    // scene root set to null is already in place; a detached one goes on and is refused below.
    if (newParent == parent_ && (newParent || attached_)) {
        return;
    }
    // IsChildOf is true for the object itself, so this also stops it from becoming its own parent.
    // A cycle would make the walks up and down the tree endless.
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("SetParent: {} cannot become a child of its own descendant {}", Path(),
                        newParent->Path());
        return;
    }
    Vector3 worldPos;
    float worldRot = 0;
    Vector3 lossy;
    // Read while the old parent is still linked, because the world values depend on the chain of
    // parents.
    if (worldPositionStays) {
        worldPos = rect_->position();
        worldRot = rect_->rotation();
        lossy = rect_->lossyScale();
    }
    bool was = activeInHierarchy_;
    auto self = DetachFromParent();
    if (!self) {
        Debug::LogError("SetParent: {} is not part of a scene", Path());
        return;
    }
    if (newParent) {
        parent_ = newParent;
        newParent->children_.push_back(std::move(self));
    } else {
        Engine::Get().scenes().AddRoot(std::move(self));
        attached_ = true;
    }
    RectTransform::TouchStructure();
    UpdateActiveInHierarchy();
    if (worldPositionStays) {
        // The local scale is the old world scale divided by the new parent's: 2 under a parent
        // scaled 4 becomes 0.5. Under a parent scaled 0 the world value is used undivided; z is
        // never divided.
        Vector3 parentScale = parent_ ? parent_->rect_->lossyScale() : Vector3::one();
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        rect_->SetLocalScale({safeDiv(lossy.x, parentScale.x), safeDiv(lossy.y, parentScale.y), lossy.z});
        rect_->SetRotation(worldRot);
        rect_->SetPosition(worldPos);
    }
    // Hooks run only when the active state really changed: a move between two active parents calls
    // neither OnDisable nor OnEnable.
    if (!was && activeInHierarchy_) Lifecycle::Activate(this);
    if (was && !activeInHierarchy_) Lifecycle::Deactivate(this);
}

int GameObject::GetSiblingIndex() const {
    if (parent_) {
        auto& ch = parent_->children_;
        for (size_t i = 0; i < ch.size(); ++i)
            if (ch[i].get() == this) return static_cast<int>(i);
        return -1;
    }
    return attached_ ? Engine::Get().scenes().RootIndex(this) : 0;
}

// The index is the final position, counted with the object already taken out: moving A to 2 in A B
// C D leaves B C D, then gives B C A D. For a child, values out of range are clamped to the ends.
void GameObject::SetSiblingIndex(int index) {
    if (!parent_) {
        if (attached_) Engine::Get().scenes().MoveRoot(this, index);
        RectTransform::TouchStructure();
        return;
    }
    auto& ch = parent_->children_;
    int cur = GetSiblingIndex();
    int n = static_cast<int>(ch.size());
    index = std::clamp(index, 0, n - 1);
    if (cur == index) return;
    auto self = std::move(ch[cur]);
    ch.erase(ch.begin() + cur);
    ch.insert(ch.begin() + index, std::move(self));
    RectTransform::TouchStructure();
}

void GameObject::SetAsLastSibling() {
    // Far above any real child count; for a child the clamp turns it into the last index, for a
    // root it goes to MoveRoot as it is.
    SetSiblingIndex(1 << 30);
}
void GameObject::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

// Empty parts are skipped, so "/a//b" means the same as "a/b", and an empty path gives the object
// itself. ".." steps to the parent and fails above a root. Among siblings of the same name the
// first is taken without going back: if it has no "b", a second "a" is not tried.
GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const GameObject* next = nullptr;
        if (part == "..") {
            next = cur->parent_;
        } else {
            for (auto& ch : cur->children_) {
                if (ch->name == part) {
                    next = ch.get();
                    break;
                }
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<GameObject*>(cur);
}

// Tests a child, then everything below it, before the next sibling, so a deep match under the
// first child wins over a direct second child. The object itself is not tested.
GameObject* GameObject::FindDeep(std::string_view childName) const {
    for (auto& ch : children_) {
        if (ch->name == childName) return ch.get();
        if (auto* g = ch->FindDeep(childName)) return g;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string p = name;
    for (const GameObject* g = parent_; g; g = g->parent_)
        p = g->name + "/" + p;
    return p;
}

// Under an inactive parent only activeSelf_ changes and no hooks run; the new value counts once
// the parent becomes active.
void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    bool was = activeInHierarchy_;
    activeSelf_ = value;
    UpdateActiveInHierarchy();
    TouchFor(this);
    if (!was && activeInHierarchy_) Lifecycle::Activate(this);
    if (was && !activeInHierarchy_) Lifecycle::Deactivate(this);
}

Component* GameObject::AddComponent(std::unique_ptr<Component> component) {
    Component* c = component.get();
    // Set before any hook can run, since Awake and OnEnable may look up siblings through it.
    c->gameObject_ = this;
    components_.push_back(std::move(component));
    TouchFor(c);
    if (activeInHierarchy_) Lifecycle::AwakeAndEnable(c);
    return c;
}

Component* GameObject::AddComponentByName(const std::string& typeName) {
    const TypeInfo* t = TypeRegistry::Find(typeName);
    // A type that is registered without a factory gives null too, like an unknown name.
    if (!t || !t->factory) return nullptr;
    return AddComponent(t->factory());
}

void GameObject::RemoveComponentNow(Component* component) {
    if (component == rect_) return;
    auto it =
        std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == component; });
    if (it == components_.end()) return;
    Lifecycle::Disable(component);
    if (component->life().awoken && !component->life().destroyCalled) {
        component->life().destroyCalled = true;
        component->OnDestroy();
    }
    // The hooks may have changed the list.
    it = std::find_if(components_.begin(), components_.end(), [&](auto& p) { return p.get() == component; });
    if (it != components_.end()) components_.erase(it);
    RectTransform::TouchStructure();  // the component is gone: no telling what it was
}

void GameObject::MarkDontDestroyOnLoad() {
    GameObject* root = this;
    while (root->parent_)
        root = root->parent_;
    root->dontDestroyOnLoad_ = true;
}

// --- Component ---

Component::~Component() {
    // Gone without being disabled (a tree that was never attached, the engine's own teardown).
    if (Engine* engine = Engine::Current(); engine && (life_.updateSlot >= 0 || life_.lateUpdateSlot >= 0))
        engine->Untrack(this);
}

RectTransform* Component::transform() const {
    return gameObject_ ? gameObject_->transform() : nullptr;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy();
}

// Without an active object only the flag is stored; Activate reads it later, when the object comes
// on.
void Component::set_enabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    TouchFor(this);
    if (!gameObject_ || !gameObject_->activeInHierarchy()) return;
    if (value) {
        Lifecycle::Enable(this);
    } else {
        Lifecycle::Disable(this);
    }
}

GameObject* Component::BindObject(std::string_view path) const {
    GameObject* g = gameObject_ ? gameObject_->Find(path) : nullptr;
    if (!g) {
        throw BindError((gameObject_ ? gameObject_->Path() : std::string("?")) + ": missing child \"" +
                        std::string(path) + "\" (needed by " + TypeName() + ")");
    }
    return g;
}

std::string Component::ToString() const {
    return (gameObject_ ? gameObject_->name : std::string("?")) + " (" + TypeName() + ")";
}

// --- free functions ---

void Destroy(GameObject* object) {
    // The cast picks the Object overload below; without it this function would call itself.
    Destroy(static_cast<Object*>(object));
}

// The pending mark lets an object into the queue only once, however often it is destroyed in a
// frame. Until the queue is worked off it stays in the tree, but a component marked here is no
// longer woken.
void Destroy(Object* object) {
    if (!object) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        if (g->pendingDestroy()) return;
        g->MarkPendingDestroy();
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        if (c->life().pendingDestroy) return;
        c->life().pendingDestroy = true;
    }
    Engine::Get().QueueDestroy(object);
}

void DestroyImmediate(Object* object) {
    if (!object) return;
    if (auto* g = dynamic_cast<GameObject*>(object)) {
        Lifecycle::DestroyNow(g);
    } else if (auto* c = dynamic_cast<Component*>(object)) {
        // A component without an object is left alone, and so is a RectTransform, which
        // RemoveComponentNow refuses.
        if (c->gameObject()) c->gameObject()->RemoveComponentNow(c);
    }
}

// Copies by way of the template format: the original is written to Json and a new detached tree is
// built from it. The copy's hooks run only when AttachDetached puts it under an active parent or
// into the scene.
GameObject* Instantiate(const GameObject* original, GameObject* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    Json tree = Template::Serialize(original);
    std::unique_ptr<GameObject> copy = Template::Build(tree, "Instantiate(" + original->name + ")");
    GameObject* raw = copy.get();
    // Taken before the copy is attached, because the hooks that attaching runs could move or
    // destroy the original.
    Vector3 worldPos = original->transform()->position();
    raw->AttachDetached(std::move(copy), parent);
    // Only the position is carried over, not rotation or scale. It is set after attaching, as it
    // depends on the new parent, so Awake and OnEnable run before the copy is moved there.
    if (worldPositionStays) raw->transform()->SetPosition(worldPos);
    return raw;
}

void DontDestroyOnLoad(GameObject* object) {
    if (object) object->MarkDontDestroyOnLoad();
}

}  // namespace engine
