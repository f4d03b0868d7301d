#pragma once
// The engine's key-value preference store: string, int and float values, read from memory and
// written to disk only by Save().
//
// Threads: everything here is called on one thread (the game's main thread), except that a store's
// own writer thread commits what Save() hands it. Save() never waits for the disk; Flush() does.
// Health and its log lines are read on the caller's thread: the writer never calls back.
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "engine/prefs/Database.h"
#include "engine/prefs/Value.h"

namespace engine {

namespace prefs {
class Database;
}

class PreferenceStore {
  public:
    using Value = prefs::Value;
    using Failure = prefs::Failure;

    enum class Health {
        Saving,   // every save so far reached the disk, or is on its way there
        Failing,  // the last commit failed (or the store could not be opened): values wait in memory
    };

    // `file` is the store's SQLite file ("prefs.sqlite3"); nothing is read until Load(). An empty path
    // makes a store that lives in memory only: Save() logs an error and returns false.
    explicit PreferenceStore(std::filesystem::path file);
    // Waits for the writer to commit (or fail) what it was given.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;
    PreferenceStore(PreferenceStore&&) noexcept;
    PreferenceStore& operator=(PreferenceStore&&) noexcept;

    // Reads the database. A missing one is made; one that can be read but not written (a read-only
    // folder, a full disk) is read as it is, and saving is retried until the disk takes it; when "prefs.json"
    // of earlier versions lies beside it, that is imported in one transaction and renamed
    // "prefs.json.imported". A database (or JSON file) that cannot be parsed is moved aside as
    // "<name>.corrupt-<UTC time>" with its companions, never deleted; the store starts empty, and the new
    // path is returned. One that exists but cannot be read (permissions, I/O) is left in place and never
    // written over; problem() says why.
    std::optional<std::filesystem::path> Load();
    // For commands that only read (an export, the check of a replay): reads the file as it is,
    // making, moving or writing nothing beside it, and refuses every save. Returns why the file
    // could not be read (the store is then empty), or "".
    std::string LoadForReading();

    // Hands what changed since the last Save() to the writer, which commits it in one transaction
    // (saves that queue up while the disk is slow go in one). Nothing changed: nothing is written.
    // Returns false when the values cannot reach the disk (memory-only store, a refused or failing
    // one); they stay in memory, and a failing commit is retried.
    bool Save();
    // Waits until everything saved so far is committed, retrying a failed commit once now.
    // Returns true when the disk holds every save.
    bool Flush();
    // At quit: Flush(), then fold the -wal into the file and close it, so nothing is left beside
    // it. A later Save() opens it again.
    bool Close();

    // Main thread: whether saves reach the disk. The first failure and the recovery are logged
    // once each, here.
    Health health();
    // Why the store cannot be used as it should, naming its folder; empty when it can.
    const std::string& problem() const { return problem_; }
    // Why saves fail (None while they reach the disk); read like health().
    Failure failure() const { return failure_; }
    // Real time between retries of a failed commit.
    void SetRetryInterval(double seconds);
    // The largest the -wal grows to (a commit folds it at half of it; negative: never), and the real
    // time without a save after which it is emptied. The limit counts from the next Load().
    void SetWalLimit(long long bytes) { walLimit_ = bytes; }
    void SetIdleCheckpoint(double seconds);

    bool HasKey(const std::string& key) const;
    // A key that holds another type reads as the default, as on the platforms we mirror.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    // Throws std::invalid_argument for a value that is not finite (it has no stored form).
    void SetFloat(const std::string& key, float value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, Value>& values() const { return values_; }

    // The JSON form that export writes and import reads (the file format of earlier versions).
    // Strings that are not valid UTF-8 are kept as hex, so every byte sequence survives.
    std::string Serialize() const;
    // Its inverse; throws std::runtime_error on anything else.
    static std::map<std::string, Value> Parse(const std::string& text);

  private:
    struct Writer;

    void Set(const std::string& key, Value value);
    void Refuse(std::string problem);
    void Forget();  // back to an empty store, before a load
    std::optional<std::filesystem::path> ImportLegacy(prefs::Database& db, const std::filesystem::path& json);
    std::optional<std::filesystem::path> MoveAside(const std::string& reason);
    void StartWriter(std::unique_ptr<prefs::Database> db, Failure failing = Failure::None);
    void StopWriter();
    void EmitLog();

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    std::set<std::string> changed_;  // keys set or deleted since the last Save()
    bool wholeStoreOwed_ = false;    // the disk may lack anything: the next save writes every value
    std::string refusal_;            // why nothing may be written over the file; empty when it may
    std::string problem_;
    std::unique_ptr<Writer> writer_;
    Health health_ = Health::Saving;
    Failure failure_ = Failure::None;
    long long walLimit_ = prefs::kDefaultWalLimitBytes;
    double idleCheckpoint_ = 30;
    double retryInterval_ = 2;
};

// Static facade over the store the game runs with (set once at start-up, or by a test).
class PlayerPrefs {
  public:
    // nullptr forgets the store (tests do so after each case).
    static void Use(std::shared_ptr<PreferenceStore> store);
    // Without a store set, a memory-only store is made on first use (with a warning): the game
    // keeps running, and every Save() logs an error and returns false.
    static PreferenceStore& Store();

    static bool HasKey(const std::string& key) { return Store().HasKey(key); }
    static std::string GetString(const std::string& key, const std::string& def = "") {
        return Store().GetString(key, def);
    }
    static int GetInt(const std::string& key, int def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(const std::string& key, float def = 0) { return Store().GetFloat(key, def); }
    static void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
    static void SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
    static void SetFloat(const std::string& key, float v) { Store().SetFloat(key, v); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
    static bool Flush() { return Store().Flush(); }
    static bool Close() { return Store().Close(); }
};

// The store's file in a data folder.
inline constexpr const char* kPrefsFileName = "prefs.sqlite3";

// Writes the whole store of `database` in the JSON form to `target` ("-" for standard output,
// otherwise replaced atomically and owner-only). Throws std::runtime_error saying what is wrong.
void ExportPreferences(const std::filesystem::path& database, const std::string& target);
// Replaces the store of `database` by the JSON file `source`, keeping the old database as
// "<name>.before-import-<UTC time>". Returns that path (nullopt when there was none). Throws
// std::runtime_error, leaving the store as it was, when `source` is missing, unreadable or wrong.
std::optional<std::filesystem::path> ImportPreferences(const std::filesystem::path& database,
                                                       const std::filesystem::path& source);

// The folder everything the game writes lives in: the given folder, else $XDG_DATA_HOME/<game>,
// else ~/.local/share/<game>. Created (owner-only) when missing, unless `create` is false (commands
// that only read). XDG_DATA_HOME and HOME count only when absolute. Throws std::runtime_error when no
// folder can be made, std::invalid_argument for a gameName that is not a plain folder name.
std::filesystem::path ResolveDataDirectory(const std::string& explicitDir, const std::string& gameName,
                                           bool create = true);

}  // namespace engine
