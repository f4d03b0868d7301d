#pragma once
// The process-wide identity record: who the game is to the servers, and who the SDK logged in.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "engine/ProcessState.h"
#include "util/Singleton.h"

namespace Script::Sdk {

class SDKBaseInfo : public Singleton<SDKBaseInfo> {
  public:
    SDKBaseInfo();   // fills SystemInfo
    ~SDKBaseInfo();  // (tests) forgets the user

    struct SystemInfo {
        static inline engine::ProcessWide<std::string> clientId;
        static inline engine::ProcessWide<int> cloudId = 0;
        static inline engine::ProcessWide<int> appId = 0;
        static inline engine::ProcessWide<int> gameId = 0;
        static inline engine::ProcessWide<std::string> loginUrl;
        static inline engine::ProcessWide<std::string> biJsonLogServer;
        static inline engine::ProcessWide<std::string> hello;
    };
    struct UserInfo {
        static inline engine::ProcessWide<int> userId = 0;
        static inline engine::ProcessWide<std::optional<std::string>> userName;
        static inline engine::ProcessWide<std::string> userPicUrl;
        static inline engine::ProcessWide<std::string> authorCode;
        static inline engine::ProcessWide<std::optional<nlohmann::ordered_json>> sourceRet;
    };
};

}  // namespace Script::Sdk
