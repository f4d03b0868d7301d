#pragma once
// The login flow: native login, server address, account binding.
#include "util/Singleton.h"

class GameLogin : public Singleton<GameLogin> {
  public:
    // Whether the server has bound the player's account. Until the login flow exists, it never is.
    bool HasBindUser() const;
};
