#pragma once
// Packaged resources: files under the assets folder, addressed by a path without extension.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>

namespace engine {

class Asset {
  public:
    virtual ~Asset() = default;
    std::string path;  // the resource path it was loaded by
};

// A text file (.json or .txt).
class TextAsset : public Asset {
  public:
    std::string text;
    static constexpr const char* kExtensions[] = {".json", ".txt"};
    static std::shared_ptr<TextAsset> LoadFile(const std::filesystem::path& file);
};

class Resources {
  public:
    // The assets folder. FindDefaultRoot looks next to the executable, then in ../share/<its name>/ from
    // it (an installed game), then in the working folder.
    static void SetRoot(std::filesystem::path root);
    static const std::filesystem::path& Root();
    static std::filesystem::path FindDefaultRoot(const char* argv0);

    // The file a resource path names, trying the asset type's extensions in order.
    template <class T>
    static std::optional<std::filesystem::path> Locate(const std::string& path) {
        for (const char* ext : T::kExtensions) {
            auto f = LocateWith(path, ext);
            if (f) return f;
        }
        return std::nullopt;
    }

    // The asset, cached while anything holds it; null when there is none or it cannot be read.
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        const std::type_index key(typeid(T));
        if (auto cached = FromCache(key, path)) return std::static_pointer_cast<T>(cached);
        auto file = Locate<T>(path);
        if (!file) return nullptr;
        std::shared_ptr<T> asset = T::LoadFile(*file);
        if (!asset) return nullptr;
        asset->path = path;
        ToCache(key, path, asset);
        return asset;
    }

    // Releases cached assets that nothing outside the cache holds. Returns how many went.
    static int UnloadUnusedAssets();
    static size_t CachedCount();

  private:
    static std::optional<std::filesystem::path> LocateWith(const std::string& path, const char* ext);
    static std::shared_ptr<Asset> FromCache(std::type_index type, const std::string& path);
    static void ToCache(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset);
};

}  // namespace engine
