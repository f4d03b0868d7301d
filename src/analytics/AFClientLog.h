#pragma once
// Attribution events.

namespace Script::BI {

class AFClientLog {
  public:
    // The player reached `level`. Until the attribution SDK exists, events go only to the debug log.
    static void AF_LEVEL_ACHIEVED(int level);
};

}  // namespace Script::BI
