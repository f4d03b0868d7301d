#pragma once
// Assets packaged with the application, addressed by a path without extension ("Configs/Word").
#include <memory>
#include <optional>
#include <string>

#include "engine/Resources.h"

class ResourceManager {
  public:
    // The text asset, or null with the error "Resources Load Error::" + path.
    static std::shared_ptr<engine::TextAsset> Load(const std::string& path);
    // The asset as T, or null; silent.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        return engine::Resources::Load<T>(path);
    }
    // The text of a text asset; logs like Load when there is none.
    static std::optional<std::string> LoadText(const std::string& path);
    // TODO: LoadAsy<T>(path), once the engine loads resources asynchronously.
    // Releases the cached assets that nothing else holds.
    static void UnLoadUnusedAssets();
};
