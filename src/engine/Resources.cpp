/*
 * Finds asset files under one root folder and keeps the loaded objects in a cache keyed by type
 * and path. Load asks FromCache first, then tries LocateWith for each extension of the type, reads
 * the file and hands the result to ToCache. The cache holds a strong reference, so an asset stays
 * until UnloadUnusedAssets finds no other holder or SetRoot empties the map.
 */
#include "engine/Resources.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace engine {

namespace {
struct Store {
    std::mutex mutex;
    std::filesystem::path root = "assets";
    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<Asset>> cache;
};
Store& S() {
    static Store s;
    return s;
}

// A resource path must stay inside the assets folder: no absolute paths, no "..".
bool IsSafeRelative(const std::string& path) {
    // Parts are compared whole, so "a..b" passes while "a/../b" is refused.
    if (path.empty() || path[0] == '/' || path.find('\0') != std::string::npos) return false;
    for (const auto& part : std::filesystem::path(path)) {
        if (part == "..") return false;
    }
    return true;
}
}  // namespace

std::shared_ptr<TextAsset> TextAsset::LoadFile(const std::filesystem::path& file) {
    // Binary mode keeps the bytes as they are. An empty file still gives an asset, with empty
    // text; null means the file could not be opened.
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream ss;
    ss << in.rdbuf();
    auto asset = std::make_shared<TextAsset>();
    asset->text = ss.str();
    return asset;
}

void Resources::SetRoot(std::filesystem::path root) {
    std::lock_guard lock(S().mutex);
    S().root = std::move(root);
    // Entries were read under the old root, and the same path may name another file now.
    S().cache.clear();
}

const std::filesystem::path& Resources::Root() {
    return S().root;
}

std::filesystem::path Resources::FindDefaultRoot(const char* argv0) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // A successful call here clears ec, so the checks below run on the argv0 path. For
    // /usr/bin/game they try /usr/bin/assets, then /usr/share/game/assets; the last fallback is
    // returned without a check that it exists.
    if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
    if (!ec) {
        auto beside = exe.parent_path() / "assets";
        if (std::filesystem::is_directory(beside, ec)) return beside;
        // Installed: <prefix>/bin/<name> reads <prefix>/share/<name>/assets.
        auto shared = exe.parent_path().parent_path() / "share" / exe.filename() / "assets";
        if (std::filesystem::is_directory(shared, ec)) return shared;
    }
    return std::filesystem::current_path(ec) / "assets";
}

std::optional<std::filesystem::path> Resources::LocateWith(const std::string& path, const char* ext) {
    if (!IsSafeRelative(path)) return std::nullopt;
    std::filesystem::path file = Root() / (path + ext);
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) return file;
    return std::nullopt;
}

std::shared_ptr<Asset> Resources::FromCache(std::type_index type, const std::string& path) {
    std::lock_guard lock(S().mutex);
    // The type is part of the key because Load casts the result statically to the type asked for.
    auto it = S().cache.find({type, path});
    return it == S().cache.end() ? nullptr : it->second;
}

void Resources::ToCache(std::type_index type, const std::string& path, std::shared_ptr<Asset> asset) {
    std::lock_guard lock(S().mutex);
    S().cache[{type, path}] = std::move(asset);
}

int Resources::UnloadUnusedAssets() {
    std::lock_guard lock(S().mutex);
    int n = 0;
    for (auto it = S().cache.begin(); it != S().cache.end();) {
        // A count of 1 is the cache's own reference. An asset held by another cached asset can
        // survive this pass and go in the next one.
        if (it->second.use_count() == 1) {
            it = S().cache.erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

size_t Resources::CachedCount() {
    std::lock_guard lock(S().mutex);
    return S().cache.size();
}

}  // namespace engine
