#pragma once
// Templates: object trees as data (assets/prefabs/<path>.json). The same form serves scenes and
// copies of live objects. One object:
//
//   { "name": "cell", "active": true,
//     "rect": { "anchor": [0.5, 0.5] | "anchorMin"/"anchorMax", "pivot": [0.5, 0.5],
//               "size": [w, h], "pos": [x, y], "z": 0, "scale": 1 | [x, y] | [x, y, z],
//               "rotation": degrees, "stretch": true | [left, bottom, right, top] },
//     "components": [ { "type": "Image", "enabled": true, "<field>": value, ... }, ... ],
//     "children": [ ... ] }
//
// or an instance of another template with overrides:
//
//   { "template": "prefabs/common/button", "name": ..., "active": ..., "rect": { ... },
//     "set": { "Text.text": "OK", "label/Text.fontSize": 30 } }
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/TypeRegistry.h"

namespace engine {

class Template : public Asset {
  public:
    Json root;
    std::string error;  // why the file could not be parsed; empty when it parsed
    static constexpr const char* kExtensions[] = {".json"};
    static std::shared_ptr<Template> LoadFile(const std::filesystem::path& file);

    // Instantiates the template at `path` (e.g. "prefabs/hall/game_revive_window") under `parent`
    // (null = scene root). A missing file, broken JSON, an unknown type or field, a wrong value, or
    // a component whose Awake fails (a missing child) fails the load: the error names the path and
    // the problem, is logged, nothing is left in the scene, and the result is null.
    static GameObject* Instantiate(const std::string& path, GameObject* parent,
                                   std::string* errorOut = nullptr);
    // The same, throwing TemplateError instead.
    static GameObject* InstantiateOrThrow(const std::string& path, GameObject* parent);

    // A detached tree from a description (nothing is awake until it is attached).
    static std::unique_ptr<GameObject> Build(const Json& description, const std::string& where);
    // The description of a live tree, such that Build gives an equal copy.
    static Json Serialize(const GameObject* object);
};

}  // namespace engine
