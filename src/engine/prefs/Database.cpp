/*
 * Keeps preferences as typed rows in an SQLite file and turns each SQLite or system failure into a
 * result the caller can act on. Open checks the file, reads its rows, and only then switches the
 * journal, creates the table and prepares the two write statements. ReadOnly is the separate path
 * that reads and closes again. Commit and ReplaceAll pass their writes as a body to InTransaction,
 * which commits or rolls back and then decides whether to fold the -wal. Failures go through
 * NoteFailure, which must run while the connection still holds the error.
 */
#include "engine/prefs/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "engine/Utf8.h"
#include "engine/prefs/Files.h"

namespace engine::prefs {

namespace {

// The value column has no declared type, so SQLite applies no conversion: an int, a double, text
// or a blob comes back with the type it was bound with, which RowValue checks against kind.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, kind TEXT NOT NULL, value)";
// An existing key is updated in its row; `excluded` is the row the INSERT tried to add. ON
// CONFLICT(key) needs the primary key on that column, or the statement does not even prepare.
constexpr const char* kPut =
    "INSERT INTO prefs(key, kind, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kNewPageSize = "PRAGMA page_size=2048";

bool IsDamage(int code) {
    // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xFF is
    // 11, SQLITE_CORRUPT.
    code &= 0xFF;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT || code == SQLITE_FORMAT ||
           code == SQLITE_SCHEMA || code == SQLITE_ERROR;  // a table of another shape
}

// SQLite never treats TEXT and BLOB as equal, even with the same bytes. Put and Delete therefore
// both bind keys here, so one key gets one type and Delete finds the row Put wrote. SQLITE_STATIC
// makes no copy: `bytes` must live until the statement has been stepped.
int BindBytes(sqlite3_stmt* st, int index, const std::string& bytes) {
    if (utf8::IsValid(bytes))
        return sqlite3_bind_text(st, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
    return sqlite3_bind_blob(st, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_STATIC);
}

// TEXT or BLOB bytes of a column; nullopt for the other types.
std::optional<std::string> ColumnBytes(sqlite3_stmt* st, int column) {
    int type = sqlite3_column_type(st, column);
    if (type != SQLITE_TEXT && type != SQLITE_BLOB) return std::nullopt;
    const void* data = type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_column_text(st, column))
                                           : sqlite3_column_blob(st, column);
    // Asked for after the text or blob call, so that the size belongs to the form just fetched.
    // SQLite gives a null pointer for an empty blob, which is why null below means an empty string
    // and not an error. The bytes are copied because the pointer dies with the next step.
    int size = sqlite3_column_bytes(st, column);
    if (!data || size <= 0) return std::string();
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

// Expects the column order of the SELECT in ReadRows: key 0, kind 1, value 2. What it throws is
// caught there and makes the whole file Unreadable; no row is skipped.
Value RowValue(sqlite3_stmt* st) {
    auto kind = ColumnBytes(st, 1);
    if (!kind) throw std::runtime_error("a row whose kind is not text");
    int type = sqlite3_column_type(st, 2);
    if (*kind == "int") {
        if (type != SQLITE_INTEGER) throw std::runtime_error("an int row whose value is not an integer");
        sqlite3_int64 v = sqlite3_column_int64(st, 2);
        // SQLite integers have 64 bits. 2147483648 is refused here, where a bare cast would turn
        // it into another number.
        if (v < INT_MIN || v > INT_MAX) throw std::runtime_error("an int row out of range");
        return static_cast<int>(v);
    }
    if (*kind == "float") {
        if (type != SQLITE_FLOAT && type != SQLITE_INTEGER)
            throw std::runtime_error("a float row whose value is not a number");
        return sqlite3_column_double(st, 2);
    }
    if (*kind == "string") {
        auto text = ColumnBytes(st, 2);
        if (!text) throw std::runtime_error("a string row whose value is not text");
        return std::move(*text);
    }
    throw std::runtime_error("a row of unknown kind \"" + *kind + "\"");
}

bool HasDatabaseHeader(const std::filesystem::path& file) {
    static constexpr char kMagic[] = "SQLite format 3";  // and its NUL: 16 bytes
    char header[100];
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return true;  // let SQLite say what is wrong
    ssize_t n = ::pread(fd, header, sizeof header, 0);
    ::close(fd);
    // The first 100 bytes are SQLite's file header, so a shorter file is no database even if it
    // starts with the right text. sizeof kMagic counts the NUL, hence 16 bytes are compared.
    return n == static_cast<ssize_t>(sizeof header) && std::memcmp(header, kMagic, sizeof kMagic) == 0;
}

class Statement {
  public:
    // A failed prepare leaves st_ null, which sqlite3_finalize accepts, so callers need only look
    // at code() before stepping.
    Statement(sqlite3* db, const char* sql) { code_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return st_; }
    int code() const { return code_; }

  private:
    sqlite3_stmt* st_ = nullptr;
    int code_;
};

// A file: URI for `path`, with every byte that means something in a URI escaped.
std::string FileUri(const std::filesystem::path& path, const char* query) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // The unsigned type matters: a byte such as 0xC3 gives the indexes 12 and 3, thus "%C3", where
    // a negative char would index outside kHex. A '?' (0x3F) becomes "%3F"; left as it is, it
    // would end the path and begin the query.
    for (unsigned char c : path.string()) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri + "?" + query;
}

// SQLite calls this after each commit in WAL mode with the number of pages now in the -wal, a
// total and not an increase. Any other return value would be reported as an error of a commit that
// already stands.
int OnWalCommit(void* frames, sqlite3*, const char*, int count) {
    *static_cast<int*>(frames) = count;
    return SQLITE_OK;
}

}  // namespace

// The tests go from the surest evidence to the weakest: the errno and SQLite's own code, then the
// state of the folder, then the process limit. Callers that failed before SQLite was involved pass
// 0 as sqliteCode, and an empty folder skips the folder tests.
Failure ClassifyFailure(int sqliteCode, int systemErrno, const std::filesystem::path& folder) {
    if (systemErrno == ENOSPC || systemErrno == EDQUOT || systemErrno == EFBIG ||
        (sqliteCode & 0xFF) == SQLITE_FULL)
        return Failure::DiskFull;
    if (systemErrno == EROFS || systemErrno == EACCES || systemErrno == EPERM ||
        (sqliteCode & 0xFF) == SQLITE_READONLY)
        return Failure::ReadOnly;
    // SQLite does not always keep the errno of a failed write: ask the folder itself.
    struct statvfs fs {};
    if (!folder.empty() && ::statvfs(folder.c_str(), &fs) == 0) {
        if ((fs.f_flag & ST_RDONLY) != 0) return Failure::ReadOnly;
        // Space open to ordinary users, in bytes: 15 free blocks of 4096 are 61440, below 65536,
        // so the disk counts as full; 16 blocks do not.
        if (static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < 64 * 1024) return Failure::DiskFull;
    }
    if (!folder.empty() && ::access(folder.c_str(), W_OK) != 0 && (errno == EACCES || errno == EROFS))
        return Failure::ReadOnly;
    rlimit limit{};
    if ((sqliteCode & 0xFF) == SQLITE_IOERR && ::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY)
        return Failure::DiskFull;  // a file-size limit is a full disk to this process
    return Failure::DiskError;
}

Database::~Database() {
    Close();
}

void Database::Close() {
    // Closing the last connection folds the -wal into the file and removes it.
    sqlite3_finalize(put_);
    // Statements go before their connection, since sqlite3_close_v2 puts off the real closing
    // while one is left. Finalizing null does nothing, and the pointers are cleared, so Close may
    // be called repeatedly.
    sqlite3_finalize(delete_);
    put_ = delete_ = nullptr;
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

std::string Database::LastError() const {
    return db_ ? std::string(sqlite3_errmsg(db_)) : std::string("no database");
}

// Reads the error of the latest call on the connection, so it has to come before a ROLLBACK or
// Close replaces or drops it.
void Database::NoteFailure() {
    failure_ =
        db_ ? ClassifyFailure(sqlite3_extended_errcode(db_), sqlite3_system_errno(db_), FolderOf(file_))
            : Failure::DiskError;
}

bool Database::Exec(const char* sql, std::string* error) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    NoteFailure();
    *error = message ? message : LastError();
    // sqlite3_exec allocates the message, and it is ours to free; null is accepted.
    sqlite3_free(message);
    return false;
}

namespace {
// What lies at `file` before SQLite opens it; Ok when it may be opened.
Database::OpenResult CheckFile(const std::filesystem::path& file, const struct stat& st, std::string* error) {
    // Both callers fill `st` with lstat, so a symbolic link shows up as itself and is refused as
    // not a regular file. An empty file passes: SQLite takes it for a new database, and Open makes
    // exactly such a file.
    if (S_ISDIR(st.st_mode)) {
        *error = "a folder is in its place";
        return Database::OpenResult::Unusable;
    }
    if (!S_ISREG(st.st_mode)) {
        *error = "it is not a regular file";
        return Database::OpenResult::Unusable;
    }
    // Not ours at all: said before SQLite opens it, which could reset a -wal beside it.
    if (st.st_size > 0 && !HasDatabaseHeader(file)) {
        *error = "it is not an SQLite database";
        return Database::OpenResult::Unreadable;
    }
    return Database::OpenResult::Ok;
}
}  // namespace

// With null `values` only the presence of the table is checked. An empty database succeeds with
// hasTable false. On failure the map is cleared, so a caller never sees half the rows.
bool Database::ReadRows(std::map<std::string, Value>* values, bool* hasTable, OpenResult* result,
                        std::string* error) {
    auto fail = [&](int rc, std::string message) {
        NoteFailure();
        *error = std::move(message);
        *result = IsDamage(rc) ? OpenResult::Unreadable : OpenResult::Unusable;
        if (values) values->clear();
        return false;
    };
    *hasTable = false;
    {
        Statement tables(db_, "SELECT name FROM sqlite_master WHERE type = 'table' OR type = 'view'");
        if (tables.code() != SQLITE_OK) return fail(tables.code(), LastError());
        int rc;
        int others = 0;
        while ((rc = sqlite3_step(tables.get())) == SQLITE_ROW) {
            auto name = ColumnBytes(tables.get(), 0);
            if (name && *name == "prefs")
                *hasTable = true;
            else
                ++others;
        }
        if (rc != SQLITE_DONE) return fail(rc, LastError());
        // Tables without prefs among them mean another program's database: SQLITE_NOTADB makes it
        // Unreadable. Other tables beside prefs do no harm.
        if (!*hasTable && others > 0) return fail(SQLITE_NOTADB, "a database without a prefs table");
    }
    if (values) values->clear();
    if (values && *hasTable) {
        Statement select(db_, "SELECT key, kind, value FROM prefs");
        if (select.code() != SQLITE_OK) return fail(select.code(), LastError());
        int rc;
        try {
            while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
                auto key = ColumnBytes(select.get(), 0);
                // SQLite allows NULL in a TEXT primary key, so this can happen in a table of the
                // right shape.
                if (!key) throw std::runtime_error("a key that is neither text nor blob");
                // The primary key does not rule out duplicates here: TEXT 'a' and BLOB x'61' are
                // two keys to SQLite but the same std::string.
                if (!values->emplace(std::move(*key), RowValue(select.get())).second)
                    throw std::runtime_error("a key stored twice");
            }
        } catch (const std::exception& e) {
            return fail(SQLITE_CORRUPT, e.what());
        }
        if (rc != SQLITE_DONE) return fail(rc, LastError());
    }
    return true;
}

