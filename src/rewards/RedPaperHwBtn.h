#pragma once
// The red-packet button of the scenes: it shows while the feature is on, marks when a withdrawal is
// possible, opens the balance view, and draws attention every ten seconds when no window covers it.
#include "engine/Object.h"
#include "engine/ProcessState.h"
#include "ui/ViewComponent.h"

namespace engine {
class Animator;
class GameObject;
}  // namespace engine
class RedPaperConfigModel;

class RedPaperHwBtn : public ViewComponent {
    BP_TYPE(RedPaperHwBtn)
  public:
    static constexpr const char* kPrefab = "prefabs/hall/redbag_hw/Redbaghw_btn";
    static constexpr float kAttentionSeconds = 10;
    static inline engine::ProcessWide<engine::Ref<RedPaperHwBtn>> Instance;  // the last one created

    engine::Animator* ani = nullptr;
    engine::GameObject* parts = nullptr;
    engine::GameObject* receive_obj = nullptr;
    engine::GameObject* body = nullptr;  // what shows while the feature is on
    float delta = 0;
    RedPaperConfigModel* model = nullptr;

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    void Refresh(const Payload& payload = {});
    void UpdateMarker(const Payload& payload = {});
    void OnClickBtn();

  private:
    void PlayAttention();
};
