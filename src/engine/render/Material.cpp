/*
 * Looks up material properties, with defaults for unset ones, and keeps the process-wide table of
 * shader programs by name.
 */
#include "engine/render/Material.h"

namespace engine {

namespace {
// Created on first use, so registering from another file's static initialiser works whatever the
// initialisation order.
std::map<std::string, ShaderProgram>& Programs() {
    static std::map<std::string, ShaderProgram> programs;
    return programs;
}
}  // namespace

float Material::GetFloat(const std::string& name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

Color Material::GetColor(const std::string& name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color(0, 0, 0, 0) : it->second;
}

void Shader::Register(const std::string& name, ShaderProgram program) {
    Programs()[name] = std::move(program);
}

const ShaderProgram* Shader::Find(const std::string& name) {
    auto it = Programs().find(name);
    return it == Programs().end() ? nullptr : &it->second;
}

}  // namespace engine
