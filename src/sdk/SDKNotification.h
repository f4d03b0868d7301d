#pragma once
// What every native-callback handler receives.
#include <string>
#include <utility>

namespace Script::Sdk {

class SDKNotification {
  public:
    SDKNotification(std::string message, const void* source, std::string userInfo)
        : Message(std::move(message)), Source(source), UserInfo(std::move(userInfo)) {}

    std::string Message;           // the event name it was dispatched under
    const void* Source = nullptr;  // always null for native callbacks
    std::string UserInfo;          // the decoded callback JSON
};

}  // namespace Script::Sdk
