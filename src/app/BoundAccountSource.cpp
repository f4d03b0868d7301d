// Hands the models below the login flow its answer to "is the account bound".
#include "app/GameLogin.h"
#include "net/BoundAccount.h"

namespace {
[[maybe_unused]] const bool installed =
    (BoundAccount::SetLoginSource([] { return GameLogin::Instance().HasBindUser(); }), true);
}  // namespace
