/*
 * Turns an operator's JSON document into a checked ServerConfig and answers questions from it:
 * which layer of a group a player gets, which levels carry a packet, which instance address a
 * player maps to, and what JSON is sent out for a setting. Load reads and parses the document,
 * then FromJson fills the result section by section and throws on a bad group, rule or limit, so
 * no half-read configuration is returned. The files folder has to be set before the cash rules are
 * read, because they find their level table through FilePath. Player choices are computed from
 * hashes of the user id and a name, so nothing is stored per player. After loading, only the cache
 * behind ServedCached changes.
 */
#include "ServerConfig.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "Crypto.h"

namespace bpserver {
namespace {

// Binary mode keeps the bytes as they are on disk, so the hash taken in FromJson is the same on
// platforms that translate line ends.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Rounds to the nearest cent instead of truncating: 0.29 * 100.0 comes out just below 29 in
// floating point, and a plain cast would give 28.
std::int64_t Cents(double amount) {
    return std::llround(amount * 100.0);
}

// Accepts a single file name of 1 to 128 ASCII letters, digits, '_', '-' and '.', with no leading
// dot and no "..". Path separators fail the character test, so a name that passes cannot lead out
// of the folder it is joined to.
bool PlainName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    for (const char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '_' || c == '-' || c == '.';
        if (!ok) return false;
    }
    return name.find("..") == std::string_view::npos;
}

// Fixed hashes, so a player keeps his layers across restarts and builds.
std::uint64_t Fnv1a(std::string_view text) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    for (const char c : text)
        h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
    return h;
}

// Spreads neighbouring user ids over the whole 64-bit range before a caller takes a remainder.
// Changing a constant or a shift would move players to other layers, buckets and instances.
std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

// "when": {"level_min", "level_max", "buckets", "bucket_from", "bucket_to", "experiment"}; a typo or
// an impossible range is refused, so an operator never ships a rule that silently matches nobody.
LayerRule ReadRule(const Json& when, const std::string& where) {
    // An empty rule has no condition to fail, so Matches would accept every player and hide the
    // layers after it.
    if (!when.is_object() || when.empty())
        throw std::runtime_error(where + ": \"when\" must be a non-empty object");
    for (const auto& [key, v] : when.items()) {
        static const char* kKnown[] = {"level_min",   "level_max", "buckets",
                                       "bucket_from", "bucket_to", "experiment"};
        if (std::find(std::begin(kKnown), std::end(kKnown), key) == std::end(kKnown))
            throw std::runtime_error(where + ": unknown rule key \"" + key + "\"");
    }
    // Tells a missing key from a bad one: missing gives an empty optional and leaves that
    // condition off, while a value that is not a whole number throws.
    auto intOf = [&](const char* key) {
        if (!when.contains(key)) return std::optional<std::int64_t>();
        auto v = IntOf(when, key);
        if (!v) throw std::runtime_error(where + ": \"" + key + "\" must be a whole number");
        return v;
    };
    LayerRule rule;
    rule.levelMin = intOf("level_min");
    rule.levelMax = intOf("level_max");
    if (rule.levelMin && rule.levelMax && *rule.levelMin > *rule.levelMax)
        throw std::runtime_error(where + ": level_min is above level_max");
    // A missing end of the range defaults to the first or last bucket: buckets 100 with only
    // bucket_from 90 gives 90 to 99, ten buckets in a hundred. Both ends are inclusive.
    if (const auto buckets = intOf("buckets")) {
        rule.buckets = *buckets;
        rule.bucketFrom = intOf("bucket_from").value_or(0);
        rule.bucketTo = intOf("bucket_to").value_or(rule.buckets - 1);
        if (rule.buckets < 1 || rule.buckets > 1000000 || rule.bucketFrom < 0 ||
            rule.bucketFrom > rule.bucketTo || rule.bucketTo >= rule.buckets)
            throw std::runtime_error(where + ": buckets need 0 <= bucket_from <= bucket_to < buckets");
    } else if (when.contains("bucket_from") || when.contains("bucket_to")) {
        // Matches skips the bucket test when there is no bucket count, so a lone bound would be
        // ignored and the rule would reach more players than intended.
        throw std::runtime_error(where + ": bucket_from and bucket_to need buckets");
    }
    // May stay empty here; FromJson then fills in the group's name.
    rule.experiment = TextOf(when, "experiment");
    return rule;
}

