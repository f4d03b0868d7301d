#pragma once
// The window registry (one window per class) and the canvas new windows are created under.
#include <map>
#include <string>

#include "engine/Math.h"
#include "engine/Object.h"
#include "events/Payload.h"
#include "ui/BaseWindow.h"
#include "ui/ViewFactory.h"
#include "util/Singleton.h"

namespace engine {
class GameObject;
}

class ViewHelper : public Singleton<ViewHelper> {
  public:
    engine::Ref<engine::GameObject> UICanvas;
    engine::Ref<engine::GameObject> GuideCanvas;
    // Class name -> its one window. A window destroyed with its scene reads as absent.
    std::map<std::string, engine::Ref<BaseWindow>> m_windowDict;

    BaseWindow* PopupWindow(const std::string& winName, const Payload::Array& param = {});
    template <class T>
    T* PopupWindow(const Payload::Array& param = {});

    // Enters the window unless its class has a live one already.
    void AddDict(const std::string& windowType, BaseWindow* window);
    // Drops the class's entry (its listeners and state first). With `only`, only when that is the
    // entry, so a closing old window never unregisters a newer one.
    void RemoveWindow(const std::string& windowTyoe, BaseWindow* only = nullptr);
    template <class T>
    void RemoveWinow() {
        RemoveWindow(T::StaticTypeName());
    }
    // Throws std::invalid_argument("GetWindow windowType is null") for an empty name.
    BaseWindow* GetWindow(const std::string& windowType) const;
    template <class T>
    T* GetWindow() const {
        return static_cast<T*>(GetWindow(T::StaticTypeName()));
    }
    bool IsWindowOpen(const std::string& windowType) const;
    template <class T>
    bool IsWindowOpen() const;
    // A shown window blocks touches (and so keys) to what lies behind it; a passing tip does not.
    bool AnyWindowTakesInput() const;
    // Of those, the one drawn on top, or null.
    BaseWindow* TopInputWindow() const;

    // Instantiates the template at `path` under `parent` (null = scene root) at sibling `index`
    // (INT_MAX = last, -1 = first), local scale 1 and local position `pos`.
    engine::GameObject* LoadPrefab(const std::string& path, engine::Vector3 pos, engine::GameObject* parent,
                                   int index);
    // Forgets both canvases and destroys every registered window.
    void Clear();
    // Drops entries whose window went with its scene.
    void PruneDead();
};

template <class T>
T* ViewHelper::PopupWindow(const Payload::Array& param) {
    return ViewFactory::Instance().PopupWindow<T>(param);
}

template <class T>
bool ViewHelper::IsWindowOpen() const {
    T* w = GetWindow<T>();
    return w && w->isActiveAndEnabled();
}
