#pragma once
// The rules an account's game is played by, built from the same documents the server serves that
// account: its "difficult_config" layer (generator weights, line bonus), "level_score_config01",
// "chest_config" and "redenvelope_setting" with its per-level table. The game reads its packaged or
// downloaded copies of these into the same rules::Config, so an honest game replays here exactly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Json.h"
#include "ServerConfig.h"
#include "rules/Game.h"

namespace bpserver {

// The documents as a client holds them (a table served as {"file": …} read from the files folder).
struct RulesDocuments {
    Json game = Json::object();        // {"weightMap": […], "scoreArr": […]}
    Json levels = Json::array();       // points per level
    Json chests = Json::object();      // {"<level>": [{"rate", "reward"}, …]}
    Json setting = Json::object();     // "redenvelope_setting"
    Json levelTable = Json::object();  // {"<level>": {"levelHallRedPaper": …}}
};

// Reads the documents the way the game's models do: tolerant, a bad row skipped or zero.
rules::Config RulesConfigFrom(const RulesDocuments& docs);

// The documents one account is served; throws when a table the file names cannot be read.
RulesDocuments DocumentsFor(const ServerConfig& config, std::int64_t userId, std::int64_t level);

// Built configs by the layers they come from: the large tables are read once per configuration.
class RulesConfigCache {
  public:
    const rules::Config& For(const ServerConfig& config, std::int64_t userId, std::int64_t level);
    // The same first, then the account's rules with each other "difficult_config" layer: a game
    // that fetched its layer at another level plays by one of them.
    std::vector<const rules::Config*> Candidates(const ServerConfig& config, std::int64_t userId,
                                                 std::int64_t level);
    void Clear() { _configs.clear(); }

  private:
    std::map<std::string, std::unique_ptr<rules::Config>> _configs;
};

}  // namespace bpserver
