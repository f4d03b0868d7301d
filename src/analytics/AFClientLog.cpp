#include "analytics/AFClientLog.h"

#include "engine/Log.h"

namespace Script::BI {

void AFClientLog::AF_LEVEL_ACHIEVED(int level) {
    engine::Debug::Log("AF af_level af_curlevel={}", level);
}

}  // namespace Script::BI
