#pragma once
// What the cash windows share: their texts from the word table, with amounts in two decimals, and the
// short tip they show.
#include <string>

#include "player/Money.h"

namespace RedPaperHwText {

// The word `key` with the amount in its placeholder.
std::string Amount(const std::string& key, Money::Cents cents);
// The word `key` with the balance, followed by what is still on its way to the server, if anything:
// the balance shown includes it, so it never drops while a packet waits for the server; then the
// packets earned by moves the server has not verified yet, marked pending.
std::string Balance(const std::string& key, Money::Cents balance);
// "RBopen2_stn2" with the points still needed for the next red packet; "" when there is none.
std::string NextPacket(int pointsNeeded);
// Points from the player's total score to the end of the next red-packet level.
int PointsToNextPacket();
// Points between the previous red-packet level and the next (the analytics "score").
int PacketScore();
// Opens the tip window with the word `key`.
void Tip(const std::string& key);
// The player's current level.
int Level();

}  // namespace RedPaperHwText
