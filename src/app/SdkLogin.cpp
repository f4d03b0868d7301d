/*
 * Starts logins through the native SDK and keeps their result in PlayerPrefs for the next session.
 * The constructor reads the stored token, drops it if it has expired, subscribes to the two login
 * events and starts the crash, attribution and ad services. Login then picks the token, the
 * offline or the guest route, and the answer arrives later as a notification handled by
 * OnLoginSuccess or OnLoginFail, which hand it to the callbacks kept from Login. The token in
 * memory and the stored one are changed together, and the account's id outlives both.
 */
#include "app/SdkLogin.h"

#include <charconv>
#include <exception>

#include "ads/MopexController.h"
#include "analytics/BIClientLog.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/WallClock.h"
#include "events/QoConst.h"
#include "platform/Attribution.h"
#include "platform/CrashReporter.h"
#include "platform/Settings.h"
#include "player/PlayerDataModel.h"
#include "sdk/PlatformHelper.h"
#include "sdk/SDKBaseInfo.h"
#include "sdk/SDKEventType.h"
#include "sdk/SDKInterface.h"
#include "sdk/SDKNotificationCenter.h"
#include "sdk/androidSDKInterface.h"
#include "util/GlobalFunc.h"
#include "util/NodelEx.h"

using engine::PlayerPrefs;
using Script::Sdk::SDKBaseInfo;
using Script::Sdk::SDKEventType;
using Script::Sdk::SDKNotification;
using Script::Sdk::SDKNotificationCenter;
using Script::Sdk::SDKNotificationDelegate;

