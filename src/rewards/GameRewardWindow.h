#pragma once
// Opened by a gift box when a rewarded ad can show: the box's items, and the offer to multiply them
// for a video. Declining or closing takes the single reward (declining may show an interstitial).
// The box has entered its items as owed before this window opens; whatever way the window goes, the
// items are paid once, multiplied only after a completed video.
#include <memory>
#include <vector>

#include "player/ItemInfo.h"
#include "rewards/InfoAdSlot.h"
#include "ui/BaseWindow.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine
class ItemCtrl;
class Timer;

class GameRewardWindow : public BaseWindow {
    BP_TYPE(GameRewardWindow)
  public:
    static constexpr const char* resourceFile = "prefabs/hall/game_reward_window";
    static constexpr const char* kAdPos = "RewardDoubleReward";
    static constexpr const char* kInsertPos = "NoThanksInsert";
    static constexpr const char* kName = "reward_double";
    static constexpr const char* kWindowName = "GameRewardWindow";
    // How long a decline waits for the interstitial to start before the window goes anyway.
    static constexpr float kInsertWaitSeconds = 5;
    static constexpr float kItemSpacing = 240;  // between the centres of the two item views

    // Views, bound by name.
    ItemCtrl* changeItem = nullptr;
    ItemCtrl* trashbinItem = nullptr;
    engine::GameObject* hasAdNode = nullptr;  // the ad button and the decline
    engine::GameObject* noAdNode = nullptr;   // a plain claim button
    engine::Text* adText = nullptr;
    engine::GameObject* infoAdBgNode = nullptr;
    InfoAdSlot infoAd{"GameRewardInfo", "reward"};

    std::vector<ItemInfo> rewardList;  // the gift, multiplied in place when granted
    int _count = 0;                    // the multiplier offered

    void Awake() override;
    // param: [ItemInfo list] of items already owed. Shown again before it has granted, the new
    // items join the gift.
    void OnShow(const Payload::Array& param) override;
    void OnClose() override;

    void OnClickAdBtn();
    void OnClickCloseBtn();
    void OnClickNoThanksBtn();

    // Multiplies the gift by `times` and sends it flying to the item buttons; the part beyond the
    // single reward is owed in the same save. Only the first call grants.
    void AddReward(int times);
    bool Granted() const { return _granted; }

    // Outcome of the rewarded ad.
    void OnRewardSuccess();
    void OnRewardFail();
    void OnRewardClose();
    // Outcome of the interstitial after a decline.
    void OnInsertSuccess();
    void OnInsertFail();
    void OnInsertClose();

  private:
    void ShowItems();
    bool _granted = false;
    std::shared_ptr<Timer> _insertWait;
};
