#pragma once
// The native-feed ad of a popup: an area of its template marked by three objects (its centre and two
// opposite corners). The ad's outcome events are subscriptions of the window, so they go when it closes.
#include <string>
#include <utility>

namespace engine {
class RectTransform;
}
class BaseWindow;

class InfoAdSlot {
  public:
    InfoAdSlot(std::string adPos, std::string analyticsName)
        : position(std::move(adPos)), name(std::move(analyticsName)) {}

    std::string position;  // ad position, e.g. "GameReviveInfo"
    std::string name;      // analytics name, e.g. "revive"
    engine::RectTransform* adCenterPos = nullptr;
    engine::RectTransform* right = nullptr;
    engine::RectTransform* left = nullptr;

    // The markers "adCenterPos", "right" and "left" below the window (missing ones throw BindError).
    void Bind(const BaseWindow& window);
    // Whether the controller allows an ad here; if so, it is loaded 0.1 s later, once the window's
    // layout is in place, unless the window has closed by then.
    bool Show(BaseWindow* window);
    void OnInfoSuccess();
    void OnInfoFail();
    static void Hide();

  private:
    void Load(BaseWindow* window);
};
