/*
 * Names an object by its run-time type unless a subclass overrides it.
 */
#include "engine/Object.h"

#include "engine/TypeName.h"

namespace engine {

std::string Object::ToString() const {
    return DemangledTypeName(typeid(*this));
}

}  // namespace engine
