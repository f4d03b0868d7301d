#pragma once
// A singleton that lives as a component of a scene object, so that it receives the engine's
// per-frame and lifetime calls. Once the application has begun to quit it is never created again.
#include <mutex>
#include <string>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/SceneManager.h"
#include "util/Singleton.h"

template <class T>
class SceneSingleton : public engine::Component {
  public:
    static inline engine::ProcessWide<bool> ApplicationIsQuitting = false;
    static inline engine::ProcessWide<bool> isGolbal = true;  // the created object survives scene changes

    static T* Instance() {
        const std::string type = util::TypeName(typeid(T));
        if (ApplicationIsQuitting) {
            engine::Debug::LogWarning(
                "[Singleton] " + type +
                " already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        std::lock_guard lock(_lock);
        if (!_instance && engine::Engine::Current()) {
            auto found = engine::FindObjectsOfType<T>();
            if (!found.empty()) _instance = found.front();
            if (found.size() > 1) {
                engine::Debug::LogWarning("[Singleton] " + type + " should never be more than 1 in scene!");
            } else if (!_instance) {
                engine::GameObject* g = engine::GameObject::Create("(singleton) " + type);
                _instance = g->AddComponent<T>();
                if (isGolbal) g->MarkDontDestroyOnLoad();
            }
        }
        return _instance.get();
    }

    void OnApplicationQuit() override { ApplicationIsQuitting = true; }
    void OnDestroy() override {
        if (_instance.get() == static_cast<T*>(this)) _instance.reset();
    }

  private:
    static inline engine::ProcessWide<engine::Ref<T>> _instance;
    static inline std::recursive_mutex _lock;
};