namespace {

// Text that is missing or does not start with a number leaves the value at 0, which the
// constructor takes as no known expiry.
std::int64_t StoredExpiry() {
    const std::string text = PlayerPrefs::GetString(SdkLogin::_PlayerPrefs_TokenExpiresAt_Key);
    std::int64_t value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

}  // namespace

SdkLogin::SdkLogin() {
    Script::Sdk::SDKInterface::init();
    _token = PlayerPrefs::GetString(_PlayerPrefs_Token_Key);
    _loginType = PlayerPrefs::GetString(_PlayerPrefs_LoginType_Key, "guest");
    // The server would refuse it anyway; asking costs a round trip before the guest login.
    const std::int64_t expires = StoredExpiry();
    // The boundary counts as expired: a token valid until 1000 is dropped at 1000. One without a
    // known expiry is kept and left for the server to judge.
    if (!_token.empty() && expires > 0 && engine::WallClock::Now() >= static_cast<double>(expires)) {
        engine::Debug::Log("SdkLogin: the stored token has expired");
        // Has to come before Forget, because it looks at the token that Forget clears.
        RememberAccount();
        Forget();
    }

    auto& center = SDKNotificationCenter::defaultCenter();
    center.addEventLisener(SDKEventType::LOGIN_SUCCESS, this,
                           SDKNotificationDelegate::Bind(this, &SdkLogin::OnLoginSuccess));
    center.addEventLisener(SDKEventType::LOGIN_FAIL, this,
                           SDKNotificationDelegate::Bind(this, &SdkLogin::OnLoginFail));

    const auto& settings = platform::GetSettings();
    // The channel, version and user go in before Start, so the reporter has them from its first
    // moment.
    platform::CrashReporter::Configure(kCrashChannel, QoConst::NowVersion,
                                       std::to_string(SDKBaseInfo::UserInfo::userId));
    platform::CrashReporter::Start(settings.crashReportAppId);
    platform::CrashReporter::EnableExceptionCapture();

    platform::Attribution::Init(settings.attributionDevKey);
    platform::Attribution::SetImei(Script::Utils::PlatformHelper::GetIMEI());
    platform::Attribution::SetAndroidId(Script::Utils::PlatformHelper::GetAndroidId());

    MopexController::Instance().MopexRegister();
    MopexController::Instance().LoadAd();
}

SdkLogin::~SdkLogin() {
    // The centre holds delegates bound to this object; left registered, they would be called on a
    // destroyed one.
    auto& center = SDKNotificationCenter::defaultCenter();
    center.removeEventLisener(SDKEventType::LOGIN_SUCCESS, this);
    center.removeEventLisener(SDKEventType::LOGIN_FAIL, this);
}

bool SdkLogin::HasAccount() {
    if (!PlayerPrefs::GetString(_PlayerPrefs_UserId_Key).empty()) return true;
    // HasInstance is asked first so that this question does not create the player model. A user ID
    // of 0 means the record is bound to no account.
    return PlayerDataModel::HasInstance() && PlayerDataModel::Instance().data().userID != 0;
}

// A folder of an earlier version holds a token but no user id: the token itself says an account exists.
void SdkLogin::RememberAccount() {
    // The placeholder only has to be non-empty for HasAccount to answer true. It never replaces a
    // known id, and a later login that reports one overwrites it.
    if (!_token.empty() && PlayerPrefs::GetString(_PlayerPrefs_UserId_Key).empty())
        PlayerPrefs::SetString(_PlayerPrefs_UserId_Key, "unknown");
}

// Keeps one pair of callbacks, so a second call replaces those of an attempt still running. A held
// token has priority; without one, an existing account stays offline and a folder with no account
// logs in with the stored login type.
void SdkLogin::Login(Callback funSuccess, Callback funFail) {
    _cbFunSuccess = std::move(funSuccess);
    _cbFunFail = std::move(funFail);
    _byToken = !_token.empty();
    if (_byToken) {
        sdkMediaInterface::androidSDKInterface::loginByToken(_token, _loginType);
    } else if (HasAccount()) {
        // A guest login would bind a second, empty account; the game plays offline with its record.
        engine::Debug::LogWarning("SdkLogin: this folder's account has no usable token; staying offline");
        // This runs before Login returns, unlike an answer from the SDK, so a caller must be ready
        // for it by then.
        if (_cbFunFail) _cbFunFail(Json{{"info", "NO_TOKEN"}});
    } else {
        sdkMediaInterface::androidSDKInterface::login(_loginType);
    }
}

// Affects the next Login; an attempt already running is left alone.
void SdkLogin::SetLoginType(const std::string& loginType) {
    _loginType = loginType;
    PlayerPrefs::SetString(_PlayerPrefs_LoginType_Key, loginType);
    PlayerPrefs::Save();
}

// Clears the token and its expiry together, so that an old expiry cannot be applied to a later
// token. The user id and login type stay, and the id keeps HasAccount true.
void SdkLogin::Forget() {
    _token.clear();
    PlayerPrefs::SetString(_PlayerPrefs_Token_Key, "");
    PlayerPrefs::SetString(_PlayerPrefs_TokenExpiresAt_Key, "");
    PlayerPrefs::Save();
}

void SdkLogin::OnLoginSuccess(const SDKNotification& n) {
    try {
        const Json parsed = Json::parse(n.UserInfo);
        const auto result = parsed.find("result");
        // The fields may sit under "result" or at the top level: {"result":{"token":"a"}} and
        // {"token":"a"} read the same. A "result" that is not an object is passed over in favour
        // of the whole reply.
        const Json& r = result != parsed.end() && result->is_object() ? *result : parsed;
        if (!r.is_object()) throw std::runtime_error("the login reply is not an object");
        // A reply without a token leaves the stored token, expiry and user id as they were.
        if (r.contains("token")) {
            // Every later login of this session uses it: the one read at start may be gone by then.
            _token = NodelEx::GetString(r, "token");
            PlayerPrefs::SetString(_PlayerPrefs_Token_Key, _token);
            // A user id of 0 is not stored, which keeps the id known from an earlier login.
            if (const int user = NodelEx::GetInt(r, "userId"); user != 0)
                PlayerPrefs::SetString(_PlayerPrefs_UserId_Key, std::to_string(user));
            const std::int64_t expires = NodelEx::Getlong(r, "tokenExpiresAt");
            // Zero or less becomes empty text, which StoredExpiry reads back as 0; a previous
            // token's expiry is thereby wiped as well.
            PlayerPrefs::SetString(_PlayerPrefs_TokenExpiresAt_Key,
                                   expires > 0 ? std::to_string(expires) : "");
            PlayerPrefs::Save();
        }
        SDKBaseInfo::UserInfo::authorCode = NodelEx::GetString(r, "authorCode");
        SDKBaseInfo::UserInfo::userId = NodelEx::GetInt(r, "userId");
        SDKBaseInfo::UserInfo::userName = NodelEx::GetString(r, "userName");
        SDKBaseInfo::UserInfo::userPicUrl = NodelEx::GetString(r, "purl");
        // Called after UserInfo is filled in, so the callback can already read the new user there.
        if (_cbFunSuccess) _cbFunSuccess(r);

        const int yesterday = PlayerPrefs::GetInt(YesterDayKey, -1);
        // With 100 stored, this holds on day 101 and on no other. -1 means no day was stored.
        // Writing 0 afterwards keeps a second login on the same day from logging the event again.
        if (yesterday != -1 && GlobalFunc::CurrentLocalDays() == yesterday + 1) {
            Script::BI::BIClientLog::SendOperatingLog("TomorrowLogin");
            PlayerPrefs::SetInt(YesterDayKey, 0);
            PlayerPrefs::Save();
        }
    } catch (const std::exception& e) {
        engine::Debug::LogError("SdkLogin: the login answer cannot be read: {}", e.what());
    }
}

void SdkLogin::OnLoginFail(const SDKNotification& n) {
    if (n.UserInfo.empty()) return;
    // Parsing without exceptions: text that is not JSON gives a discarded value, which the end of
    // this method turns into a null result for the callback.
    const Json parsed = Json::parse(n.UserInfo, nullptr, false);
    if (NodelEx::GetString(parsed, "info") == "TOKEN_EXPIRED_ERROR") {
        // Marks the folder as having an account while the refused token is still there to prove
        // it.
        RememberAccount();
        Forget();
        // A dead token would fail every later attempt of this session too. Only a folder that never
        // had an account logs in as a guest now; one that has stays offline rather than start anew.
        if (_byToken && !HasAccount()) {
            engine::Debug::Log("SdkLogin: the token was refused; logging in as guest");
            Login(std::move(_cbFunSuccess), std::move(_cbFunFail));
            return;
        }
    }
    if (_cbFunFail) _cbFunFail(parsed.is_discarded() ? Json() : parsed);
}
