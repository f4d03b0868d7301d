#pragma once
// The engine's key-value preference store: string and int values, written to disk only by Save().
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace engine {

class PreferenceStore {
  public:
    using Value = std::variant<std::string, int>;

    // `file` is the store's file; nothing is read until Load(). An empty path makes a store that
    // lives in memory only: Save() logs an error and returns false.
    explicit PreferenceStore(std::filesystem::path file);

    // Reads the file. A missing file is an empty store. A file that cannot be parsed is moved aside
    // (renamed with a timestamp, never deleted), the problem is logged and the store starts empty.
    // Returns the path the unreadable file was moved to, if that happened.
    // A file that exists but cannot be read (permissions, not a regular file, I/O error) is left
    // where it is: the store starts empty and Save() refuses to replace it until a Load() succeeds.
    std::optional<std::filesystem::path> Load();

    // Atomic and durable: temporary file, fsync, rename, fsync of the folder. The file is readable
    // by its owner only. Returns false (and logs) when the disk refuses; the values stay in memory.
    bool Save();

    bool HasKey(const std::string& key) const;
    // A key that holds the other type reads as the default, as on the platforms we mirror.
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const;
    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetString(const std::string& key, const std::string& value);
    void SetInt(const std::string& key, int value);
    void DeleteKey(const std::string& key);
    void DeleteAll();

    const std::filesystem::path& file() const { return file_; }
    const std::map<std::string, Value>& values() const { return values_; }

    // The serialised form Save() writes; Parse is its inverse and throws on anything else.
    // Strings that are not valid UTF-8 are kept as hex, so every byte sequence survives.
    std::string Serialize() const;
    static std::map<std::string, Value> Parse(const std::string& text);

  private:
    std::optional<std::filesystem::path> MoveAside(const std::string& reason);
    void RemoveStaleTemporaries() const;

    std::filesystem::path file_;
    std::map<std::string, Value> values_;
    // Each entry's serialised text, kept until its value changes: a save re-encodes only what
    // changed, which matters when large configuration texts sit beside the player's record.
    mutable std::map<std::string, std::string> fragments_;
    std::string saveRefusal_;
    bool dirty_ = true;  // the values differ from what the file holds (or might)  // why Save() must not
                         // replace the file on disk; empty when it may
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
    static void SetString(const std::string& key, const std::string& v) { Store().SetString(key, v); }
    static void SetInt(const std::string& key, int v) { Store().SetInt(key, v); }
    static void DeleteKey(const std::string& key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    static bool Save() { return Store().Save(); }
};

// The folder everything the game writes lives in: the given folder, else $XDG_DATA_HOME/<game>,
// else ~/.local/share/<game>. Created (owner-only) when missing. XDG_DATA_HOME and HOME count only
// when absolute. Throws std::runtime_error when no folder can be made, std::invalid_argument for a
// gameName that is not a plain folder name.
std::filesystem::path ResolveDataDirectory(const std::string& explicitDir, const std::string& gameName);

}  // namespace engine
