#pragma once
// Journals written as the game writes them, from games played on the rules core by a bot, and small
// rules under which a game passes many levels in a few hundred moves.
#include <fstream>

#include "JournalWriter.h"
#include "ServerFixture.h"

namespace bpserver::testing {

// Levels of 40 points, red packets at the even levels up to 30, three chests a level, the game's
// own weights.
struct FastRules {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("bp-journal-" + RandomHex(6));
    FastRules() {
        std::filesystem::create_directories(dir);
        Json table = Json::object();
        for (int l = 1; l <= 30; ++l)
            table[std::to_string(l)] = {{"levelHallRedPaper", l % 2 == 0 ? 1 : 0}};
        std::ofstream(dir / "Table.json") << table.dump();
        std::ofstream(dir / "Levels.json") << Json(std::vector<int>(30, 40)).dump();
        // Chests as the game's table has them, for the fast levels only.
        Json chests = Json::object();
        auto item = [](int id) { return Json::array({Json{{"id", id}, {"count", 1}, {"weight", 1}}}); };
        for (int l = 1; l <= 30; ++l)
            chests[std::to_string(l)] = {{{"rate", 0.35}, {"reward", {item(1)}}},
                                         {{"rate", 0.7}, {"reward", {item(2)}}},
                                         {{"rate", 1.0}, {"reward", {item(1), item(2)}}}};
        std::ofstream(dir / "ChestConfig.json") << chests.dump();
    }
    ~FastRules() { std::filesystem::remove_all(dir); }

    ServerConfig Config(std::int64_t offlineLevels = 20) const {
        const Json served = Json::parse(std::ifstream(BP_SERVER_DATA "/server.json"));
        Json game = Json::object();
        for (const Json& layer : served["groups"]["difficult_config"]["layers"])
            if (!layer.contains("when")) game = layer["value"];
        auto group = [](const char* id, Json value) {
            return Json{
                {"layers", Json::array({Json{{"id", id}, {"weight", 1}, {"value", std::move(value)}}})}};
        };
        Json doc = {{"groups",
                     {{"difficult_config", group("fast", game)},
                      {"level_score_config01", group("levels", {{"file", "Levels.json"}})},
                      {"chest_config", group("chests", {{"file", "ChestConfig.json"}})}}},
                    {"redenvelope_setting",
                     {{"is_open", "1"},
                      {"amount_max", "0.70"},
                      {"money_max", "50"},
                      {"level_max", "100"},
                      {"master_space", "0"},
                      {"redbag_open_list", std::vector<double>(40, 0.10)},
                      {"config", {{"file", "Table.json"}}}}},
                    {"journal", {{"offline_levels_per_bind", offlineLevels}}}};
        return ServerConfig::FromJson(doc, dir);
    }
};

inline std::uint64_t SeedOf(const Json& reply) {
    return std::stoull(reply["seed"].get<std::string>(), nullptr, 16);
}

}  // namespace bpserver::testing
