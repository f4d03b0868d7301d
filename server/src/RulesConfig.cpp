/*
 * Turns the JSON documents served to an account into one rules::Config, and keeps the built
 * results for reuse. DocumentsFor picks the account's layers and loads tables that live in files;
 * RulesConfigFrom hands each document to the helper that reads its part of the rules. Those
 * helpers tolerate bad values, while a table file that cannot be found or parsed throws.
 * RulesConfigCache ties both together: it looks configs up by layer ids and builds only the ones
 * it has not stored yet.
 */
#include "RulesConfig.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bpserver {
namespace {

// A number, or text holding one; 0 otherwise (the game's tolerant reads).
double NumberIn(const Json& v) {
    if (v.is_number()) return v.get<double>();
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_string()) {
        try {
            // std::stod reads a leading number and ignores the rest, so "12abc" gives 12; it
            // throws when there is none or it is out of range. It also accepts "inf" and "nan",
            // which is why callers test for finite values.
            return std::stod(v.get<std::string>());
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

std::int32_t IntIn(const Json& v) {
    const double d = NumberIn(v);
    // Rejecting out-of-range values first keeps the cast defined. The fraction is then cut off, so
    // 12.9 gives 12; both int32 limits themselves also count as 0.
    if (!std::isfinite(d) || d >= 2147483647.0 || d <= -2147483648.0) return 0;
    return static_cast<std::int32_t>(d);
}

std::int32_t IntAt(const Json& obj, const char* key) {
    if (!obj.is_object()) return 0;
    const auto it = obj.find(key);
    return it == obj.end() ? 0 : IntIn(*it);
}

std::int64_t CentsIn(const Json& v) {
    const double d = NumberIn(v);
    // Rounding matters: 0.29 * 100.0 is slightly below 29 in binary, and a plain cast would give
    // 28 cents.
    return std::isfinite(d) ? std::llround(d * 100.0) : 0;
}

// A shape may be given by name, by number or by a number as text, tried in that order. R1 is
// returned on failure too, so callers must look at `ok` and not at the result.
rules::ShapeId ShapeNamed(const Json& id, bool& ok) {
    ok = false;
    if (id.is_string()) {
        for (const rules::Shape& s : rules::kShapes)
            if (s.name == id.get_ref<const std::string&>()) {
                ok = true;
                return s.id;
            }
    }
    // Booleans have to stop here, because NumberIn would turn true into shape number 1.
    if (!id.is_number() && !id.is_string()) return rules::ShapeId::R1;
    const double value = NumberIn(id);
    ok = std::isfinite(value) && rules::IsShape(static_cast<std::int64_t>(value));
    return ok ? static_cast<rules::ShapeId>(static_cast<std::int64_t>(value)) : rules::ShapeId::R1;
}

std::vector<rules::WeightRow> Weights(const Json& game) {
    std::vector<rules::WeightRow> out;
    const auto rows = game.is_object() ? game.find("weightMap") : game.end();
    if (!game.is_object() || rows == game.end() || !rows->is_array()) return out;
    for (const Json& row : *rows) {
        if (!row.is_object() || !row.contains("id")) continue;
        bool ok = false;
        rules::WeightRow w{ShapeNamed(row["id"], ok), {}};
        if (!ok) continue;
        // A row without a "weight" list is still kept, with no pairs. Inside a pair only real
        // numbers count; text is not converted here as it is elsewhere.
        if (const auto pairs = row.find("weight"); pairs != row.end() && pairs->is_array())
            for (const Json& pair : *pairs)
                if (pair.is_array() && pair.size() >= 2 && pair[0].is_number() && pair[1].is_number())
                    w.pairs.push_back({IntIn(pair[0]), IntIn(pair[1])});
        out.push_back(std::move(w));
    }
    return out;
}

// Each row gives one entry, a malformed one giving 0, so an entry's index stays equal to its row's
// position.
std::vector<std::int32_t> LineBonus(const Json& game) {
    std::vector<std::int32_t> out;
    const auto rows = game.is_object() ? game.find("scoreArr") : game.end();
    if (!game.is_object() || rows == game.end() || !rows->is_array()) return out;
    for (const Json& row : *rows)
        out.push_back(rules::SaturatingAdd(IntAt(row, "baseScore"), IntAt(row, "extraScore")));
    return out;
}

// Entries that are no positive whole number take the one before them (the first good one at the
// start); a list without any counts as the rules' default.
rules::LevelTable Levels(const Json& doc) {
    const Json* list = &doc;
    // The list may stand alone or sit under "score".
    if (doc.is_object() && doc.contains("score")) list = &doc["score"];
    std::vector<std::int32_t> points;
    if (!list->is_array()) return rules::LevelTable();
    std::int32_t first = 0;
    // Finds the value that fills any bad entries at the start. For [0, 100, "x", 300] it is 100,
    // and the loop below yields 100, 100, 100, 300. Booleans are kept out because IntIn would read
    // true as 1.
    for (const Json& e : *list)
        if (const std::int32_t v = e.is_number() || e.is_string() ? IntIn(e) : 0; v > 0) {
            first = v;
            break;
        }
    if (first == 0) return rules::LevelTable();
    std::int32_t previous = first;
    for (const Json& e : *list) {
        const std::int32_t v = e.is_number() || e.is_string() ? IntIn(e) : 0;
        if (v > 0) previous = v;
        points.push_back(previous);
    }
    return rules::LevelTable(std::move(points));
}

rules::GiftRules Gifts(const Json& doc) {
    rules::GiftRules gifts;
    // Each level up to the cap gets a bar, empty when the document has none, so the bar of level n
    // is at index n - 1.
    for (int level = 1; level <= rules::GiftRules::kLayoutCap; ++level) {
        std::vector<rules::Chest> bar;
        const auto it = doc.is_object() ? doc.find(std::to_string(level)) : doc.end();
        if (doc.is_object() && it != doc.end() && it->is_array()) {
            for (const Json& chest : *it) {
                // A missing rate becomes -1, which stays distinct from a rate that is present but
                // unreadable, read as 0.
                rules::Chest c{chest.is_object() && chest.contains("rate")
                                   ? static_cast<float>(NumberIn(chest["rate"]))
                                   : -1.0f,
                               {}};
                const auto reward = chest.is_object() ? chest.find("reward") : chest.end();
                if (chest.is_object() && reward != chest.end() && reward->is_array()) {
                    for (const Json& entry : *reward) {
                        // An entry that is not a list still adds an empty set of choices, keeping
                        // the later ones in position. Only id 2 gives TrashBin; a missing or
                        // unknown id gives ChangeItem.
                        std::vector<rules::RewardChoice> choices;
                        if (entry.is_array())
                            for (const Json& alt : entry)
                                choices.push_back(
                                    {IntAt(alt, "id") == 2 ? rules::Item::TrashBin : rules::Item::ChangeItem,
                                     IntAt(alt, "count"), IntAt(alt, "weight")});
                        c.reward.push_back(std::move(choices));
                    }
                }
                bar.push_back(std::move(c));
            }
        }
        gifts.levels.push_back(std::move(bar));
    }
    return gifts;
}

// Stricter than NumberIn: 1, 1.0 and "1" match, while true and "1.0" do not.
bool IsOne(const Json& v) {
    if (v.is_number_integer()) return v.get<std::int64_t>() == 1;
    if (v.is_number_float()) return v.get<double>() == 1.0;
    return v.is_string() && v.get_ref<const std::string&>() == "1";
}

rules::CashRules Cash(const Json& setting, const Json& table) {
    rules::CashRules cash;
    const auto at = [&](const char* key) -> const Json* {
        if (!setting.is_object()) return nullptr;
        const auto it = setting.find(key);
        return it == setting.end() ? nullptr : &*it;
    };
    const Json* isOpen = at("is_open");
    cash.on = isOpen && IsOne(*isOpen);
    cash.masterSpace = at("master_space") ? IntIn(*at("master_space")) : 0;
    cash.localMode =
        at("new_redenvelope") && (at("new_redenvelope")->is_boolean() ? at("new_redenvelope")->get<bool>()
                                                                      : IntIn(*at("new_redenvelope")) != 0);
    // The defaults here and below apply only when the key is absent; a value that is present but
    // unreadable becomes 0.
    cash.levelMax = at("level_max") ? IntIn(*at("level_max")) : 100;
    cash.moneyMaxCents = at("money_max") ? CentsIn(*at("money_max")) : 1800;
    if (const Json* list = at("redbag_open_list"); list && list->is_array())
        for (const Json& amount : *list)
            cash.localAmounts.push_back(CentsIn(amount));
    // Levels start at 1 and index the flags directly, so slot 0 is a filler.
    cash.levelFlags.assign(1, 0);
    if (table.is_object()) {
        // Counts the table's entries as they are, including those whose keys the loop skips.
        cash.levelCount = static_cast<int>(table.size());
        for (const auto& [key, entry] : table.items()) {
            int level = 0;
            const char* end = key.data() + key.size();
            // The whole key must be a number: "12a" stops before the end. An empty or overflowing
            // key leaves `level` at 0 and fails the range test. The upper bound limits how far one
            // key can grow the vector.
            if (std::from_chars(key.data(), end, level).ptr != end || level < 1 || level > 1'000'000)
                continue;
            // Keys need not be in order or without gaps: "1" and "5" alone give six slots, with 2
            // to 4 left at 0.
            if (static_cast<std::size_t>(level) >= cash.levelFlags.size())
                cash.levelFlags.resize(static_cast<std::size_t>(level) + 1, 0);
            const auto flag = entry.is_object() ? entry.find("levelHallRedPaper") : entry.end();
            cash.levelFlags[static_cast<std::size_t>(level)] =
                entry.is_object() && flag != entry.end() && IsOne(*flag) ? 1 : 0;
        }
    }
    return cash;
}

Json ReadTable(const ServerConfig& config, const Json& value) {
    if (!value.is_object() || !value.contains("file")) return value;
    const auto path = config.FilePath(TextOf(value, "file"));
    if (!path) throw std::runtime_error("a served table is not a file in the files folder");
    std::ifstream in(*path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad input gives a discarded value. A file that could not be opened
    // leaves the text empty and so ends in the same error.
    Json doc = Json::parse(text.str(), nullptr, false);
    if (doc.is_discarded()) throw std::runtime_error(path->string() + " is not JSON");
    return doc;
}

// The result points into the layer and is not a copy. When `id` is given, the layer's id and a
// slash are appended, which is how Candidates builds its key.
const Json* LayerValue(const ServerConfig& config, const char* group, std::int64_t userId, std::int64_t level,
                       std::string* id) {
    const Layer* layer = config.LayerFor(group, userId, level);
    if (!layer) return nullptr;
    if (id) *id += layer->id + "/";
    return &layer->value;
}

}  // namespace

rules::Config RulesConfigFrom(const RulesDocuments& docs) {
    rules::Config c;
    c.weights = Weights(docs.game);
    c.lineBonus = LineBonus(docs.game);
    c.levels = Levels(docs.levels);
    c.gifts = Gifts(docs.chests);
    c.cash = Cash(docs.setting, docs.levelTable);
    // Fixed for all accounts; no document sets it.
    c.refill = {true, 200};
    return c;
}

// A group without a layer for this account keeps the empty default from RulesDocuments.
RulesDocuments DocumentsFor(const ServerConfig& config, std::int64_t userId, std::int64_t level) {
    RulesDocuments docs;
    if (const Json* v = LayerValue(config, "difficult_config", userId, level, nullptr)) docs.game = *v;
    if (const Json* v = LayerValue(config, "level_score_config01", userId, level, nullptr))
        docs.levels = ReadTable(config, *v);
    if (const Json* v = LayerValue(config, "chest_config", userId, level, nullptr))
        docs.chests = ReadTable(config, *v);
    docs.setting = config.RedEnvelopeSetting();
    if (docs.setting.is_object() && docs.setting.contains("config"))
        docs.levelTable = ReadTable(config, docs.setting["config"]);
    return docs;
}

const rules::Config& RulesConfigCache::For(const ServerConfig& config, std::int64_t userId,
                                           std::int64_t level) {
    // The account's own layer comes first, and the list has at least that one entry, so front() is
    // valid. The first call also builds the alternatives. The reference holds until Clear().
    return *Candidates(config, userId, level).front();
}

std::vector<const rules::Config*> RulesConfigCache::Candidates(const ServerConfig& config,
                                                               std::int64_t userId, std::int64_t level) {
    std::string tables;
    // These ids are the key's second half: layers "a" and "b" give "a/b/". The key holds ids and
    // no content, so a replaced configuration needs Clear() before the next lookup.
    for (const char* group : {"level_score_config01", "chest_config"})
        LayerValue(config, group, userId, level, &tables);
    // May be null when no layer matches; that candidate is then built with an empty game document.
    std::vector<const Layer*> layers{config.LayerFor("difficult_config", userId, level)};
    if (const std::vector<Layer>* all = config.Layers("difficult_config"))
        for (const Layer& l : *all)
            if (&l != layers.front()) layers.push_back(&l);
    std::vector<const rules::Config*> out;
    for (const Layer* layer : layers) {
        // If building throws, the slot stays empty and the next call tries again.
        auto& slot = _configs[(layer ? layer->id : std::string()) + "|" + tables];
        if (!slot) {
            RulesDocuments docs = DocumentsFor(config, userId, level);
            // Only the game document differs between candidates; levels, chests and cash settings
            // stay the account's.
            docs.game = layer ? ReadTable(config, layer->value) : Json::object();
            slot = std::make_unique<rules::Config>(RulesConfigFrom(docs));
        }
        out.push_back(slot.get());
    }
    return out;
}

}  // namespace bpserver
