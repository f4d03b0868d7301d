#pragma once
// Tells the player with a floating tip when progress stops reaching the disk, and once more when
// it does again. It watches the preference store every frame; the store never calls the game.
#include "engine/Component.h"
#include "engine/Object.h"

class SaveStatusTip : public engine::Component {
    BP_TYPE(SaveStatusTip)
  public:
    // Word-table keys of the two tips; English texts stand in when the table lacks them.
    static constexpr const char* kFailingKey = "save_failing_tip";
    static constexpr const char* kRecoveredKey = "save_recovered_tip";
    static constexpr const char* kFailingText = "Progress cannot be saved right now";
    static constexpr const char* kRecoveredText = "Progress is being saved again";

    void Update() override;

  private:
    bool failing_ = false;
};
