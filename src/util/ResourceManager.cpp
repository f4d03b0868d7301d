/*
 * Thin static wrappers over the engine's resource store; LoadText goes through the logging Load,
 * so a missing asset is reported there.
 */
#include "util/ResourceManager.h"

#include "engine/Log.h"

std::shared_ptr<engine::TextAsset> ResourceManager::Load(const std::string& path) {
    auto asset = engine::Resources::Load<engine::TextAsset>(path);
    if (!asset) engine::Debug::LogError("Resources Load Error::{}", path);
    return asset;
}

std::optional<std::string> ResourceManager::LoadText(const std::string& path) {
    auto asset = Load(path);
    // An empty optional means there is no asset; an asset without text gives an empty string.
    if (!asset) return std::nullopt;
    return asset->text;
}

void ResourceManager::UnLoadUnusedAssets() {
    engine::Resources::UnloadUnusedAssets();
}
