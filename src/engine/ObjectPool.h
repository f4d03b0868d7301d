#pragma once
// Objects made from a template once and reused: set up a pool by template path with an initial size
// and a growth step, take objects from it and give them back. Pools survive scene changes.
#include <map>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace engine {

class GameObject;

// Base of pooled objects; the pool adds a plain one to templates that have none.
class PoolObject : public Component {
    BP_TYPE(PoolObject)
  public:
    std::string poolPath;  // the pool it belongs to (set by the pool)
    virtual void OnSpawn() {}
    virtual void OnDespawn() {}
};

class ObjectPool {
  public:
    // Makes `initialSize` objects of the template. A pool that exists already is left as it is
    // (true); a template that cannot be loaded gives false (logged).
    static bool CreatePool(const std::string& path, int initialSize, int growBy = 1);
    // An active object of the pool under `parent` (null = scene root), growing the pool when it is
    // empty; null when there is no such pool or the template fails.
    static GameObject* Spawn(const std::string& path, GameObject* parent = nullptr);
    // Returns an object to its pool (deactivated); an object of no pool is destroyed.
    static void Despawn(GameObject* object);
    static int AvailableCount(const std::string& path);
    static int TotalCount(const std::string& path);
};

}  // namespace engine
