#pragma once
// Attribution events, tracked through the attribution SDK with string values.
#include <string>

namespace Script::BI {

class AFClientLog {
  public:
    static void AF_LOGIN(int uid);
    static void AF_REGISTRATION(int uid);  // also sets the SDK's customer user id
    // "af_level", then the milestone of the level's band (none below 15).
    static void AF_LEVEL_ACHIEVED(int level);
};

}  // namespace Script::BI
