/*
 * Keeps pools of template instances in a component on a "[Pools]" root object that is inactive and
 * marked to survive scene loads. Spawn pops a free object, growing the pool when none is left, and
 * moves it out of the holder; Despawn moves it back, finding the pool by the poolPath that Grow
 * stamped on it. Free lists hold Refs, so an object destroyed while pooled reads as null and is
 * swept out before the list is used or counted.
 */
#include "engine/ObjectPool.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"

namespace engine {

BP_REGISTER_COMPONENT(PoolObject, Component) {
    t.Field("poolPath", &PoolObject::poolPath);
}

namespace {

constexpr const char* kHolderName = "[Pools]";

// Lives on the hidden holder object, so the pools go with the engine that owns their objects.
class PoolStore : public Component {
    BP_TYPE(PoolStore)
  public:
    struct Pool {
        GameObject* holder = nullptr;
        std::vector<Ref<GameObject>> free;
        // Counts the objects made, free or in use.
        int total = 0;
        int growBy = 1;
    };
    std::map<std::string, Pool> pools;
};

PoolStore* Store(bool create) {
    GameObject* root = Engine::Get().scenes().Find(kHolderName);
    if (!root) {
        if (!create) return nullptr;
        root = GameObject::Create(kHolderName);
        root->SetActive(false);  // pooled objects sleep under an inactive root
        root->MarkDontDestroyOnLoad();
        root->AddComponent<PoolStore>();
    }
    return root->GetComponent<PoolStore>();
}

// Stops at the first failed instantiation; objects made before it stay in the free list. With n =
// 0 it succeeds without trying the template.
bool Grow(PoolStore::Pool& pool, const std::string& path, int n) {
    for (int i = 0; i < n; ++i) {
        GameObject* g = Template::Instantiate(path, pool.holder);
        if (!g) return false;
        PoolObject* po = g->GetComponent<PoolObject>();
        if (!po) po = g->AddComponent<PoolObject>();
        po->poolPath = path;
        pool.free.emplace_back(g);
        ++pool.total;
    }
    return true;
}

}  // namespace

bool ObjectPool::CreatePool(const std::string& path, int initialSize, int growBy) {
    PoolStore* store = Store(true);
    if (store->pools.count(path)) return true;
    PoolStore::Pool pool;
    pool.holder = GameObject::Create(path, store->gameObject());
    pool.growBy = growBy < 1 ? 1 : growBy;
    if (!Grow(pool, path, initialSize < 0 ? 0 : initialSize)) {
        // The pool is not in the store yet, so a failed one leaves no entry and a later CreatePool
        // can try again.
        DestroyImmediate(pool.holder);
        Debug::LogError("ObjectPool: cannot create a pool of \"{}\"", path);
        return false;
    }
    store->pools[path] = std::move(pool);
    return true;
}

GameObject* ObjectPool::Spawn(const std::string& path, GameObject* parent) {
    PoolStore* store = Store(false);
    if (!store) return nullptr;
    auto it = store->pools.find(path);
    if (it == store->pools.end()) return nullptr;
    auto& pool = it->second;
    std::erase_if(pool.free, [](const Ref<GameObject>& r) { return !r; });
    if (pool.free.empty() && !Grow(pool, path, pool.growBy)) return nullptr;
    // Taken from the back: the object returned last is reused first.
    GameObject* g = pool.free.back().get();
    pool.free.pop_back();
    // Moved before the hooks run, so OnSpawn sees the object under its new parent.
    g->SetParent(parent, false);
    for (auto* po : g->GetComponents<PoolObject>())
        po->OnSpawn();
    return g;
}

void ObjectPool::Despawn(GameObject* object) {
    if (!object) return;
    PoolObject* po = object->GetComponent<PoolObject>();
    PoolStore* store = Store(false);
    PoolStore::Pool* pool = nullptr;
    if (store && po) {
        auto it = store->pools.find(po->poolPath);
        if (it != store->pools.end()) pool = &it->second;
    }
    if (!pool) {
        Destroy(object);
        return;
    }
    // A second entry for the same object would let Spawn hand it to two callers.
    for (auto& r : pool->free)
        if (r.get() == object) return;  // given back twice
    for (auto* p : object->GetComponents<PoolObject>())
        p->OnDespawn();
    object->SetParent(pool->holder, false);
    pool->free.emplace_back(object);
}

int ObjectPool::AvailableCount(const std::string& path) {
    PoolStore* store = Store(false);
    // Checked first because operator[] would add an empty pool for an unknown path.
    if (!store || !store->pools.count(path)) return 0;
    auto& pool = store->pools[path];
    std::erase_if(pool.free, [](const Ref<GameObject>& r) { return !r; });
    return static_cast<int>(pool.free.size());
}

int ObjectPool::TotalCount(const std::string& path) {
    PoolStore* store = Store(false);
    return store && store->pools.count(path) ? store->pools[path].total : 0;
}

}  // namespace engine
