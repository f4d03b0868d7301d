#pragma once
// Everything the game remembers about the player between runs, kept as one record in the preference
// store and copied to the game server; also the game configuration and the scoring rules.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "events/Payload.h"
#include "gameplay/GameConfig.h"
#include "player/ClassicGameData.h"
#include "player/GameItemType.h"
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
    void ClearScore();                       // a new game: progress inside the level is lost
    int GetClearScore(int totalline) const;  // bonus for clearing this many lines at once
    void AddScore(int score);                // no save; the caller saves after the move

    // Items. Each change posts "CLASSIC_ITEM_COUNT_CHANGE" and saves.
    int GetItemCount(GameItemType type) const;
    void AddItem(GameItemType type, int num);
    void UseItem(GameItemType type, int num);  // the count stops at 0

    // Server copy. Requests go out only while the account is bound.
    void SyncLocalDataToServer();
    void Parse(const Json& result);             // the bind-user reply's result
    void onSyncServerData(const Payload& msg);  // the game-info reply's result: the higher level wins
    void ResetData();                           // back to a new record, keeping giftStates and saveTime

  private:
    void OnLevelChange();
    void LoadPackagedConfig();
    void AdoptRecord(const Json& record);
    static void RefreshLevelThresholds();

    ClassicGameData _data;
    GameConfig _config;
    bool _hasConfig = false;
    bool _listening = false;
};