// Keys missing from the setting leave the defaults of CashRules in place. The config passed in
// needs only its files folder set at this point.
CashRules ReadCashRules(const Json& setting, const ServerConfig& config) {
    CashRules rules;
    if (auto v = NumberOf(setting, "money_max")) rules.moneyMaxCents = Cents(*v);
    if (auto v = NumberOf(setting, "amount_max")) rules.amountMaxCents = Cents(*v);
    if (rules.amountMaxCents <= 0) rules.amountMaxCents = 2000;  // the client's own fallback threshold
    if (auto v = IntOf(setting, "level_max")) rules.levelMax = *v;
    if (auto v = IntOf(setting, "redbag_open_limit_day")) rules.openLimitDay = *v;
    if (auto v = IntOf(setting, "master_space")) rules.masterSpace = *v;
    rules.localMode = setting.contains("new_redenvelope") && TruthOf(setting, "new_redenvelope");
    if (const auto it = setting.find("redbag_open_list"); it != setting.end() && it->is_array()) {
        for (const auto& amount : *it) {
            // NumberOf looks a number up by key, so each bare list entry is wrapped in a small
            // object. An entry that gives no number becomes 0 and keeps its place, so the later
            // amounts keep the index AmountOf uses.
            const Json wrap = {{"v", amount}};
            rules.openListCents.push_back(Cents(NumberOf(wrap, "v").value_or(0.0)));
        }
    }
    if (const auto it = setting.find("config");
        it != setting.end() && it->is_object() && it->contains("file")) {
        const auto path = config.FilePath(TextOf(*it, "file"));
        if (!path) throw std::runtime_error("the red-packet level table is not a file in the files folder");
        // With exceptions turned off, malformed JSON yields a discarded value, which is not an
        // object, so the next check reports both cases with the path.
        const Json table = Json::parse(ReadFile(*path), nullptr, false);
        if (!table.is_object()) throw std::runtime_error(path->string() + " is not a JSON object");
        for (const auto& [key, entry] : table.items()) {
            std::int64_t level = 0;
            try {
                level = std::stoll(key);
            } catch (const std::exception&) {
                // A key that stoll cannot read, or that overflows, is skipped and does not stop
                // the load.
                continue;
            }
            // Levels without a packet are stored too, as false: LevelCarriesPacket takes a stored
            // entry as final.
            rules.levelTable[level] = TextOf(entry, "levelHallRedPaper") == "1";
        }
    }
    return rules;
}

}  // namespace

// Depends only on the id, the experiment name and the bucket count, so rules in different groups
// that share both name and count put a player in the same bucket. The count must be above zero,
// which Matches checks before calling.
std::int64_t LayerRule::BucketOf(std::int64_t userId, std::string_view experiment, std::int64_t buckets) {
    // Salted apart from the weighted pick, so that buckets and weights split players independently.
    const std::uint64_t salt = Fnv1a("bucket:" + std::string(experiment));
    return static_cast<std::int64_t>(Mix(static_cast<std::uint64_t>(userId) ^ salt) %
                                     static_cast<std::uint64_t>(buckets));
}

// All conditions that are set must hold, and the level bounds are inclusive: level_min 10 and
// level_max 20 accept both 10 and 20.
bool LayerRule::Matches(std::int64_t userId, std::int64_t level) const {
    if (levelMin && level < *levelMin) return false;
    if (levelMax && level > *levelMax) return false;
    if (buckets > 0) {
        const std::int64_t b = BucketOf(userId, experiment, buckets);
        if (b < bucketFrom || b > bucketTo) return false;
    }
    return true;
}

