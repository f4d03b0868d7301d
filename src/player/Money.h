#pragma once
// Amounts of money. The record and the server's replies keep amounts as decimal numbers (floats in
// the record); every sum and comparison goes through whole cents, so that no cent is lost or made
// up on the way, and every amount on screen has two decimals.
#include <cstdint>
#include <string>

#include "engine/Json.h"

namespace Money {

using Cents = std::int64_t;

// The nearest cent of a stored amount; non-finite values read as 0, huge ones saturate.
Cents FromFloat(float amount);
Cents FromDouble(double amount);
// A number, or a number written as text ("0.70"); 0 when missing or unreadable.
Cents FromJson(const Json* node);

// The float (for the record) and the double (for a JSON reply) nearest to the amount.
float ToFloat(Cents cents);
double ToDouble(Cents cents);

// "12.30", "-0.05": two decimals, no thousands separators.
std::string Text(Cents cents);

}  // namespace Money
