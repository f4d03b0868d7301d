#pragma once
// A gift box on the progress bar. The move whose points pass it owes its items; the box opens when the
// fill reaches it and shows them on their way.
#include <functional>
#include <vector>

#include "player/ItemInfo.h"
#include "ui/ViewComponent.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class GiftBox : public ViewComponent {
    BP_TYPE(GiftBox)
  public:
    // A collected box or packet flies to the middle, and its window opens as it lands; both are
    // shorter under reduced motion.
    static constexpr float kCollectFlySeconds = 1.0f;
    static constexpr float kCollectOpenSeconds = 0.9f;
    engine::GameObject* unopenNode = nullptr;
    engine::GameObject* openedNode = nullptr;
    std::function<void()> clickCallback;
    engine::RectTransform* rectTransform_ = nullptr;
    std::vector<ItemInfo> rewardList;
    int index = 0;
    int level = 0;  // the level of the bar the box sits on
    engine::RectTransform* collectGift = nullptr;
    bool _hasOpen = false;

    void Awake() override;
    void SetReward(int index_, std::vector<ItemInfo> rewards, engine::RectTransform* collect);
    void ResetState();
    void SetState(bool isOpen);
    void OpenRewardWindow();
    bool MarkPassed();
    void SetClick(std::function<void()> action) { clickCallback = std::move(action); }
    void onClick();
};
