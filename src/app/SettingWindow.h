#pragma once
// PLACEHOLDER
#include "ui/BaseWindow.h"

class SettingWindow : public BaseWindow {
    BP_TYPE(SettingWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/setting_window";
    void OnShow(const Payload::Array& param) override;
};
