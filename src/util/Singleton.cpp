#include "util/Singleton.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Log.h"
#include "engine/TypeName.h"

namespace util {

namespace {
std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}
std::vector<std::function<void()>>& Destroyers() {
    static std::vector<std::function<void()>> d;
    return d;
}
}  // namespace

std::string TypeName(const std::type_info& type) {
    return engine::DemangledTypeName(type);
}

void SingletonRegistry::Add(std::function<void()> destroyer) {
    std::lock_guard lock(RegistryMutex());
    Destroyers().push_back(std::move(destroyer));
}

void SingletonRegistry::DestroyAllForTesting() {
    std::vector<std::function<void()>> destroyers;
    {
        std::lock_guard lock(RegistryMutex());
        destroyers.swap(Destroyers());
    }
    // Newest first: later singletons may use earlier ones while they go.
    for (auto it = destroyers.rbegin(); it != destroyers.rend(); ++it)
        (*it)();
}

void LogSingletonCreated(const std::string& typeName) {
    engine::Debug::Log("{0}：创建了单例对象", typeName);
}

}  // namespace util
