#pragma once
// The one rewarded-ad flow of every window: the check before the play, the tip when no ad can show,
// the count of the first presses ever, the outcome subscriptions and the play itself. The
// subscriptions belong to the window and go when it closes, so a late outcome grants nothing. What
// the ad pays is owed in the save of its reward callback (Grant, or the window's own ledger call).
#include <optional>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "events/Action.h"
#include "player/ItemInfo.h"

class BaseWindow;

struct RewardAdButton {
    RewardAdButton(const char* name_, const char* position_, const char* funnelKey_, const char* failName_)
        : name(name_), position(position_), funnelKey(funnelKey_), failName(failName_) {}

    const char* name;       // analytics name of the window ("inside_refresh", "reward_double", "revive")
    const char* position;   // ad position ("ItemChangeReward", ...)
    const char* funnelKey;  // stored count of the first presses, logged up to 3 ("Get_Refresh", ...)
    const char* failName;   // analytics name a failed play is reported under
    // The hall reports a refused press as a click with "0", after the check; the others report every
    // press with "1" before it.
    bool clickAfterCheck = false;
    // Whether an ad is merely not ready (then "Block_tip1"); the network's reachability unless set.
    bool (*online)() = nullptr;
    std::optional<engine::Vector3> failTipAt;  // where the failure tip shows; the middle unless set

    enum class Outcome { Refused, Failed, Playing };
    // Playing: `onSuccess` runs when the ad completes. Otherwise the player has been told why and
    // nothing waits.
    Outcome Press(BaseWindow* window, const Action& onSuccess, const Action& onFail,
                  const Action& onClose) const;

    // Items a completed ad pays: owed and paid in one save.
    static void Grant(const std::vector<ItemInfo>& items);

    static bool CanShow(const std::string& position);
    // "Block_tip1" while online (no ad is ready), else "Tips_ads_failed".
    static void ShowNoAdTip(bool (*online)() = nullptr);
    static void ShowFailTip(std::optional<engine::Vector3> at = std::nullopt);
};
