/*
 * Turns a window class name into a live, shown window and handles scene changes. CreateWindow asks
 * LoadUI for the window, which comes from ViewHelper's registry or is built from the template
 * listed in ResourceFiles, then activates, initialises, raises and shows it. The scene functions
 * clean up the registry and unused assets once loading has finished.
 */
#include "ui/ViewFactory.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/Template.h"
#include "engine/TypeRegistry.h"
#include "engine/tween/TweenManager.h"
#include "ui/BaseWindow.h"
#include "ui/ViewHelper.h"
#include "util/Timer.h"

std::map<std::string, std::string>& ViewFactory::ResourceFiles() {
    // A function-local static is built on first use, so BP_REGISTER_WINDOW can fill the map during
    // static initialisation whatever the order of the source files.
    static std::map<std::string, std::string> files;
    return files;
}

BaseWindow* ViewFactory::LoadUI(const std::string& winClass) {
    ViewHelper& helper = ViewHelper::Instance();
    if (BaseWindow* existing = helper.GetWindow(winClass)) return existing;
    engine::GameObject* canvas = helper.UICanvas.get();
    auto file = ResourceFiles().find(winClass);
    const std::string path = file == ResourceFiles().end() ? std::string() : file->second;
    std::string error;
    engine::GameObject* g = path.empty() ? nullptr : engine::Template::Instantiate(path, canvas, &error);
    if (!g) {
        engine::Debug::LogError("{}", path.empty() ? winClass + " has no template" : path);
        // Without a usable template the window still gets a bare object named after its class; the
        // component is then added by name further down.
        g = engine::GameObject::Create(winClass, canvas);
    }
    BaseWindow* window = nullptr;
    for (auto& c : g->components()) {
        const engine::TypeInfo* info = engine::TypeRegistry::Find(c->TypeName());
        // IsA also accepts a component derived from the requested class, and the first match ends
        // the search.
        if (info && info->IsA(winClass)) {
            window = dynamic_cast<BaseWindow*>(c.get());
            break;
        }
    }
    if (!window) {
        if (engine::Component* added = g->AddComponentByName(winClass))
            window = dynamic_cast<BaseWindow*>(added);
    }
    if (!window) {
        engine::Debug::LogError("{}is can not find", winClass);
        engine::Destroy(g);
        return nullptr;
    }
    window->RegisterAllListener();
    g->SetActive(false);
    // Float windows stay out of the registry, so each LoadUI call for such a class builds another
    // one.
    if (window->windowType != BaseWindow::WindowType::Float) helper.AddDict(winClass, window);
    return window;
}

BaseWindow* ViewFactory::CreateWindow(const std::string& winClass, const Payload::Array& args) {
    if (!ViewHelper::Instance().UICanvas) {
        engine::Debug::LogError("CreateWindow Error!!::No UICanvas {}", winClass);
        return nullptr;
    }
    try {
        BaseWindow* window = LoadUI(winClass);
        if (!window) throw std::runtime_error("the window cannot be made");
        window->gameObject()->SetActive(true);
        if (!window->IsInit()) window->Init(args);
        // ViewComponent's RemoveAllListener clears this flag, so a reused window that had dropped
        // its listeners gets them back before it is shown.
        if (!window->isRegisterAllListener) window->RegisterAllListener();
        window->gameObject()->SetAsLastSibling();
        window->Show(args);
        return window;
    } catch (const std::exception& e) {
        engine::Debug::LogError("CreateWindow Error!!:: {} , error :: {}", winClass, e.what());
        return nullptr;
    }
}

void ViewFactory::LoadScene(const std::string& sceneName, std::function<void()> action) {
    engine::Engine::Get().scenes().LoadSceneAsync(sceneName, [action](bool) {
        // Entries of windows that went with the old scene are dropped before the unload and before
        // the callback, which may already open new windows.
        ViewHelper::Instance().PruneDead();
        engine::Resources::UnloadUnusedAssets();
        if (action) action();
    });
}

void ViewFactory::RunToEmptyScene(std::function<void()> loadFinish) {
    // Timers and tweens are stopped before the load starts, so none of them acts on objects the
    // scene change destroys.
    Timer::CancelAllRegisteredTimers();
    engine::Engine::Get().tweens().Clear();
    LoadScene("loading", std::move(loadFinish));
}
