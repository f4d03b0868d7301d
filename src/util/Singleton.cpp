/*
 * Non-template helpers behind the singleton header, which keep the engine's logging and type-name
 * code out of it.
 */
#include "util/Singleton.h"

#include "engine/Log.h"
#include "engine/TypeName.h"

namespace util {

std::string TypeName(const std::type_info& type) {
    return engine::DemangledTypeName(type);
}

void LogSingletonCreated(const std::string& typeName) {
    engine::Debug::Log("{0}：创建了单例对象", typeName);
}

}  // namespace util
