#pragma once
#include <string>
#include <variant>

namespace engine::prefs {

// One stored value: a string (any bytes), an int, or a float (read from stores other tools wrote).
using Value = std::variant<std::string, int, double>;

}  // namespace engine::prefs
