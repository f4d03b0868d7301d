/*
 * Declares the rules window, whose text pointers stay null until Awake binds them; OnShow writes
 * through them, so it relies on Awake having run.
 */
#pragma once
// The rules of the cash reward.
#include "ui/BaseWindow.h"

namespace engine {
class Text;
}

class RedPaperHwHelpWindow : public BaseWindow {
    BP_TYPE(RedPaperHwHelpWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/redbag_hw/Redbaghw_help";

    engine::Text* word1 = nullptr;
    engine::Text* word2 = nullptr;
    engine::Text* word3 = nullptr;
    engine::Text* word4 = nullptr;

    void Awake() override;
    void OnShow(const Payload::Array& param) override;
    void OnClickCloseBtn() { Close(); }
};
