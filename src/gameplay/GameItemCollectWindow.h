#pragma once
// Granted items fly one by one from the middle of the screen to the board's item buttons; each is
// added to the player's record as it arrives. Until then they are owed (OwedRewards): an item is
// added to the record only in the save that takes it off the owed list, so however a run ends and
// whichever path grants it, an item is paid once.
#include <vector>

#include "player/ItemInfo.h"
#include "player/OwedRewards.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class GameItemCollectWindow : public BaseWindow {
    BP_TYPE(GameItemCollectWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_item_collect_window";
    // The items still owed (see OwedRewards).
    static constexpr const char* kPendingKey = OwedRewards::ITEMS_KEY;
    static constexpr float kItemInterval = 0.5f;  // between the starts of two items
    static constexpr float kAppearTime = 0.3f;
    static constexpr float kFlyTime = 0.8f;
    static constexpr float kPulseStepTime = 0.1f;
    static constexpr int kMaxIcons = 5;  // flying for one entry of the list

    // Views, bound by name: the hidden icon templates cloned per item.
    engine::GameObject* changeNode = nullptr;
    engine::GameObject* trashbinNode = nullptr;

    std::vector<ItemInfo> _rewardList;  // as given
    std::vector<GameItemType> _list;    // one entry per flying icon, in flight order

    void Awake() override;
    // param: [ItemInfo list, owed]. Without `owed` (true) the items are entered as owed first; with it
    // the caller has done so. Shown again while items fly, the new items join them.
    void OnShow(const Payload::Array& param) override;

    // Items on their way that have not arrived yet.
    int Flying() const { return _flying; }

    // Enters the items as owed, in the store only: the caller's next save writes them with its change.
    static void Owe(const std::vector<ItemInfo>& items);
    // Flies owed items to their buttons; when the window cannot be made they go straight into the
    // record.
    static void Collect(const std::vector<ItemInfo>& owedItems);
    // Takes the items off the owed list and adds to the record what was still owed of them.
    static void GrantOwed(const std::vector<ItemInfo>& items);
    // Grants what an earlier run still owed and forgets it. The game scene calls it when it starts.
    static void GrantPending();

  private:
    // The icon of `item.count` items of its type; they are granted as it lands.
    void Fly(int delaySlot, ItemInfo item);
    void Landed();
    engine::RectTransform* TargetOf(GameItemType type) const;
    int _flying = 0;
};
