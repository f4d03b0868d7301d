/*
 * Holds one shared Settings value that SetSettings overwrites in place, so a reference from
 * GetSettings sees later changes.
 */
#include "platform/Settings.h"
#include "engine/ProcessState.h"

#include <utility>

namespace platform {
namespace {
Settings& Current() {
    static engine::Injected<Settings> settings;
    return settings;
}
}  // namespace

const Settings& GetSettings() {
    return Current();
}

void SetSettings(Settings settings) {
    Current() = std::move(settings);
}

}  // namespace platform