Database::OpenResult Database::Open(const std::filesystem::path& file, bool create,
                                    std::map<std::string, Value>* values, std::string* error) {
    Close();
    file_ = file;
    failure_ = Failure::None;
    // SQLite gives the -wal and -shm files the mode of the database: make that owner-only first.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT || !create) {
            // Saved at once, because the system calls inside ClassifyFailure may change errno
            // before the text is made.
            const int why = errno;
            failure_ = ClassifyFailure(0, why, FolderOf(file));
            *error = ErrorText(why);
            return OpenResult::Unusable;
        }
        int fd =
            ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        // The umask can take bits away from the mode given to open; fchmod sets exactly 0600.
        // O_EXCL above makes the call fail if something has appeared at the path since lstat.
        if (fd < 0 || ::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
            const int why = errno;
            failure_ = ClassifyFailure(0, why, FolderOf(file));
            *error = "cannot create it: " + ErrorText(why);
            if (fd >= 0) ::close(fd);
            return OpenResult::Unusable;
        }
        ::close(fd);
    } else {
        if (auto checked = CheckFile(file, st, error); checked != OpenResult::Ok) {
            failure_ = Failure::DiskError;
            return checked;
        }
        // 0644 & 077 is 044, so others could read it and it becomes 0600; a file already at 0600
        // is left alone.
        if ((st.st_mode & 077) != 0) ::chmod(file.c_str(), S_IRUSR | S_IWUSR);
    }
    for (const char* companion : {"-wal", "-shm"}) {
        const std::string path = file.string() + companion;
        if (::stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
            ::chmod(path.c_str(), S_IRUSR | S_IWUSR);
    }

    // There is no SQLITE_OPEN_CREATE: the file exists by now, with the mode set above. Even a
    // failed open normally leaves a handle, from which `fail` takes the reason before closing it.
    int code = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
    auto fail = [&](int rc, std::string message) {
        NoteFailure();
        *error = std::move(message);
        Close();
        return IsDamage(rc) ? OpenResult::Unreadable : OpenResult::Unusable;
    };
    if (code != SQLITE_OK) return fail(code, LastError());
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold the write lock for a moment.
    sqlite3_busy_timeout(db_, 2000);
    // Read before anything is written, so that a file that is not ours is moved aside as it was.
    bool hasTable = false;
    OpenResult result = OpenResult::Ok;
    if (!ReadRows(values, &hasTable, &result, error)) {
        Close();
        return result;
    }
    // A new file gets small pages: a save writes each page it touches whole into the -wal, and a
    // move touches a few small values in different pages. An existing file keeps its page size.
    if (!hasTable) {
        // This has to come before the WAL switch and the table, since the page size is fixed from
        // then on. A refusal costs only efficiency, so it is ignored.
        std::string ignored;
        Exec(kNewPageSize, &ignored);
    }
    {
        Statement mode(db_, "PRAGMA journal_mode=WAL");
        int rc = mode.code() == SQLITE_OK ? sqlite3_step(mode.get()) : mode.code();
        if (rc != SQLITE_ROW) return fail(rc, LastError());
        auto text = ColumnBytes(mode.get(), 0);
        // When SQLite cannot switch, it may report no error and return the mode still in force,
        // such as "delete"; only the text tells.
        if (!text || *text != "wal") return fail(SQLITE_CANTOPEN, "the journal cannot be switched to WAL");
    }
    std::string message;
    if (!Exec("PRAGMA synchronous=FULL", &message)) return fail(sqlite3_errcode(db_), message);
    if (!hasTable && !Exec(kCreateTable, &message)) return fail(sqlite3_errcode(db_), message);
    // Prepared after the table exists, as SQLite checks names at this point. Without `values` no
    // row has been read, so a prefs table lacking a column is first noticed here, as SQLITE_ERROR
    // and thus Unreadable.
    if (sqlite3_prepare_v2(db_, kPut, -1, &put_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kDelete, -1, &delete_, nullptr) != SQLITE_OK)
        return fail(sqlite3_errcode(db_), LastError());
    // Our hook replaces the automatic checkpoint: Commit bounds the -wal itself. A reset -wal is cut
    // back to the limit, not to nothing, so its blocks stay ours for the next commits.
    const std::string limit = "PRAGMA journal_size_limit=" + std::to_string(walLimit_);
    if (!Exec(limit.c_str(), &message)) return fail(sqlite3_errcode(db_), message);
    {
        // Read back because an existing file may use another size; InTransaction multiplies the
        // frame count by it.
        Statement size(db_, "PRAGMA page_size");
        if (size.code() == SQLITE_OK && sqlite3_step(size.get()) == SQLITE_ROW)
            pageSize_ = sqlite3_column_int(size.get(), 0);
    }
    walFrames_ = 0;
    // SQLite keeps the address of walFrames_, so the object must stay where it is while open; the
    // deleted copy operations ensure that. Frames left by an earlier run enter the count at the
    // next commit.
    sqlite3_wal_hook(db_, OnWalCommit, &walFrames_);
    return OpenResult::Ok;
}

