/*
 * Owns the root objects in sibling order and replaces them when a scene is loaded. LoadSceneNow
 * builds the new roots detached from a template file, unloads the old ones, then attaches the new
 * ones one by one; LoadSceneAsync posts the same work to the engine. Destroying or attaching an
 * object can run code that changes the tree, so raw pointers are watched through Ref across those
 * calls.
 */
#include "engine/SceneManager.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"

namespace engine {

SceneManager::~SceneManager() = default;

void SceneManager::AddRoot(std::unique_ptr<GameObject> root, int index) {
    // The default index of -1 appends, as does one beyond the end.
    if (index < 0 || index > static_cast<int>(roots_.size())) {
        roots_.push_back(std::move(root));
    } else {
        roots_.insert(roots_.begin() + index, std::move(root));
    }
}

std::unique_ptr<GameObject> SceneManager::TakeRoot(GameObject* root) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == root; });
    // Null tells the caller that the object is not a root; otherwise ownership passes to the
    // caller.
    if (it == roots_.end()) return nullptr;
    auto owned = std::move(*it);
    roots_.erase(it);
    return owned;
}

int SceneManager::RootIndex(const GameObject* root) const {
    for (size_t i = 0; i < roots_.size(); ++i)
        if (roots_[i].get() == root) return static_cast<int>(i);
    return -1;
}

void SceneManager::MoveRoot(GameObject* root, int index) {
    int cur = RootIndex(root);
    if (cur < 0) return;
    // The index is the final position, after removal: with A, B, C, moving A to 2 leaves B, C and
    // inserts at the end, giving B, C, A. The upper bound of size - 1 keeps that insert in range.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()) - 1);
    auto owned = std::move(roots_[cur]);
    roots_.erase(roots_.begin() + cur);
    roots_.insert(roots_.begin() + index, std::move(owned));
}

GameObject* SceneManager::Find(const std::string& path) const {
    auto slash = path.find('/');
    std::string first = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->name != first || r->pendingDestroy()) continue;
        if (slash == std::string::npos) return r.get();
        // A root with the right name but without the child does not end the search; a later root
        // of the same name may have it.
        if (auto* g = r->Find(std::string_view(path).substr(slash + 1))) return g;
    }
    return nullptr;
}

void SceneManager::UnloadCurrent() {
    // The list is copied first because destruction changes roots_. Each Ref is tested again below,
    // since tearing down one root may have destroyed another.
    std::vector<Ref<GameObject>> doomed;
    for (auto& r : roots_)
        if (!r->dontDestroyOnLoad()) doomed.emplace_back(r.get());
    for (auto& d : doomed)
        if (d) DestroyImmediate(d.get());
}

void SceneManager::DestroyAllNow() {
    while (!roots_.empty()) {
        Ref<GameObject> last(roots_.back().get());
        DestroyImmediate(last.get());
        // A root whose hooks re-created itself must not loop forever.
        if (last) roots_.pop_back();
    }
}

SceneLoadResult SceneManager::LoadSceneNow(const std::string& name) {
    auto fail = [&name](std::string why) {
        Debug::LogError("scene \"{}\": {}", name, why);
        return SceneLoadResult{std::move(why)};
    };
    const std::string path = "scenes/" + name;
    auto tpl = Resources::Load<Template>(path);
    if (!tpl) return fail(path + " not found under " + Resources::Root().string());
    if (!tpl->error.empty()) return fail(tpl->error);
    if (!tpl->root.is_object() || !tpl->root.contains("roots") || !tpl->root["roots"].is_array())
        return fail("expected {\"roots\": [...]}");
    const Json& roots = tpl->root["roots"];
    // Build everything before touching the old scene, so that a broken file leaves it in place.
    std::vector<std::unique_ptr<GameObject>> built;
    try {
        for (auto& d : roots)
            built.push_back(Template::Build(d, path));
    } catch (const TemplateError& e) {
        return fail(e.what());
    }
    UnloadCurrent();
    // Set before attaching, so code that runs during the attach reads the new scene's name.
    activeScene_ = name;
    SceneLoadResult result;
    for (auto& b : built) {
        GameObject* raw = b.get();
        Ref<GameObject> ref(raw);
        try {
            raw->AttachDetached(std::move(b), nullptr);
        } catch (const std::exception& e) {
            // Ownership was moved into the call, so only ref can tell whether the object outlived
            // the exception.
            if (ref) DestroyImmediate(ref.get());
            if (Engine::Get().rethrowExceptions) throw;
            SceneLoadResult failed = fail(e.what());
            // Each fault is logged by fail, but the first one is returned; the remaining roots are
            // still attached.
            if (result.ok()) result = std::move(failed);
        }
    }
    return result;
}

void SceneManager::LoadSceneAsync(const std::string& name, std::function<void(bool)> onLoaded) {
    // A counter rather than a flag, because several loads can be queued. It drops before the
    // callback, so isLoading is already false there unless another load waits.
    ++loading_;
    Engine::Get().Post([this, name, cb = std::move(onLoaded)] {
        const bool ok = LoadSceneNow(name).ok();
        --loading_;
        if (cb) cb(ok);
    });
}

}  // namespace engine
