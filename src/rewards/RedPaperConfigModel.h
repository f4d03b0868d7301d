#pragma once
// The cash-reward model. The balance and the number of packets opened live in the player's record,
// so that they travel with the account.
#include "engine/Json.h"
#include "util/Singleton.h"

class RedPaperConfigModel : public Singleton<RedPaperConfigModel> {
  public:
    RedPaperConfigModel();

    // The record's balance; setting it saves the record.
    float AmountTotal() const;
    void AmountTotal(float value);
    // Packets opened; setting it saves the record and sends it to the server.
    int LocalMoneyTime() const { return _localMoneyTime; }
    void LocalMoneyTime(int value);

    // Until the red-packet level table exists, no level carries a red packet.
    bool CheckLevelHallCanShowRedPaper(int level) const;
    int FindNextRedPaperLevel(int currentLevel) const;  // 9999: none
    int FindPrevRedPaperLevel(int currentLevel) const;  // -1: none

    // The server's cash-reward settings; ignored until the cash settings exist.
    void UpdateConfig(const Json& setting);

    bool openWindowIsShow = false;  // the cash-opening window is up

  private:
    float _amountTotal = -1;  // last balance written
    int _localMoneyTime = 0;
};