bool CashRules::LevelCarriesPacket(std::int64_t level) const {
    if (const auto it = levelTable.find(level); it != levelTable.end()) return it->second;
    // Past the table the client places a packet every "master_space" levels from level 1200.
    const std::int64_t tableEnd = levelTable.empty() ? 0 : levelTable.rbegin()->first;
    // A level missing from inside the table carries nothing; the spacing applies only past its
    // last entry. With a table ending at 1203 and masterSpace 5, the next packet is at 1205.
    // Testing masterSpace first keeps the remainder from dividing by zero.
    return level > tableEnd && level >= 1200 && masterSpace >= 1 && (level - 1200) % masterSpace == 0;
}

// Counts the packets on levels 1 to level - 1, those below the given level. It must follow the
// same rule as LevelCarriesPacket, so change the two together.
std::int64_t CashRules::PacketsAllowed(std::int64_t level) const {
    const std::int64_t last = level - 1;
    std::int64_t count = 0;
    for (const auto& [l, carries] : levelTable) {
        if (l >= 1 && l <= last && carries) ++count;
    }
    const std::int64_t tableEnd = levelTable.empty() ? 0 : levelTable.rbegin()->first;
    const std::int64_t first = std::max<std::int64_t>(1200, tableEnd + 1);
    if (masterSpace >= 1 && first <= last) {
        // Counts multiples of masterSpace without a loop, rounding the lower end up and the upper
        // end down. With no table, masterSpace 50 and level 1301, lo is 0 and hi is 2: three
        // packets, at 1200, 1250 and 1300. If the table ends at 1210, first is 1211, lo becomes 1
        // and two remain.
        const std::int64_t lo = (first - 1200 + masterSpace - 1) / masterSpace;
        const std::int64_t hi = (last - 1200) / masterSpace;
        if (hi >= lo) count += hi - lo + 1;
    }
    return count;
}

// An index outside the list is worth 0 cents and is not an error.
std::int64_t CashRules::AmountOf(std::int64_t index) const {
    if (index < 0 || index >= static_cast<std::int64_t>(openListCents.size())) return 0;
    return openListCents[static_cast<std::size_t>(index)];
}

ServerConfig ServerConfig::Load(const std::filesystem::path& file) {
    const Json doc = Json::parse(ReadFile(file), nullptr, false);
    if (!doc.is_object()) throw std::runtime_error(file.string() + " is not a JSON object");
    std::filesystem::path dir = doc.value("files_dir", std::string("files"));
    // A relative folder is taken from where the configuration file lies, so the result does not
    // depend on the directory the server was started in.
    if (dir.is_relative()) dir = file.parent_path() / dir;
    return FromJson(doc, dir);
}

