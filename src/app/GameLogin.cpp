#include "app/GameLogin.h"

bool GameLogin::HasBindUser() const {
    return false;
}
