#pragma once
// The hall's item window: the player's stock of both items, and for each a button that grants some
// for watching a rewarded ad (greyed while none can play). A native-feed ad sits below the panel.
#include <string>

#include "player/GameItemType.h"
#include "rewards/InfoAdSlot.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

class HallItemWindow : public BaseWindow {
    BP_TYPE(HallItemWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/hall_item_window";
    static constexpr const char* kInfoPos = "HallItemInfo";

    engine::Text* refreshCount = nullptr;
    engine::Text* deleteCount = nullptr;
    engine::Text* refreshAdCount = nullptr;
    engine::Text* deleteAdCount = nullptr;
    engine::GameObject* refreshBtn = nullptr;
    engine::GameObject* refreshBtnGray = nullptr;
    engine::GameObject* deleteBtn = nullptr;
    engine::GameObject* deleteBtnGray = nullptr;
    engine::GameObject* infoAdBgNode = nullptr;
    engine::GameObject* infoAdBgImage = nullptr;
    InfoAdSlot infoAd{kInfoPos, "prop_hall"};

    GameItemType _currentAdBtn = GameItemType::ChangeItem;
    int _adChangeCount = 0;
    int _adTrashBinCount = 0;

    void Awake() override;
    void Init(const Payload::Array& objects) override;
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void RefreshShow();
    void OnClickCloseBtn();
    // num: 0 the change item, 1 the trash bin.
    void OnClickAdBtn(int num);
    void OnRewardSuccess();
    void OnRewardFail();
    void OnRewardClose();

  private:
    std::string CurrentAdPos() const;
};
