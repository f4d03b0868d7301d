#pragma once
// Everything the game remembers about the player between runs, kept as one record in the preference
// store and copied to the game server; also the game configuration and the scoring rules.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Math.h"
#include "events/Payload.h"
#include "net/ConfigDocument.h"
#include "player/ClassicGameData.h"
#include "player/GameConfig.h"
#include "player/GameItemType.h"
#include "player/ItemInfo.h"
#include "player/MoveRewards.h"
#include "rules/Game.h"
#include "util/IntGrid.h"
#include "util/Singleton.h"

class PlayerDataModel : public Singleton<PlayerDataModel> {
  public:
    static constexpr auto CONFIG_KEY = "GAME_CONFIG_KEY";
    static constexpr auto GUEST_INFO_KEY = "KEY_GUEST_INFO_classicpuzzle";  // record while no social login
    static constexpr auto USER_INFO_KEY = "KEY_USER_INFO_classicpuzzle";    // record once "KEY_SNS_ID" is set
    static constexpr auto SNS_ID_KEY = "KEY_SNS_ID";
    static constexpr auto OLD_GUEST_KEY = "KEY_GUEST_INFO";
    static constexpr auto CONFIG_ASSET = "Configs/GameConfig";
    static constexpr auto ITEM_GET_PREFIX = "item_get_";
    // Beside the record's key: the colour of each board cell, which the record's 0 and 1 do not hold.
    static constexpr auto CELL_COLORS_SUFFIX = "_CELL_COLORS";
    // Beside the record's key, followed by a user id: the record of another account this folder was
    // bound to before, kept when the server bound a different one.
    static constexpr auto USER_RECORD_INFIX = "_USER_";

    // [row][col], row 0 at the bottom; none where a cell is empty or its colour is not known.
    using CellColors = std::vector<std::vector<std::optional<engine::Color>>>;

    PlayerDataModel();  // Init, then Load
    ~PlayerDataModel();

    ClassicGameData& data() { return _data; }
    const ClassicGameData& data() const { return _data; }
    // The generator weights and line bonus table; empty when none could be read (see HasConfig).
    const GameConfig& config() const { return _config; }
    bool HasConfig() const { return _hasConfig; }

    bool isSwitchUser =
        false;  // the server reported another user than the record's; cleared by the game-info reply

    // Life cycle.
    void Init();                     // configuration, then the game-info listener
    std::string GetSaveKey() const;  // the preference key of the record
    void Load();                     // unreadable text is kept aside and a new record starts
    void Save();                     // stamps key and local midnight, writes and flushes
    void SaveConfig();
    void UpdateGameConfigFromServer(const Json& json);  // the "difficult_config" group

    // Board and score.
    void SaveChessBoard(const IntGrid& chessboard, const std::vector<int>& slotbricks);  // no save
    // Written with the record by the next Save; an unreadable stored entry reads as no colours.
    void SaveCellColors(CellColors colors) { _cellColors = std::move(colors); }
    const CellColors& cellColors() const { return _cellColors; }
    void ClearScore();                       // a new game: progress inside the level is lost
    int GetClearScore(int totalline) const;  // bonus for clearing this many lines at once
    // No save; the caller saves after the move. What the points earned on the gift bar is owed.
    // Points that come from no move of the rules core (a tool, a test); a move goes through
    // ApplyOutcome.
    void AddScore(int score);
    // A move the rules core made from this record: its score, best, total and level, and what it
    // earned owed (MoveRewards::Owe), with the events and commands a move posts. No save.
    void ApplyOutcome(const rules::State& after, const rules::Outcome& outcome);
    // The core's new game: score 0 and the total at the level's start; what it opened is owed. No save.
    void ApplyNewGame(const rules::State& after, const rules::Outcome& outcome);
    // The items of a box on the bar on screen (the HUD sets it), which AddScore owes.
    std::function<std::optional<std::vector<ItemInfo>>(int level, int box)> shownBox;
    MoveRewards::Earned lastEarned;  // what the last points earned on the gift bar

    // Items. Each change posts "CLASSIC_ITEM_COUNT_CHANGE" and saves.
    int GetItemCount(GameItemType type) const;
    void AddItem(GameItemType type, int num);
    void UseItem(GameItemType type, int num);  // the count stops at 0

    // Server copy. Requests go out only while the account is bound.
    void SyncLocalDataToServer();
    // The bind-user reply's result: the identity it names goes into the record (saved), a record of
    // another user is kept under a key naming that user, and the server's copy is asked for.
    void Parse(const Json& result);
    // The key a record of `userId` is kept under when the folder is bound to another account.
    std::string KeptRecordKey(int userId) const;
    void onSyncServerData(const Payload& msg);  // the game-info reply's result: the higher level wins
    void ResetData();                           // back to a new record, keeping giftStates and saveTime

    // What the server last verified of the journal ("journal_upload"'s "verified": level, total,
    // score, best, packets_owed, packets_opened, balance in cents), kept under a key of its own: the
    // record stays what was played. No save; the reply that brought it saves.
    static constexpr auto VERIFIED_KEY = "VERIFIED_PROGRESS";
    void SetVerified(const Json& verified);
    Json Verified() const;  // an empty object before the first verification

  private:
    void OnLevelChange();
    bool AdoptConfig(const std::string& text);
    void AdoptRecord(const Json& record);
    static void RefreshLevelThresholds();

    void LoadCellColors();
    void ApplyBoundIdentity();
    void KeepRecordAside();

    // What the last bind reply said about the player; the record takes it again when it is replaced.
    struct Identity {
        std::string name, sessionID, locationName, abSN;
        int userID = 0;
    };
    std::optional<Identity> _bound;

    ClassicGameData _data;
    CellColors _cellColors;
    GameConfig _config;
    ConfigDocument _configDocument{CONFIG_KEY, "", CONFIG_ASSET};
    bool _hasConfig = false;
    bool _listening = false;
};
