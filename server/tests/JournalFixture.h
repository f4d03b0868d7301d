#pragma once
// Journals written as the game writes them, from games played on the rules core by a bot, and small
// rules under which a game passes many levels in a few hundred moves.
#include <fstream>

#include "ServerFixture.h"
#include "bots/Bot.h"
#include "rules/JournalLine.h"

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

// One player's journal: every move played on the core and written as the game writes its lines.
struct JournalWriter {
    rules::Config config;
    rules::State s;
    std::int64_t seq = 0;
    std::vector<std::string> lines;
    std::vector<rules::State> before;  // the state before each line
    std::int64_t packets = 0;          // what the core said the moves earned
    std::vector<int> packetLevels;     // ...at the end of these levels
    std::unique_ptr<bots::Bot> bot = bots::MakeBot(bots::Tier::Greedy, 7);

    explicit JournalWriter(rules::Config c) : config(std::move(c)), s(rules::NewState(config, 0)) {}

    void Line(char kind, std::vector<std::int64_t> f) {
        before.push_back(s);
        lines.push_back(rules::JournalLine{static_cast<std::uint64_t>(++seq), kind, std::move(f)}.Encode());
    }
    std::vector<std::int64_t> StateFields() const {
        std::vector<std::int64_t> f{s.score, s.best, s.total, s.level};
        for (rules::ShapeId p : s.slots)
            f.push_back(static_cast<std::int64_t>(p));
        f.push_back(s.board.rows);
        f.push_back(s.board.cols);
        for (int r = 0; r < s.board.rows; ++r)
            f.push_back(s.board.bits[static_cast<std::size_t>(r)]);
        return f;
    }
    void Deal() {
        std::vector<std::int64_t> f;
        for (rules::ShapeId p : s.slots)
            f.push_back(static_cast<std::int64_t>(p));
        for (std::uint64_t w : s.pieces)
            f.push_back(static_cast<std::int64_t>(w));
        Line('D', std::move(f));
    }
    // source 1: server game `game` with its seed; source 0: a local seed.
    void NewGame(int source, std::uint64_t seed, std::int64_t game = 0) {
        std::vector<std::int64_t> f = StateFields();
        f[0] = 0;
        f[2] = config.levels.StartScore(s.level);
        Line('N', std::move(f));
        Line('K', {source, static_cast<std::int64_t>(seed), game});
        s.pieces = rules::Random(seed).GetState();
        s.chests = rules::Random(seed ^ rules::kChestSeedSalt).GetState();
        rules::Apply(s, config, rules::Move::NewGame());
        Deal();
    }
    // One placement by the bot; false when no piece fits (the game is over).
    bool Play() {
        const auto m = bot->Next(s, config);
        if (!m) return false;
        const rules::State at = s;
        const rules::Outcome o = rules::Apply(s, config, *m);
        EXPECT_TRUE(o.ok());
        const rules::State after = s;
        s = at;
        Line('P', {m->slot, m->row, m->col, o.cells, o.lines.Count(), o.points, o.levelAfter,
                   static_cast<std::int64_t>(o.boxes.size()), static_cast<std::int64_t>(o.packets.size())});
        s = after;
        packets += static_cast<std::int64_t>(o.packets.size());
        for (const rules::PacketEarned& e : o.packets)
            packetLevels.push_back(e.level);
        if (o.dealt) Deal();
        return true;
    }
    // Entries [from, from + count) joined as the upload carries them.
    std::string Batch(std::int64_t from, std::int64_t count) const {
        std::string out;
        for (std::int64_t i = from; i < from + count && i <= seq; ++i) {
            if (!out.empty()) out += '\n';
            out += lines[static_cast<std::size_t>(i - 1)];
        }
        return out;
    }
};

inline std::uint64_t SeedOf(const Json& reply) {
    return std::stoull(reply["seed"].get<std::string>(), nullptr, 16);
}

}  // namespace bpserver::testing
