#pragma once
// The hall's home screen: the best score, the start and settings buttons, the cash-reward button and
// the bottom banner, which steps aside while an information window is up.
#include "ui/ViewComponent.h"

namespace engine {
class Text;
}

class HallHomeView : public ViewComponent {
    BP_TYPE(HallHomeView)
  public:
    static constexpr const char* kBannerPos = "bottom";
    static constexpr const char* kBannerName = "HallBanner";

    engine::Text* scoreCount = nullptr;

    void Awake() override;
    void Start() override;
    void OnDisable() override;

    void OnClickStartBtn();
    void OnClickSettingBtn();
    void OnClickStatsBtn();  // the player's statistics
    // The cash-reward button: opens the cash window while the cash campaign runs.
    void OnClickRedPaper();

  private:
    void OnBannerLoaded(const Payload&);
    void OnInfoWindowShow(const Payload&);
    void OnInfoWindowClose(const Payload&);
    void ShowCashBtn(const Payload& = {});  // only while the cash campaign runs
};
