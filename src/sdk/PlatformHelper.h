#pragma once
// The device identity helper. On the desktop the ids are random, made once and kept in the
// preference store: never hardware identifiers.
#include <string>
#include "engine/ProcessState.h"

namespace Script::Utils {

class PlatformHelper {
  public:
    static inline engine::ProcessWide<bool> isInit = false;
    static void Init();
    static std::string GetIMEI();
    static std::string GetAndroidId();
    static void CheckNotificationAuth();
    static void ShowPolicyAlert();
};

}  // namespace Script::Utils
