#pragma once
// The process-wide identity record: who the game is to the servers, and who the SDK logged in.
#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "util/Singleton.h"

namespace Script::Sdk {

class SDKBaseInfo : public Singleton<SDKBaseInfo> {
  public:
    SDKBaseInfo();   // fills SystemInfo
    ~SDKBaseInfo();  // (tests) forgets the user

    struct SystemInfo {
        static inline std::string clientId;
        static inline int cloudId = 0;
        static inline int appId = 0;
        static inline int gameId = 0;
        static inline std::string loginUrl;
        static inline std::string biJsonLogServer;
        static inline std::string hello;
    };
    struct UserInfo {
        static inline int userId = 0;
        static inline std::optional<std::string> userName;
        static inline std::string userPicUrl;
        static inline std::string authorCode;
        static inline std::optional<nlohmann::ordered_json> sourceRet;
    };
};

}  // namespace Script::Sdk
