#pragma once
// The loaded scene: its root objects (in sibling order), scene loading by name from
// assets/scenes/<name>.json, and the roots kept across scene changes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

// The outcome of loading a scene now: `error` says why it is not (wholly) in place.
struct SceneLoadResult {
    std::string error;
    bool ok() const { return error.empty(); }
    explicit operator bool() const { return ok(); }
};

class SceneManager {
  public:
    SceneManager() = default;
    ~SceneManager();

    const std::string& activeSceneName() const { return activeScene_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }

    // Loads a scene on a later frame: the current scene's objects (all but those kept across
    // scene changes) are destroyed, the new scene's objects created, then `onLoaded` runs with
    // success or failure. A scene that cannot be read is logged with its path; the old scene stays.
    void LoadSceneAsync(const std::string& name, std::function<void(bool)> onLoaded = nullptr);
    bool isLoading() const { return loading_ > 0; }
    // Loads now; for tests and start-up. A scene that cannot be read leaves the old one in place; a
    // root whose components cannot bind is left out. Either way the result names the first fault
    // (also logged).
    SceneLoadResult LoadSceneNow(const std::string& name);
    // Destroys every root object not kept across scene changes.
    void UnloadCurrent();

    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& r : roots_)
            if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& r : roots_) {
            auto v = r->GetComponentsInChildren<T>(includeInactive);
            out.insert(out.end(), v.begin(), v.end());
        }
        return out;
    }
    // A root or descendant by path ("Canvas/board"); the first root with the first name wins.
    GameObject* Find(const std::string& path) const;

    // --- engine internals ---
    void AddRoot(std::unique_ptr<GameObject> root, int index = -1);
    std::unique_ptr<GameObject> TakeRoot(GameObject* root);
    int RootIndex(const GameObject* root) const;
    void MoveRoot(GameObject* root, int index);
    void DestroyAllNow();

  private:
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::string activeScene_;
    int loading_ = 0;
};

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Engine::Get().scenes().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Engine::Get().scenes().FindObjectsOfType<T>(includeInactive);
}

}  // namespace engine
