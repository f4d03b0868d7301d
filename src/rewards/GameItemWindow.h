#pragma once
// Offered when an item button has no item left and a rewarded ad can show: a few of that item for a
// video. Nothing is granted until the ad reports its completion.
#include "player/GameItemType.h"
#include "rewards/InfoAdSlot.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
}
class ItemCtrl;

class GameItemWindow : public BaseWindow {
    BP_TYPE(GameItemWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_item_window";
    static constexpr const char* kChangeAdPos = "ItemChangeReward";
    static constexpr const char* kTrashBinAdPos = "ItemTrashBinReward";
    static constexpr const char* kFailName = "pupop_outofmove";

    // Views, bound by name.
    ItemCtrl* changeItem = nullptr;
    ItemCtrl* trashBinItem = nullptr;
    engine::GameObject* infoAdBgNode = nullptr;  // the frame of the native-ad area
    InfoAdSlot infoAd{"GameItemInfo", "prop_inside"};

    GameItemType _type = GameItemType::ChangeItem;  // the item offered
    int _adChangeCount = 0;                         // the amounts offered, drawn at show
    int _adTrashBinCount = 0;

    void Awake() override;
    // param: [GameItemType].
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void OnClickAdBtn();
    void OnClickCloseBtn();
    void OnClickNoThanksBtn();

    // Outcome of the ad.
    void OnRewardSuccess();
    void OnRewardFail();
    void OnRewardClose();

    const char* Position() const;
    const char* Name() const;  // "inside_refresh" or "inside_delete"
    int Amount() const;        // of the item offered
};
