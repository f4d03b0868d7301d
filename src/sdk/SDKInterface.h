#pragma once
// The facade over the phone's native layer. The desktop has no vibration motor; until the native
// bridge stand-in exists the request is only logged.
namespace Script::Sdk {

class SDKInterface {
  public:
    static void Vibrate(int ms);
};

}  // namespace Script::Sdk
