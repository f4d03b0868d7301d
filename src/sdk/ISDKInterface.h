#pragma once
// The least a platform's bridge offers. Nothing implements it: the facade is SDKInterface.
#include <string>

namespace Script::Sdk {

class ISDKInterface {
  public:
    virtual ~ISDKInterface() = default;
    virtual void initSDK() = 0;
    virtual void login(const std::string& loginType) = 0;
    virtual void sendBILog(int evtId, const std::string& jsonData) = 0;
};

}  // namespace Script::Sdk
