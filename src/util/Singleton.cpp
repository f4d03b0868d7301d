#include "util/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "engine/Log.h"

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
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                     std::free);
    std::string name = status == 0 && demangled ? demangled.get() : type.name();
    // Drop namespaces of the outermost name, keep template arguments as written.
    auto lt = name.find('<');
    auto cut = name.rfind("::", lt == std::string::npos ? std::string::npos : lt);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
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
    for (auto it = destroyers.rbegin(); it != destroyers.rend(); ++it) (*it)();
}

void LogSingletonCreated(const std::string& typeName) { engine::Debug::Log("{0}：创建了单例对象", typeName); }

}  // namespace util
