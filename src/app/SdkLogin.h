#pragma once
// The native login SDK's wrapper: one login attempt, as guest or with the token a previous login
// left, and the start-up calls of the SDKs that must run before anything else talks to them.
#include <functional>
#include <string>

#include "engine/Json.h"
#include "util/Singleton.h"

namespace Script::Sdk {
class SDKNotification;
}

class SdkLogin : public Singleton<SdkLogin> {
  public:
    using Callback = std::function<void(const Json& result)>;

    static constexpr auto _PlayerPrefs_Token_Key = "SdkLogin_Token_Key";
    static constexpr auto _PlayerPrefs_LoginType_Key = "SdkLogin_LoginType_Key";
    // When the stored token stops being accepted (unix seconds as text); an expired one is never sent.
    static constexpr auto _PlayerPrefs_TokenExpiresAt_Key = "SdkLogin_TokenExpiresAt_Key";
    // The SDK user id of this data folder's account, once a login reported one: a folder that has an
    // account never logs in as a guest by itself, which would make a second account.
    static constexpr auto _PlayerPrefs_UserId_Key = "SdkLogin_UserId_Key";
    static constexpr auto YesterDayKey = "YesterDay";
    static constexpr auto SceneName = "login";
    static constexpr auto kCrashChannel = "and_gg";

    SdkLogin();
    ~SdkLogin();

    void Login(Callback funSuccess, Callback funFail);
    void SetLoginType(const std::string& loginType);

    bool HoldsToken() const { return !_token.empty(); }
    // The folder has an account: a login reported one, or the player's record was bound to one.
    static bool HasAccount();
    const std::string& LoginType() const { return _loginType; }

  private:
    void OnLoginSuccess(const Script::Sdk::SDKNotification& n);
    void OnLoginFail(const Script::Sdk::SDKNotification& n);
    void Forget();
    void RememberAccount();

    std::string _token;
    std::string _loginType;
    bool _byToken = false;  // the running attempt sent the token
    Callback _cbFunSuccess;
    Callback _cbFunFail;
};
