#pragma once
// Tells the player with a floating tip when progress stops reaching the disk, and why (a full disk,
// a read-only folder, a disk error), again when the reason changes, and once more when saving works
// again. It watches the preference store every frame; the store never calls the game.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/PlayerPrefs.h"

class SaveStatusTip : public engine::Component {
    BP_TYPE(SaveStatusTip)
  public:
    // Word-table keys of the tips; English texts stand in when the table lacks them.
    static constexpr const char* kFailingKey = "save_failing_tip";
    static constexpr const char* kFullKey = "save_failing_full_tip";
    static constexpr const char* kReadOnlyKey = "save_failing_readonly_tip";
    static constexpr const char* kRecoveredKey = "save_recovered_tip";
    static constexpr const char* kFailingText = "Progress cannot be saved right now";
    static constexpr const char* kFullText = "The disk is full: progress cannot be saved";
    static constexpr const char* kReadOnlyText = "The data folder is read-only: progress cannot be saved";
    static constexpr const char* kRecoveredText = "Progress is being saved again";

    void Update() override;

  private:
    engine::PreferenceStore::Failure shown_ = engine::PreferenceStore::Failure::None;
};
