#pragma once
// A short message of the cash windows; it closes itself after three seconds.
#include "ui/BaseWindow.h"
#include "util/Timer.h"

namespace engine {
class Text;
}

class RedPaperHwTipWindow : public BaseWindow {
    BP_TYPE(RedPaperHwTipWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_tip";
    static constexpr float kSeconds = 3;

    engine::Text* tip = nullptr;
    Timer::Ptr _timer;

    void Awake() override;
    // param: [text].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;
};
