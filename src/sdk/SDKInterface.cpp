#include "sdk/SDKInterface.h"

#include "engine/Log.h"

namespace Script::Sdk {

void SDKInterface::Vibrate(int ms) {
    engine::Debug::Log("Vibrate {} ms", ms);
}

}  // namespace Script::Sdk
