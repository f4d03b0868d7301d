#pragma once
// Turns the player's cumulative score into levels, from the list of points each level takes, and
// places the cash-reward marks on that scale. The computations are the rules core's LevelTable.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "events/Payload.h"
#include "net/ConfigDocument.h"
#include "rules/LevelTable.h"
#include "util/Singleton.h"

class LevelScoreModel : public Singleton<LevelScoreModel> {
  public:
    static constexpr auto KEY = "LEVEL_SCORE";
    static constexpr auto VERSION_KEY = "LEVEL_SCORE_VERSION";
    static constexpr auto CONFIG_ASSET = "Configs/LevelScoreConfig";
    static constexpr int EndLevel = 1200;                // the last level the list covers
    static constexpr int kDefaultEndLevelScore = 40000;  // points per level when no list can be read

    LevelScoreModel();  // Init
    ~LevelScoreModel();

    void Init();
    void Save();
    // Rebuilds the thresholds from the document, repairs a total score outside the player's level
    // band and refills the caches. The list is used at its own length: start scores beyond it go on
    // by its last entry, while up to level 1200 a score counts at most as the level after the list's
    // end. An entry that is not a positive integer takes the value of the one before it.
    void ParseConfig();

    int GetCurrentStartLevelScore(int curLevel) const;  // total score at which the level starts
    int GetNextLevelScore(int curLevel) const;
    int NextLevelScore();                            // start of the player's next level, cached
    bool IsLevelEnd() const;                         // the player is past the list
    int GetCurrentLevel(int curScore) const;         // the branch depends on the player's stored level
    int GetNextRedBagScore(int currentLevel) const;  // total at which the next cash level completes
    int GetPrevRedBagScore(int currentLevel) const;  // total at which the previous one completed
    int NextRedbagScore();
    int PrevRedBagScore();

    // The "level_score_config01" group: a new "version" downloads the list at "url".
    void UpdateConfigFromServer(const Json& json);

    void OnLevelChange(const Payload& msg);   // refills all three caches
    void OnOpenRedPaper(const Payload& msg);  // refills the two cash caches

    const Json& document() const { return _data; }
    // The thresholds as the rules core holds them.
    const rules::LevelTable& Table() const { return _table; }
    ConfigDocument& stored() { return _document; }

  private:
    void FillRedBagCaches();
    // A downloaded list; a text that is not a usable list changes nothing.

    ConfigDocument _document{KEY, VERSION_KEY, CONFIG_ASSET};

    Json _data;
    rules::LevelTable _table;
    int _nextLevelScore = -1;
    int _nextRedbagScore = -1;
    int _prevRedBagScore = -1;
    bool _listening = false;
};
