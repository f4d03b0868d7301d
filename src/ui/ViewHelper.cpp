/*
 * Keeps at most one window per class name in a map of references that can read as null once a
 * window is gone, so lookups test the reference as well as the entry. Creation is passed on to
 * ViewFactory, while removal and Clear also detach the windows' listeners. The input queries scan
 * the same map.
 */
#include "ui/ViewHelper.h"

#include <climits>
#include <stdexcept>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RectTransform.h"
#include "engine/Template.h"
#include "ui/BaseWindow.h"
#include "ui/ViewFactory.h"

BaseWindow* ViewHelper::PopupWindow(const std::string& winName, const Payload::Array& param) {
    return ViewFactory::Instance().PopupWindow(winName, param);
}

void ViewHelper::AddDict(const std::string& windowType, BaseWindow* window) {
    auto it = m_windowDict.find(windowType);
    // Only a live window keeps its place; an entry whose window has died is overwritten.
    if (it != m_windowDict.end() && it->second) return;
    m_windowDict[windowType] = window;
}

void ViewHelper::RemoveWindow(const std::string& windowTyoe, BaseWindow* only) {
    auto it = m_windowDict.find(windowTyoe);
    if (it == m_windowDict.end()) {
        // A window that was never entered, or whose entry is gone, still has to lose its
        // listeners.
        if (only) only->RemoveAllListener();
        return;
    }
    BaseWindow* window = it->second.get();
    if (only && window && window != only) {
        only->RemoveAllListener();
        return;
    }
    // The entry goes before the window's own Clear runs, so code called from there no longer finds
    // the window registered.
    m_windowDict.erase(it);
    if (window) {
        window->RemoveAllListener();
        window->Clear();
    }
}

BaseWindow* ViewHelper::GetWindow(const std::string& windowType) const {
    if (windowType.empty()) throw std::invalid_argument("GetWindow windowType is null");
    auto it = m_windowDict.find(windowType);
    return it == m_windowDict.end() ? nullptr : it->second.get();
}

bool ViewHelper::AnyWindowTakesInput() const {
    return TopInputWindow() != nullptr;
}

BaseWindow* ViewHelper::TopInputWindow() const {
    BaseWindow* top = nullptr;
    for (const auto& [name, w] : m_windowDict) {
        BaseWindow* b = w.get();
        if (!b || !b->isShown || b->touchMode == BaseWindow::TouchMode::None) continue;
        // A higher sibling index draws later, hence on top; the comparison is meaningful between
        // windows under the same parent.
        if (!top || b->gameObject()->GetSiblingIndex() > top->gameObject()->GetSiblingIndex()) top = b;
    }
    return top;
}

bool ViewHelper::IsWindowOpen(const std::string& windowType) const {
    BaseWindow* w = windowType.empty() ? nullptr : GetWindow(windowType);
    return w && w->isShown;
}

engine::GameObject* ViewHelper::LoadPrefab(const std::string& path, engine::Vector3 pos,
                                           engine::GameObject* parent, int index) {
    std::string error;
    engine::GameObject* g = engine::Template::Instantiate(path, parent, &error);
    if (!g) {
        engine::Debug::LogError("Your PrefabName is Error!!{}", path);
        return nullptr;
    }
    if (parent) {
        if (index == INT_MAX) {
            g->SetAsLastSibling();
        } else if (index == -1) {
            g->SetAsFirstSibling();
        } else {
            g->SetSiblingIndex(index);
        }
    }
    // Set after parenting, so scale and position are relative to the new parent whatever the
    // template held.
    g->transform()->SetLocalScale(engine::Vector3::one());
    g->transform()->SetLocalPosition(pos);
    return g;
}

void ViewHelper::Clear() {
    UICanvas.reset();
    GuideCanvas.reset();
    // The map is emptied before any window is touched, so a window that calls RemoveWindow while
    // being cleared cannot disturb this loop.
    auto windows = std::move(m_windowDict);
    m_windowDict.clear();
    for (auto& [name, ref] : windows) {
        if (BaseWindow* w = ref.get()) {
            w->RemoveAllListener();
            w->Clear();
            engine::Destroy(w->gameObject());
        }
    }
}

void ViewHelper::PruneDead() {
    std::erase_if(m_windowDict, [](const auto& entry) { return !entry.second; });
}
