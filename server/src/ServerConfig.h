#pragma once
// The operator's configuration file: the layered configuration groups, the red-packet settings and
// the folder of large tables offered for download. Values that name a table by {"file": NAME} are
// served as {"version": …, "url": <public address>/files/NAME}; a missing version is the table's
// content hash, so editing a table is enough to make clients download it again.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Json.h"

namespace bpserver {

// The red-packet rules the ledger enforces, read from the same settings the clients get.
struct CashRules {
    std::vector<std::int64_t> openListCents;  // amount of the n-th packet
    std::int64_t moneyMaxCents = 4800;        // local mode stops paying before the balance reaches it
    std::int64_t amountMaxCents = 5000;       // the withdrawal portion
    std::int64_t levelMax = 500;              // last level of the local mode
    bool localMode = false;                   // "new_redenvelope" present
    std::int64_t openLimitDay = 50;
    std::int64_t masterSpace = 20;
    std::map<std::int64_t, bool> levelTable;  // levels that end in a red packet

    bool LevelCarriesPacket(std::int64_t level) const;
    // Packets a player at `level` may have opened: one for each completed red-packet level.
    std::int64_t PacketsAllowed(std::int64_t level) const;
    std::int64_t AmountOf(std::int64_t index) const;
};

// When the cash campaign ends, server-side only ("redenvelope_campaign"): at a time for everyone,
// or for a player after a number of withdrawals. 0 means never.
struct CampaignRules {
    std::int64_t endsAt = 0;                // unix seconds
    std::int64_t withdrawalsPerPlayer = 0;  // the withdrawal that reaches it ends the campaign
};

// What keeps one client or address from crowding out the others ("limits" in the operator file).
// 0 turns a limit off, except the deadlines.
struct Limits {
    std::int64_t preBindSeconds = 10;         // each HTTP request, and a WebSocket until it is bound
    std::int64_t idleSeconds = 60;            // a bound WebSocket that stays silent (clients beat every 10 s)
    std::int64_t connectionsPerAddress = 64;  // connections at once from one IP address
    std::int64_t guestBurst = 20;             // guest accounts one address may make at once...
    std::int64_t guestRatePerMinute = 3;      // ...then this many a minute
    std::int64_t collectLinesPerDay = 20000;  // analytics lines one account may store per UTC day
    std::int64_t collectBytesPerDay = 16 << 20;  // and their bytes
    std::int64_t collectRetentionDays = 30;      // stored analytics lines are deleted after this
    std::int64_t tokenGraceSeconds = 900;        // a rotated login token still works this long
};

// How uploaded journals are believed ("journal" in the operator file).
struct JournalSettings {
    std::int64_t offlineLevelsPerBind = 20;  // levels of locally seeded games that count between server seeds
};

// An operator's rule that gives a layer to some players only: by a band of levels, by buckets of a
// hash of the user id, or by both. The hash is salted with the rule's "experiment" name (the group's
// name when none is given), so that several groups can split players the same way.
struct LayerRule {
    std::optional<std::int64_t> levelMin, levelMax;  // inclusive; the level the server holds
    std::int64_t buckets = 0;                        // 0: no bucket condition
    std::int64_t bucketFrom = 0, bucketTo = 0;       // inclusive, in [0, buckets)
    std::string experiment;

    bool Matches(std::int64_t userId, std::int64_t level) const;
    static std::int64_t BucketOf(std::int64_t userId, std::string_view experiment, std::int64_t buckets);
};

struct Layer {
    std::string id;
    std::int64_t weight = 1;
    Json value;
    std::optional<LayerRule> rule;  // none: the layer is among the weighted defaults
};

class ServerConfig {
  public:
    // Throws with a readable message when the file or a table it names is unusable.
    static ServerConfig Load(const std::filesystem::path& file);
    static ServerConfig FromJson(const Json& doc, const std::filesystem::path& filesDir);

    // The layer a player gets for a group: the first layer whose rule the player meets, in file
    // order; otherwise one of the layers without a rule, stable per player, spread by their weights.
    const Layer* LayerFor(const std::string& group, std::int64_t userId, std::int64_t level = 1) const;
    const std::vector<Layer>* Layers(const std::string& group) const;     // nothing for an unknown group
    Json Served(const Json& value, const std::string& publicBase) const;  // {"file"} → {"version","url"}
    // Served() of one of this configuration's own values, worked out once per value: the answer
    // depends only on the file and the address, and requests ask for it all the time.
    const Json& ServedCached(const Json& value, const std::string& publicBase) const;
    const Json& RedEnvelopeSetting() const { return _redenvelope; }
    const CashRules& Cash() const { return _cash; }
    const CampaignRules& Campaign() const { return _campaign; }
    const bpserver::Limits& Limits() const { return _limits; }
    bpserver::Limits& MutableLimits() { return _limits; }  // the command line's overrides
    const JournalSettings& Journal() const { return _journal; }
    // The public WebSocket addresses of the instances sharing the database ("instances"); empty:
    // this one only.
    const std::vector<std::string>& Instances() const { return _instances; }
    // The instance a player is sent to: fixed by a hash of the user id, so every instance answers
    // the same; nothing when the list is empty.
    const std::string* InstanceFor(std::int64_t userId) const;
    const std::filesystem::path& FilesDir() const { return _filesDir; }
    const std::string& LocationName() const { return _locationName; }
    // The path of a downloadable table, or nothing for a name that is not a plain file in the folder.
    std::optional<std::filesystem::path> FilePath(std::string_view name) const;

  private:
    std::map<std::string, std::vector<Layer>> _groups;
    Json _redenvelope = Json::object();
    CashRules _cash;
    CampaignRules _campaign;
    bpserver::Limits _limits;
    JournalSettings _journal;
    std::vector<std::string> _instances;
    std::filesystem::path _filesDir;
    std::string _locationName;
    std::map<std::string, std::string> _fileVersions;  // name → content hash
    // By the address of the value; a copied or moved configuration starts empty, as some of its
    // values now live at other addresses.
    struct ServedCache {
        ServedCache() = default;
        ServedCache(const ServedCache&) {}
        ServedCache& operator=(const ServedCache&) {
            entries.clear();
            return *this;
        }
        std::unordered_map<const Json*, std::pair<std::string, Json>> entries;  // base, served value
    };
    mutable ServedCache _served;
};

}  // namespace bpserver
