#pragma once
// The business-analytics reporter.
#include <string>
#include <vector>

namespace Script::BI {

class BIClientLog {
  public:
    // An event whose parameters are "param_0", "param_1", ... in order. Until the native bridge
    // exists, events go only to the debug log.
    static void BI_COMMON(int eventId, const std::vector<std::string>& paramsValues);
};

}  // namespace Script::BI
