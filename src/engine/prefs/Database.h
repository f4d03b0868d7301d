#pragma once
// The preference store's SQLite file: one table
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)
// kind is 'int', 'float' or 'string'. Keys and strings that are valid UTF-8 are stored as TEXT,
// the others as BLOB, so every byte sequence comes back exactly. WAL journal, synchronous=FULL:
// a commit is one append and one fsync of the -wal file, and a kill leaves the last commit.
// One thread at a time uses a Database.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "engine/prefs/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine::prefs {

// What one save changes: a new value, or nullopt for a deleted key.
using Changes = std::map<std::string, std::optional<Value>>;

class Database {
  public:
    enum class OpenResult {
        Ok,
        Unreadable,  // not a database of ours, or damaged: to be moved aside
        Unusable,    // cannot be opened or made (permissions, I/O, a folder in its place, a full disk)
    };

    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens `file` (made owner-only when `create` and missing) and makes sure the table exists.
    // With `values`, reads every row into it. `error` says what is wrong.
    OpenResult Open(const std::filesystem::path& file, bool create, std::map<std::string, Value>* values,
                    std::string* error);
    // One transaction; on failure nothing of it is kept.
    bool Commit(const Changes& changes, std::string* error);
    // One transaction that leaves exactly `values` in the table.
    bool ReplaceAll(const std::map<std::string, Value>& values, std::string* error);
    void Close();
    bool isOpen() const { return db_ != nullptr; }

  private:
    bool Exec(const char* sql, std::string* error);
    bool Put(const std::string& key, const Value& value, std::string* error);
    bool Delete(const std::string& key, std::string* error);
    bool InTransaction(const std::function<bool()>& body, std::string* error);
    std::string LastError() const;

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
};

}  // namespace engine::prefs