Database::OpenResult Database::ReadOnly(const std::filesystem::path& file,
                                        std::map<std::string, Value>* values, std::string* error) {
    Close();
    file_ = file;
    failure_ = Failure::None;
    values->clear();
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return OpenResult::Ok;  // nothing saved yet
        const int why = errno;
        failure_ = ClassifyFailure(0, why, FolderOf(file));
        *error = ErrorText(why);
        return OpenResult::Unusable;
    }
    if (auto checked = CheckFile(file, st, error); checked != OpenResult::Ok) return checked;
    // Without a -wal, or with an empty one, the file alone holds everything and is read as it is,
    // making nothing beside it. A -wal may hold the latest commits (a crash, or the game running):
    // a read-only connection reads them through the -shm index.
    struct stat wal {};
    const bool walExists = ::stat((file.string() + "-wal").c_str(), &wal) == 0;
    const bool walHolds = walExists && wal.st_size > 0;
    std::vector<std::string> names;
    if (walExists) names.push_back(file.string());
    // An immutable open ignores the -wal. No -wal: only this name is tried. Empty -wal: the plain
    // path first, then this. A -wal with content: the plain path alone, so a failure ends as
    // Unusable rather than as old values.
    if (!walHolds) names.push_back(FileUri(file, "immutable=1"));
    std::string first;
    OpenResult result = OpenResult::Unusable;
    for (size_t attempt = 0; attempt < names.size(); ++attempt) {
        const std::string& name = names[attempt];
        int code = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (code == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, 2000);
            bool hasTable = false;
            // sqlite3_open_v2 hardly touches the file, so most problems appear only in this read.
            if (ReadRows(values, &hasTable, &result, error)) result = OpenResult::Ok;
        } else {
            NoteFailure();
            *error = LastError();
            result = OpenResult::Unusable;
        }
        Close();
        // Both Ok and Unreadable settle the matter; only Unusable is worth the next name. If all
        // fail, the first attempt's message is reported.
        if (result != OpenResult::Unusable) return result;
        if (attempt == 0) first = *error;
    }
    *error = first;
    return result;
}

