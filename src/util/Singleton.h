#pragma once
// Process-wide singletons, created on first use under a lock and never torn down while the game runs.
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/ProcessState.h"

namespace util {

// Readable name of a type, without namespaces ("PlayerDataModel").
std::string TypeName(const std::type_info& type);

}  // namespace util

template <class T>
class Singleton {
  public:
    static T& Instance() {
        T* inst = _instance.load(std::memory_order_acquire);
        if (inst) return *inst;
        std::lock_guard lock(_synclock);
        inst = _instance.load(std::memory_order_relaxed);
        if (!inst) {
            struct Creating {
                Creating() { _creating.store(true, std::memory_order_release); }
                ~Creating() { _creating.store(false, std::memory_order_release); }
            } creating;
            inst = new T();
            _instance.store(inst, std::memory_order_release);
            engine::ProcessState::JoinOnce([] { delete _instance.exchange(nullptr); });
            LogCreated(util::TypeName(typeid(T)));
        }
        return *inst;
    }
    static bool HasInstance() { return _instance.load(std::memory_order_acquire) != nullptr; }
    // True while T's constructor runs: what it reaches must not ask for T again.
    static bool Creating() { return _creating.load(std::memory_order_acquire); }

  protected:
    Singleton() = default;
    ~Singleton() = default;

  private:
    static void LogCreated(const std::string& typeName);
    static inline std::atomic<T*> _instance{nullptr};
    static inline std::atomic<bool> _creating{false};
    static inline std::recursive_mutex _synclock;  // re-entrant: a constructor may reach other singletons
};

namespace util {
void LogSingletonCreated(const std::string& typeName);
}

template <class T>
void Singleton<T>::LogCreated(const std::string& typeName) {
    util::LogSingletonCreated(typeName);
}
