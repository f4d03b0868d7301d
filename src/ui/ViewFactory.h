#pragma once
// Creates windows from their templates and changes scenes.
#include <functional>
#include <map>
#include <string>

#include "engine/SceneManager.h"
#include "events/Payload.h"
#include "util/Singleton.h"

class BaseWindow;

class ViewFactory : public Singleton<ViewFactory> {
  public:
    // The template path of each window class, registered by BP_REGISTER_WINDOW.
    static std::map<std::string, std::string>& ResourceFiles();

    // The registered window of the class, or a new one created inactive.
    BaseWindow* LoadUI(const std::string& winClass);
    BaseWindow* CreateWindow(const std::string& winClass, const Payload::Array& args);
    template <class T>
    T* CreateWindow(const Payload::Array& args = {}) {
        return dynamic_cast<T*>(CreateWindow(T::StaticTypeName(), args));
    }
    BaseWindow* PopupWindow(const std::string& winName, const Payload::Array& param) {
        return CreateWindow(winName, param);
    }
    template <class T>
    T* PopupWindow(const Payload::Array& param = {}) {
        return CreateWindow<T>(param);
    }
    template <class T>
    T* PreLoadWindw() {
        return dynamic_cast<T*>(LoadUI(T::StaticTypeName()));
    }

    // Loads a scene; once loaded, releases unreferenced resources and calls `action`.
    void LoadScene(const std::string& sceneName, std::function<void()> action = nullptr);
    template <class T>
    void LoadScene(const std::string& sceneName, std::function<void(T*)> action) {
        LoadScene(sceneName, [action] {
            if (action) action(engine::FindObjectOfType<T>());
        });
    }
    // Cancels the cancellable timers, kills every tween, loads the empty "loading" scene, then
    // calls `loadFinish`.
    void RunToEmptyScene(std::function<void()> loadFinish = nullptr);
};

// Registers a window class's template path: BP_REGISTER_WINDOW(GameReviveWindow).
#define BP_REGISTER_WINDOW(T)                                                \
    [[maybe_unused]] static const bool bpWindow_##T = [] {                   \
        ViewFactory::ResourceFiles()[T::StaticTypeName()] = T::resourceFile; \
        return true;                                                         \
    }()
