#include "analytics/BIClientLog.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/Log.h"

namespace Script::BI {

void BIClientLog::BI_COMMON(int eventId, const std::vector<std::string>& paramsValues) {
    engine::Debug::Log("BI {} {}", eventId, paramsValues);
}

}  // namespace Script::BI