ServerConfig ServerConfig::FromJson(const Json& doc, const std::filesystem::path& filesDir) {
    ServerConfig config;
    config._filesDir = filesDir;
    config._locationName = TextOf(doc, "location_name");
    if (const auto it = doc.find("groups"); it != doc.end() && it->is_object()) {
        for (const auto& [name, group] : it->items()) {
            const auto layers = group.find("layers");
            if (layers == group.end() || !layers->is_array() || layers->empty()) {
                throw std::runtime_error("group " + name + " has no layers");
            }
            bool hasDefault = false;
            for (const auto& layer : *layers) {
                // A missing weight counts as 1, and a missing value becomes null and is refused
                // below. Weight 0 is allowed; such a layer is passed over while another default
                // layer of the group has weight.
                Layer l{TextOf(layer, "id"), IntOf(layer, "weight").value_or(1), layer.value("value", Json()),
                        std::nullopt};
                if (l.id.empty() || l.weight < 0 || l.value.is_null()) {
                    throw std::runtime_error("group " + name + " has a layer without id, value or weight");
                }
                if (const auto when = layer.find("when"); when != layer.end()) {
                    l.rule = ReadRule(*when, "group " + name + ", layer " + l.id);
                    // With the group's name as the default, each group splits its players
                    // independently unless the operator names a shared experiment.
                    if (l.rule->experiment.empty()) l.rule->experiment = name;
                } else {
                    hasDefault = true;
                }
                config._groups[name].push_back(std::move(l));
            }
            // A player no rule matches must still get something.
            if (!hasDefault) throw std::runtime_error("group " + name + " has no layer without a rule");
        }
    }
    if (const auto it = doc.find("redenvelope_setting"); it != doc.end() && it->is_object())
        config._redenvelope = *it;

    // Hash every table once, so a served version changes exactly when the table does.
    std::error_code ec;
    // With the error code, a missing folder gives false and the load goes on without versions.
    if (std::filesystem::is_directory(filesDir, ec)) {
        for (const auto& entry : std::filesystem::directory_iterator(filesDir)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file() && PlainName(name)) {
                // Sixteen hex digits keep 64 bits of the hash, enough to tell versions of a table
                // apart while staying short.
                config._fileVersions[name] = Sha256Hex(ReadFile(entry.path())).substr(0, 16);
            }
        }
    }
    // Must come after _filesDir and _redenvelope are set, as it reads both.
    config._cash = ReadCashRules(config._redenvelope, config);
    if (const auto it = doc.find("redenvelope_campaign"); it != doc.end()) {
        if (!it->is_object()) throw std::runtime_error("redenvelope_campaign must be an object");
        // A missing key gives 0, the same as writing 0; a negative or fractional value throws.
        const auto whole = [&](const char* key) {
            if (!it->contains(key)) return std::int64_t{0};
            const auto v = IntOf(*it, key);
            if (!v || *v < 0)
                throw std::runtime_error(std::string("redenvelope_campaign.") + key +
                                         " must be a whole number of at least 0");
            return *v;
        };
        config._campaign.endsAt = whole("ends_at");
        config._campaign.withdrawalsPerPlayer = whole("withdrawals_per_player");
    }
    if (const auto it = doc.find("limits"); it != doc.end()) {
        if (!it->is_object()) throw std::runtime_error("limits must be an object");
        // A missing key leaves the built-in default untouched. Values above 2^40 are refused as
        // well as those under the key's own minimum.
        const auto read = [&](const char* key, std::int64_t& out, std::int64_t min) {
            if (!it->contains(key)) return;
            const auto v = IntOf(*it, key);
            if (!v || *v < min || *v > (std::int64_t{1} << 40))
                throw std::runtime_error(std::string("limits.") + key +
                                         " must be a whole number of at least " + std::to_string(min));
            out = *v;
        };
        bpserver::Limits& l = config._limits;
        read("pre_bind_seconds", l.preBindSeconds, 1);
        read("idle_seconds", l.idleSeconds, 1);
        read("connections_per_address", l.connectionsPerAddress, 0);
        read("guest_burst", l.guestBurst, 1);
        read("guest_rate_per_minute", l.guestRatePerMinute, 0);
        read("collect_lines_per_day", l.collectLinesPerDay, 0);
        read("collect_bytes_per_day", l.collectBytesPerDay, 0);
        read("collect_retention_days", l.collectRetentionDays, 1);
        read("token_grace_seconds", l.tokenGraceSeconds, 600);
    }
    if (const auto it = doc.find("journal"); it != doc.end()) {
        if (!it->is_object()) throw std::runtime_error("journal must be an object");
        if (it->contains("offline_levels_per_bind")) {
            const auto v = IntOf(*it, "offline_levels_per_bind");
            if (!v || *v < 0 || *v > 1000000)
                throw std::runtime_error(
                    "journal.offline_levels_per_bind must be a whole number of at least 0");
            config._journal.offlineLevelsPerBind = *v;
        }
    }
    if (const auto it = doc.find("instances"); it != doc.end()) {
        if (!it->is_array()) throw std::runtime_error("instances must be a list of WebSocket addresses");
        for (const auto& a : *it) {
            // An entry that is not a string becomes empty text and fails the prefix test, so one
            // error covers both mistakes.
            const std::string url = a.is_string() ? a.get<std::string>() : std::string();
            if (!url.starts_with("ws://") && !url.starts_with("wss://"))
                throw std::runtime_error("instances: not a ws:// or wss:// address: " + a.dump());
            config._instances.push_back(url);
        }
    }
    return config;
}

