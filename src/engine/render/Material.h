#pragma once
// What a graphic draws with beyond its own colour: a named shader program and the values of its
// properties. A program is a function registered under its name; it turns the graphic's own draw
// command and the material into commands drawn over it. An unknown shader draws nothing extra.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/Math.h"
#include "engine/render/DrawList.h"

namespace engine {

class Material {
  public:
    explicit Material(std::string shader) : shader_(std::move(shader)) {}
    const std::string& shader() const { return shader_; }

    void SetFloat(const std::string& name, float value) { floats_[name] = value; }
    void SetColor(const std::string& name, Color value) { colors_[name] = value; }
    // 0 and transparent black when the property was never set.
    float GetFloat(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    bool HasProperty(const std::string& name) const { return floats_.count(name) || colors_.count(name); }

  private:
    std::string shader_;
    std::map<std::string, float> floats_;
    std::map<std::string, Color> colors_;
};

// `base` is the graphic's own command (its rectangle, corners, fill and transform); `alpha` the
// product of the canvas groups above it.
using ShaderProgram =
    std::function<void(const Material&, const DrawCommand& base, float alpha, DrawList& out)>;

class Shader {
  public:
    static void Register(const std::string& name, ShaderProgram program);
    // Null when no program has that name.
    static const ShaderProgram* Find(const std::string& name);
};

}  // namespace engine
