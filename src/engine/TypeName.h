#pragma once
#include <string>
#include <typeinfo>

namespace engine {
// Readable name of a type without its namespaces ("PlayerDataModel").
std::string DemangledTypeName(const std::type_info& type);
}  // namespace engine