// A closed database has nothing to fold and counts as success. PASSIVE folds what it can without
// waiting for other connections; TRUNCATE waits for them, within the busy timeout.
bool Database::Checkpoint(bool truncate, std::string* error) {
    if (!db_) return true;
    int rc = sqlite3_wal_checkpoint_v2(
        db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        walFrames_ = 0;
        return true;
    }
    NoteFailure();
    *error = LastError();
    return false;
}

// Each bind runs only if the one before succeeded, so rc holds the first failure. The bindings
// point into `key` and `value`, which must outlive the step.
bool Database::Put(const std::string& key, const Value& value, std::string* error) {
    sqlite3_reset(put_);
    sqlite3_clear_bindings(put_);
    int rc = BindBytes(put_, 1, key);
    if (const auto* text = std::get_if<std::string>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(put_, 2, "string", -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = BindBytes(put_, 3, *text);
    } else if (const auto* number = std::get_if<int>(&value)) {
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(put_, 2, "int", -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_int(put_, 3, *number);
    } else {
        if (rc == SQLITE_OK) rc = sqlite3_bind_text(put_, 2, "float", -1, SQLITE_STATIC);
        if (rc == SQLITE_OK) rc = sqlite3_bind_double(put_, 3, std::get<double>(value));
    }
    if (rc == SQLITE_OK) rc = sqlite3_step(put_);
    // The reset ends the statement before COMMIT, and after a failed step it leaves that step's
    // error in the connection for NoteFailure and LastError.
    sqlite3_reset(put_);
    if (rc == SQLITE_DONE) return true;
    NoteFailure();
    *error = LastError();
    return false;
}

bool Database::Delete(const std::string& key, std::string* error) {
    sqlite3_reset(delete_);
    int rc = BindBytes(delete_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(delete_);
    sqlite3_reset(delete_);
    // SQLITE_DONE also comes back when no row matched, so deleting an unknown key succeeds.
    if (rc == SQLITE_DONE) return true;
    NoteFailure();
    *error = LastError();
    return false;
}

bool Database::InTransaction(const std::function<bool()>& body, std::string* error) {
    if (!db_) {
        *error = "the database is not open";
        return false;
    }
    // IMMEDIATE takes the write lock now, so waiting for another process happens here and not
    // halfway through the body.
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    // A body that returns false skips COMMIT and must have set *error itself. With the default
    // limit, half is 131072 bytes: at 2048 bytes a page, 64 frames are exactly that and stay, 65
    // are folded. A negative limit turns folding off.
    if (body() && Exec("COMMIT", error)) {
        // The commit stands whatever the checkpoint does: a failed one is tried after the next.
        std::string ignored;
        // Folded at half the limit, the -wal never needs to grow past it: it keeps its blocks.
        if (walLimit_ >= 0 && static_cast<long long>(walFrames_) * pageSize_ > walLimit_ / 2)
            Checkpoint(false, &ignored);
        return true;
    }
    // A failed COMMIT may have rolled back already; otherwise nothing of this transaction stays.
    if (!sqlite3_get_autocommit(db_)) {
        std::string ignored;
        Exec("ROLLBACK", &ignored);
    }
    return false;
}

bool Database::Commit(const Changes& changes, std::string* error) {
    return InTransaction(
        [&] {
            for (const auto& [key, value] : changes) {
                // An empty optional means delete. The first failure stops the loop, and the
                // rollback undoes the changes already made.
                if (!(value ? Put(key, *value, error) : Delete(key, error))) return false;
            }
            return true;
        },
        error);
}

bool Database::ReplaceAll(const std::map<std::string, Value>& values, std::string* error) {
    return InTransaction(
        [&] {
            // Runs in the same transaction as the inserts, so a failure in any of them brings the
            // old rows back. An empty map leaves an empty table.
            if (!Exec("DELETE FROM prefs", error)) return false;
            for (const auto& [key, value] : values) {
                if (!Put(key, value, error)) return false;
            }
            return true;
        },
        error);
}

}  // namespace engine::prefs
