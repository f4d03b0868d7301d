#pragma once
// The preference store's SQLite file: one table
//   prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)
// kind is 'int', 'float' or 'string'. Keys and strings that are valid UTF-8 are stored as TEXT,
// the others as BLOB, so every byte sequence comes back exactly. WAL journal, synchronous=FULL:
// a commit is one append and one fsync of the -wal file, and a kill leaves the last commit.
// The -wal is bounded: once a commit leaves more than half the limit in it, it is folded into the
// file and the next commit starts again at its beginning, writing over blocks the disk already gave
// it (so a disk that has filled up meanwhile still takes the save); Checkpoint(true) empties it.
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

// Why the disk refused the last operation, as the player is told.
enum class Failure {
    None,
    DiskFull,  // no space, a quota, a file-size limit
    ReadOnly,  // a read-only folder, file or file system
    DiskError  // an I/O error, or anything else
};
Failure ClassifyFailure(int sqliteCode, int systemErrno, const std::filesystem::path& folder);

// The largest the -wal grows to (a commit folds it into the file at half of it).
inline constexpr long long kDefaultWalLimitBytes = 256 * 1024;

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
    // Reads every row of `file` without writing anything beside it, for a folder that cannot be
    // written (read-only, or a full disk that cannot take the -shm index). Leaves the Database
    // closed. Unusable also when the read could miss a commit that waits in the -wal.
    OpenResult ReadOnly(const std::filesystem::path& file, std::map<std::string, Value>* values,
                        std::string* error);
    // One transaction; on failure nothing of it is kept.
    bool Commit(const Changes& changes, std::string* error);
    // One transaction that leaves exactly `values` in the table.
    bool ReplaceAll(const std::map<std::string, Value>& values, std::string* error);
    // Folds the -wal into the file; `truncate` also empties it. False when the disk refused.
    bool Checkpoint(bool truncate, std::string* error);
    // Folds and removes the -wal (when it can), then closes.
    void Close();
    bool isOpen() const { return db_ != nullptr; }
    void SetWalLimit(long long bytes) { walLimit_ = bytes; }
    // Why the last failed Open, Commit or Checkpoint failed.
    Failure lastFailure() const { return failure_; }

  private:
    bool Exec(const char* sql, std::string* error);
    bool Put(const std::string& key, const Value& value, std::string* error);
    bool Delete(const std::string& key, std::string* error);
    bool InTransaction(const std::function<bool()>& body, std::string* error);
    std::string LastError() const;
    void NoteFailure();
    bool ReadRows(std::map<std::string, Value>* values, bool* hasTable, OpenResult* result,
                  std::string* error);

    sqlite3* db_ = nullptr;
    std::filesystem::path file_;
    sqlite3_stmt* put_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    long long walLimit_ = kDefaultWalLimitBytes;
    int walFrames_ = 0;  // frames in the -wal after the last commit
    int pageSize_ = 4096;
    Failure failure_ = Failure::None;
};

}  // namespace engine::prefs
