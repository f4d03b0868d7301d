#pragma once
// The store's JSON form: what the file store of earlier versions wrote, and what export and
// import read and write today.
//   {"version":1,"values":[{"key":"LEVEL","int":3},{"key":"name","string":"..."}, ...]}
// A key or string that is not valid UTF-8 is written as "keyHex" / "stringHex", because JSON text
// cannot carry it. The text ends with its closing brace, so any truncation fails to parse.
#include <map>
#include <string>

#include "engine/prefs/Value.h"

namespace engine::prefs {

std::string ToJson(const std::map<std::string, Value>& values);
// Throws std::runtime_error (naming the entry) on anything ToJson would not write.
std::map<std::string, Value> FromJson(const std::string& text);

}  // namespace engine::prefs
