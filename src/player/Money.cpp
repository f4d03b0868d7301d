#include "player/Money.h"

#include <cmath>
#include <cstdlib>

#include "util/NodelEx.h"

namespace Money {
namespace {
// Beyond this no amount of the game is honest; it also keeps the cents exact in a double.
constexpr double kMaxCents = 1e13;
}  // namespace

Cents FromDouble(double amount) {
    if (!std::isfinite(amount)) return 0;
    const double cents = std::round(amount * 100.0);
    if (cents > kMaxCents) return static_cast<Cents>(kMaxCents);
    if (cents < -kMaxCents) return static_cast<Cents>(-kMaxCents);
    return static_cast<Cents>(cents);
}

Cents FromFloat(float amount) {
    // The float's own value is within a hundredth of a cent of the decimal it was written from
    // for every balance a player can have, so rounding it gives that decimal back.
    return FromDouble(static_cast<double>(amount));
}

Cents FromJson(const Json* node) {
    if (!node) return 0;
    return FromDouble(NodelEx::GetDouble(node));
}

float ToFloat(Cents cents) {
    return static_cast<float>(ToDouble(cents));
}

double ToDouble(Cents cents) {
    return static_cast<double>(cents) / 100.0;
}

std::string Text(Cents cents) {
    const Cents whole = std::llabs(cents) / 100;
    const Cents part = std::llabs(cents) % 100;
    std::string out = cents < 0 ? "-" : "";
    out += std::to_string(whole);
    out += '.';
    out += static_cast<char>('0' + part / 10);
    out += static_cast<char>('0' + part % 10);
    return out;
}

}  // namespace Money