// Rules go first: the first layer in file order whose rule matches wins, wherever the layers
// without rules stand. Only when none matches is a default picked by weight. An unknown group
// gives nullptr, and the returned pointer lives as long as this configuration's layers do.
const Layer* ServerConfig::LayerFor(const std::string& group, std::int64_t userId, std::int64_t level) const {
    const auto it = _groups.find(group);
    if (it == _groups.end()) return nullptr;
    std::vector<const Layer*> defaults;
    std::int64_t total = 0;
    for (const auto& l : it->second) {
        if (l.rule) {
            if (l.rule->Matches(userId, level)) return &l;
            continue;
        }
        defaults.push_back(&l);
        total += l.weight;
    }
    // Reached when all the default layers have weight 0, where the remainder below would divide by
    // zero. The list is not empty, since FromJson refuses a group without a default.
    if (total <= 0) return defaults.front();
    std::uint64_t pick =
        Mix(static_cast<std::uint64_t>(userId) ^ Fnv1a(group)) % static_cast<std::uint64_t>(total);
    // Walks the weights as adjoining ranges. With weights 1 and 3, pick is 0 to 3: 0 takes the
    // first layer, and 1 to 3 become 0 to 2 after the subtraction and take the second. Reordering
    // or reweighting layers therefore moves some players.
    for (const Layer* l : defaults) {
        if (pick < static_cast<std::uint64_t>(l->weight)) return l;
        pick -= static_cast<std::uint64_t>(l->weight);
    }
    return defaults.back();
}

const std::vector<Layer>* ServerConfig::Layers(const std::string& group) const {
    const auto it = _groups.find(group);
    return it == _groups.end() ? nullptr : &it->second;
}

// A player keeps his address while the list stays the same. Changing its length or order can move
// him: a hash of 5 picks index 1 of two addresses but index 2 of three. An empty list gives
// nullptr.
const std::string* ServerConfig::InstanceFor(std::int64_t userId) const {
    if (_instances.empty()) return nullptr;
    const std::uint64_t h = Mix(static_cast<std::uint64_t>(userId) ^ Fnv1a("instance"));
    return &_instances[h % _instances.size()];
}

// Builds the outgoing copy of a setting: "file" is replaced by a "url" under publicBase and a
// "version", in nested objects too. Arrays are copied as they are, so a "file" inside one stays.
Json ServerConfig::Served(const Json& value, const std::string& publicBase) const {
    if (!value.is_object()) return value;
    Json out = Json::object();
    for (const auto& [key, v] : value.items()) {
        if (key == "file") continue;
        out[key] = v.is_object() ? Served(v, publicBase) : v;
    }
    if (const auto file = value.find("file"); file != value.end() && file->is_string()) {
        const std::string name = file->get<std::string>();
        // A version written by the operator wins over the hash. A file that was not hashed at load
        // gets an empty version.
        if (!out.contains("version")) {
            const auto v = _fileVersions.find(name);
            out["version"] = v == _fileVersions.end() ? std::string() : v->second;
        }
        out["url"] = publicBase + "/files/" + name;
    }
    return out;
}

// The cache key is the address of value, so pass only objects that stay in place and unchanged as
// long as this configuration; a temporary's address could be reused and return another value's
// result. One base is kept per value, and a call with a different base overwrites the JSON an
// earlier reference points to. There is no lock, so calls must stay on one thread.
const Json& ServerConfig::ServedCached(const Json& value, const std::string& publicBase) const {
    auto& entry = _served.entries[&value];
    // The null test catches a new entry, whose stored base is empty and would equal an empty
    // publicBase.
    if (entry.first != publicBase || entry.second.is_null()) entry = {publicBase, Served(value, publicBase)};
    return entry.second;
}

// Checks the name before joining it to the folder, then requires an existing regular file. A
// refused name and a missing file look the same to the caller.
std::optional<std::filesystem::path> ServerConfig::FilePath(std::string_view name) const {
    if (!PlainName(name)) return std::nullopt;
    const auto path = _filesDir / std::string(name);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

}  // namespace bpserver
