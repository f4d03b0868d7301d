#pragma once
// Analytics ids the bridge and the login flow record themselves.
namespace sdkMediaInterface {

struct BiEventTypeCommon {
    static constexpr int BI_INIT_SDK = 99990000;
    static constexpr int BI_LOGIN_START = 99990001;
    static constexpr int BI_LOGIN_SUCCESS = 99990002;
    static constexpr int BI_LOGIN_FAIL = 99990003;
    static constexpr int BI_FK_ACCOUNT_BIND_START = 99990004;
    static constexpr int BI_FK_ACCOUNT_BIND_SUCCESS = 99990005;
    static constexpr int BI_FK_ACCOUNT_BIND_FAIL = 99990006;
    static constexpr int BI_FK_ACCOUNT_BIND_CANCEL = 99990007;
    static constexpr int BI_AF_BIND_ID = 4001;
};

}  // namespace sdkMediaInterface
