#pragma once
// The rewarded-ad button of the item and reward windows: the check before the play, the tip when no
// ad can show, the count of the first presses ever, the outcome subscriptions and the play itself.
// The subscriptions belong to the window and go when it closes, so a late outcome grants nothing.
#include <string>

#include "events/Action.h"

class BaseWindow;

struct RewardAdButton {
    const char* name;       // analytics name of the window ("inside_refresh", "reward_double")
    const char* position;   // ad position ("ItemChangeReward", ...)
    const char* funnelKey;  // stored count of the first presses, logged up to 3 ("Get_Refresh", ...)
    const char* failName;   // analytics name a failed play is reported under

    // True when the ad is playing; then `onSuccess` grants when it completes. Otherwise the player
    // has been told why and nothing waits.
    bool Press(BaseWindow* window, const Action& onSuccess, const Action& onFail,
               const Action& onClose) const;

    static bool CanShow(const std::string& position);
    // "Block_tip1" while the network is there (no ad is ready), else "Tips_ads_failed".
    static void ShowNoAdTip();
    static void ShowFailTip();
};
