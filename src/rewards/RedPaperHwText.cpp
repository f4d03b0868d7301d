/*
 * Builds the texts and figures the cash windows share. Amounts go from cents through Money::Text
 * into a word of the table, and the points come from the level table and the player's total score.
 * The functions keep no state, so each call reflects the models as they are.
 */
#include "rewards/RedPaperHwText.h"

#include "player/JournalUpload.h"
#include "player/LevelScoreModel.h"
#include "player/PlayerDataModel.h"
#include "player/RedPaperConfigModel.h"
#include "rewards/RedPaperHwTipWindow.h"
#include "ui/ViewHelper.h"
#include "ui/Word.h"
#include "util/TextFormat.h"

namespace RedPaperHwText {

std::string Amount(const std::string& key, Money::Cents cents) {
    return TextFormat::Format(Word::GetWord(key), Money::Text(cents));
}

std::string Balance(const std::string& key, Money::Cents balance) {
    std::string text = Amount(key, balance);
    // Without a model nothing can be pending, so the plain balance is the whole text.
    if (!RedPaperConfigModel::HasInstance()) return text;
    const auto& cash = RedPaperConfigModel::Instance();
    // A known pending amount is named; only when there is none are opens still waiting mentioned,
    // without a figure.
    if (const Money::Cents pending = cash.PendingCents(); pending > 0)
        text += " " + Amount("RBC_pending", pending);
    else if (cash.PendingOpens() > 0)
        text += " " + Word::GetWord("RBC_pending_open");
    // Packets earned by moves the server has not verified yet count once it has.
    if (const int unverified = JournalUpload::UnverifiedPackets(); unverified > 0)
        text += " " + TextFormat::Format(Word::GetWord("RBC_pending_verify"), std::to_string(unverified));
    return text;
}

std::string NextPacket(int pointsNeeded) {
    if (pointsNeeded == -1) return "";
    return TextFormat::Format(Word::GetWord("RBopen2_stn2"), std::to_string(pointsNeeded));
}

// With the next packet at 500 points and a total score of 420, this gives 80.
int PointsToNextPacket() {
    return LevelScoreModel::Instance().NextRedbagScore() - PlayerDataModel::Instance().data().totalscore;
}

// Does not depend on the player's score: levels at 300 and 500 give 200.
int PacketScore() {
    auto& levels = LevelScoreModel::Instance();
    return levels.NextRedbagScore() - levels.PrevRedBagScore();
}

void Tip(const std::string& key) {
    ViewHelper::Instance().PopupWindow<RedPaperHwTipWindow>({Payload(Word::GetWord(key))});
}

int Level() {
    return PlayerDataModel::Instance().data().currentLevel;
}

}  // namespace RedPaperHwText
