#pragma once
// The cash-reward (red packet) model: the server's red-packet settings, the table of levels that end
// in a red packet, the withdrawal records and whether the campaign is over for this player. The
// balance and the number of packets opened live in the player's record, so that they travel with the
// account. Two modes: the local one pays from a fixed list of amounts, capped below the withdrawal
// threshold, and works offline; otherwise the game server decides every amount.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "events/Payload.h"
#include "net/ConfigDocument.h"
#include "player/Money.h"
#include "rules/CashRules.h"
#include "util/Singleton.h"

class RedPaperConfigModel : public Singleton<RedPaperConfigModel> {
  public:
    static constexpr auto KEY = "RED_PAPER_DATA";
    static constexpr auto VERSION_KEY = "redbagLevelConfigVersion";
    static constexpr auto ASSET = "Configs/RedPaperConfig";
    static constexpr int kMasterStartLevel = 1200;   // past the table, packets come every "master_space"
    static constexpr float kFallbackThreshold = 20;  // the threshold when none is configured

    RedPaperConfigModel();
    ~RedPaperConfigModel();

    // Local settings, read when "config" changes (defaults for absent keys).
    int LevelMax() const { return _levelMax; }
    float MoneyMax() const { return _moneyMax; }
    bool NewPlayer() const { return _newPlayer; }
    float AmountMax() const { return _amountMax; }
    Money::Cents MoneyMaxCents() const { return Money::FromFloat(_moneyMax); }
    // The withdrawal threshold in use: "amount_max", or 20 when that is not positive.
    Money::Cents ThresholdCents() const;

    // The record's balance; setting it saves the record.
    float AmountTotal() const;
    void AmountTotal(float value);
    Money::Cents AmountTotalCents() const { return Money::FromFloat(AmountTotal()); }
    // Packets opened; setting it saves the record and sends it to the server.
    int LocalMoneyTime() const { return _localMoneyTime; }
    void LocalMoneyTime(int value);
    // One packet opened in the local mode: the new balance and count, and its sync to the server
    // queued in the outbox, in one save of the record.
    void RecordOpened(Money::Cents balance, int opened);
    // Server mode: one packet asked for, through the outbox (answered as "Notice_redenvelope_open").
    void RequestOpen();
    // A withdrawal, through the outbox: a resend after a lost reply is applied once.
    void RequestWithdraw(Json params);

    // The server's ledger is the truth: its balance (and count of packets opened) as it answered,
    // plus what is still on its way, becomes the record's balance and count. Saved.
    void ApplyLedger(Money::Cents balance, std::optional<int> opened);
    // Local-mode amounts (and packets) opened and not yet answered by the server.
    Money::Cents PendingCents() const;
    int PendingPackets() const;
    // Server-mode packets asked for and not yet answered.
    int PendingOpens() const;
    float AmountThisTime() const { return _amountThisTime; }
    void AmountThisTime(float value) { _amountThisTime = value; }
    // The cached threshold, or the server's last one when the cache is negative.
    float AmountTarget();
    void AmountTarget(float value);  // written into the document, saved with the next Save

    bool RedPaperSwitch() const;  // "is_open" reads as the whole number 1
    // The campaign is over for this player ("requestResult"."is_end").
    bool IsEnd() const;
    void IsEnd(bool value);  // posts "NOTICE_USERLAYER_CHANGE" when the feature appears or goes
    // The feature shows: switch on and the campaign not over.
    bool CampaignOn() const { return RedPaperSwitch() && !IsEnd(); }
    // Local mode at `level`: "new_redenvelope" on and the level at most "level_max".
    bool IsLocalMode(int level) const { return _newPlayer && _levelMax >= level; }
    bool IsLocalMode() const;  // at the player's level
    // "new_redenvelope" is in the settings at all (it shows the threshold label).
    bool HasNewRedenvelope() const;
    // The n-th amount of the local list; none past its end (or without a list).
    std::optional<Money::Cents> LocalAmount(int index) const;

    const Json& ConfigList() const { return data["config"]; }
    void ConfigList(const Json& value);
    const Json& LevelConfig() const { return data["levelConfig"]; }
    void LevelConfig(const Json& value);
    const Json& TimesList() const { return data["times"]; }
    // The server's withdrawal records; null when none were received.
    const Json* WithdrawRecordList() const;

    // The server's "redenvelope_setting".
    void UpdateConfig(const Json& result);
    void SetLevelTimes(int level);
    bool CheckLevelHallCanShowRedPaper(int level) const;
    // The rules the three answers above and below come from, as the rules core takes them: the
    // level table, the switch and the campaign's end, the spacing past the table, the local mode.
    const rules::CashRules& CashRules() const;
    int FindNextRedPaperLevel(int currentLevel) const;  // 9999: none
    int FindPrevRedPaperLevel(int currentLevel) const;  // -1: none

    void RequestRecordData(const Payload& payload = {});
    void RequestRedpaperStatus();
    void GetDateFromServer(const Payload& payload = {});
    void Save(bool isNeedViewChange = false);

    Json data;                      // the stored document
    bool openWindowIsShow = false;  // the cash-opening window is up

    // The settings a first start begins with, before the packaged ones are laid over them.
    static Json DefaultSettings();
    // How a tip of the cash windows is shown (they sit above this model): set once at start.
    static void SetTipSource(std::function<void(const std::string& key)> tip);

  private:
    void Load();
    bool AdoptStored(const std::string& text);
    bool AdoptPackaged(const std::string& text);
    // Off the frame thread: the downloaded level table parsed; the step that installs it, or nothing.
    std::function<void()> PrepareLevelTable(std::string text);
    void SetLocalRedPaperData();
    void IndexLevels();
    void OnBindUser(const Payload& payload);
    void OnNewDay(const Payload& payload);
    void OnSyncBack(const Json& result);
    void OnOpenBack(const Json& result);
    void ReportSettings(const Json& result) const;

    float _amountTotal = -1;
    float _amountThisTime = -1;
    float _amountTarget = -1;
    int _levelMax = 100;
    float _moneyMax = 18;
    bool _newPlayer = false;
    float _amountMax = 20;
    int _localMoneyTime = 0;
    // levelHallRedPaper of each table entry by level (index 0 unused), the number of entries and the
    // local list in cents; the switch and the spacing are read when asked.
    mutable rules::CashRules _cash;
    ConfigDocument _document{KEY, VERSION_KEY, ASSET};
};
