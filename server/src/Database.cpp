#include "Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace bpserver {
namespace {

class SqliteDatabase;

class SqliteStatement final : public StatementImpl {
  public:
    SqliteStatement(SqliteDatabase& db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}
    ~SqliteStatement() override { sqlite3_finalize(_stmt); }
    void Bind(int index, std::int64_t value) override;
    void Bind(int index, std::string_view value) override;
    void Bind(int index, double value) override;
    void BindNull(int index) override {
        if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) Fail();
    }
    bool Step() override;
    std::int64_t Int(int column) const override { return sqlite3_column_int64(_stmt, column); }
    double Real(int column) const override { return sqlite3_column_double(_stmt, column); }
    bool IsNull(int column) const override { return sqlite3_column_type(_stmt, column) == SQLITE_NULL; }
    std::string Text(int column) const override {
        const auto* text = sqlite3_column_text(_stmt, column);
        if (text == nullptr) return {};
        return {reinterpret_cast<const char*>(text),
                static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))};
    }
    void Reset() override {
        sqlite3_reset(_stmt);
        sqlite3_clear_bindings(_stmt);
    }

  private:
    [[noreturn]] void Fail();
    SqliteDatabase& _db;
    sqlite3_stmt* _stmt;
};

// The server is the file's only process: this VFS takes one exclusive lock for the whole process at the
// first access and keeps the log's index in memory, so a transaction makes no fcntl lock calls (two
// to four of them each before), while the checkpoint connection in the same process still shares it.
constexpr const char* kVfs = "unix-excl";

// Copies the write-ahead log into the database on a thread and a connection of its own, so the
// fsyncs a checkpoint needs never hold up the thread that answers requests. Commits themselves do
// not fsync (synchronous=NORMAL): a commit is in the log, in the kernel's page cache, before the
// reply goes out, so a killed server loses nothing it answered.
class Checkpointer {
  public:
    explicit Checkpointer(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, kVfs) !=
            SQLITE_OK) {
            std::string msg = "cannot open database " + path +
                              " for checkpoints: " + (_db ? sqlite3_errmsg(_db) : "out of memory");
            sqlite3_close(_db);
            throw std::runtime_error(msg);
        }
        sqlite3_busy_timeout(_db, 2000);
        // The log is synced before it is copied and the database after: a power cut mid-copy
        // keeps both recoverable.
        sqlite3_exec(_db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        _thread = std::thread([this] { Run(); });
    }
    ~Checkpointer() {
        {
            std::lock_guard lock(_mutex);
            _stop = true;
        }
        _wake.notify_one();
        _thread.join();
        sqlite3_close(_db);
    }
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    void Wake() {
        {
            std::lock_guard lock(_mutex);
            _due = true;
        }
        _wake.notify_one();
    }

  private:
    void Run() {
        std::unique_lock lock(_mutex);
        for (;;) {
            _wake.wait(lock, [this] { return _due || _stop; });
            if (_stop) return;
            _due = false;
            lock.unlock();
            // Commits go on during a copy; more rounds, each shorter, often find the log fully copied,
            // and then the next commit starts it again from the beginning instead of growing it.
            for (int round = 0; round < kRounds; ++round) {
                int logFrames = 0;
                int copied = 0;
                if (sqlite3_wal_checkpoint_v2(_db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) !=
                        SQLITE_OK ||
                    copied >= logFrames)
                    break;
            }
            lock.lock();
        }
    }

    static constexpr int kRounds = 64;
    sqlite3* _db = nullptr;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _due = false;
    bool _stop = false;
    std::thread _thread;
};

class SqliteDatabase final : public Database {
  public:
    SqliteDatabase(const std::string& path, bool readOnly) {
        const int mode = readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        if (sqlite3_open_v2(path.c_str(), &_db, mode | SQLITE_OPEN_NOMUTEX, kVfs) != SQLITE_OK) {
            std::string msg =
                "cannot open database " + path + ": " + (_db ? sqlite3_errmsg(_db) : "out of memory");
            sqlite3_close(_db);
            throw std::runtime_error(msg);
        }
        sqlite3_busy_timeout(_db, 2000);
        // The first statement reads the file: one that is no database says so here, naming it.
        if (const int rc = sqlite3_exec(_db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            rc != SQLITE_OK) {
            // A running server holds its file alone (no other process may read it meanwhile).
            std::string msg =
                "cannot open database " + path + ": " +
                (rc == SQLITE_BUSY ? std::string("it is in use by a running server; stop it first")
                                   : sqlite3_errmsg(_db));
            sqlite3_close(_db);
            throw std::runtime_error(msg);
        }
        if (readOnly) return;  // a reader: no lock kept, no settings that write
        HoldFile(path);
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
        // A fully copied log starts again from its beginning; one that grew far under load is cut
        // back (a truncation waits on the disk, so not every time).
        Exec("PRAGMA journal_size_limit=100663296");
        if (InWal()) {
            // Checkpoints move to their own thread; this connection copies only when that thread
            // falls far behind, so the log stays bounded whatever the load.
            sqlite3_wal_autocheckpoint(_db, 0);
            _checkpointer = std::make_unique<Checkpointer>(path);
            sqlite3_wal_hook(_db, &SqliteDatabase::OnCommit, this);
        }
    }
    ~SqliteDatabase() override {
        _checkpointer.reset();
        _cache.clear();
        sqlite3_close(_db);
        if (_fileLock >= 0) ::close(_fileLock);  // after every SQLite handle: closing drops POSIX locks
    }

    Kind GetKind() const override { return Kind::Sqlite; }

    void Exec(const char* sql) override {
        char* err = nullptr;
        if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
            std::string msg = std::string("sql failed: ") + (err ? err : "?");
            sqlite3_free(err);
            throw std::runtime_error(msg);
        }
    }
    int Changes() const override { return sqlite3_changes(_db); }
    std::int64_t UserVersion() override {
        auto st = Prepare("PRAGMA user_version");
        return st.Step() ? st.Int(0) : 0;
    }
    void SetUserVersion(int version) override {
        // A pragma takes no bound parameters; the number is the server's own.
        Exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
    }
    [[noreturn]] void Fail(const char* what) const {
        throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(_db));
    }

  protected:
    StatementImpl& PrepareImpl(const char* sql) override {
        auto it = _cache.find(sql);
        if (it == _cache.end()) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
            it = _cache.emplace(sql, std::make_unique<SqliteStatement>(*this, stmt)).first;
        }
        return *it->second;
    }
    // Prepared once like every other statement: sqlite3_exec would compile the text each time.
    void BeginTx() override { RunCached("BEGIN IMMEDIATE"); }
    void CommitTx() override { RunCached("COMMIT"); }
    void RollbackTx() noexcept override {
        try {
            RunCached("ROLLBACK");
        } catch (const std::exception&) {
            sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);  // e.g. nothing left to roll back
        }
    }

  private:
    // A log restarted from its beginning costs one sync of its header here, before the reply: letting
    // it reach 64 MiB before a background copy keeps those syncs seconds apart under load.
    static constexpr int kWakePages = 16384;    // the log's size (pages) that starts a background copy
    static constexpr int kInlinePages = 65536;  // past this the copy runs here, before the reply

    // The server is the database's only process: a second one on the same file refuses to start.
    // An flock, apart from SQLite's own locks, so that checkpoints can run on a second connection.
    void HoldFile(const std::string& path) {
        if (path.empty() || path == ":memory:") return;
        _fileLock = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (_fileLock < 0) return;
        if (::flock(_fileLock, LOCK_EX | LOCK_NB) != 0) {
            sqlite3_close(_db);
            ::close(_fileLock);
            _fileLock = -1;
            throw std::runtime_error("the database " + path + " is in use by another server process");
        }
    }

    void RunCached(const char* sql) {
        auto st = Prepare(sql);
        while (st.Step()) {
        }
    }

    bool InWal() {
        auto st = Prepare("PRAGMA journal_mode");
        return st.Step() && st.Text(0) == "wal";
    }

    static int OnCommit(void* self, sqlite3* db, const char*, int pages) {
        if (pages >= kInlinePages) {
            sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else if (pages >= kWakePages) {
            static_cast<SqliteDatabase*>(self)->_checkpointer->Wake();
        }
        return SQLITE_OK;
    }

    sqlite3* _db = nullptr;
    int _fileLock = -1;
    std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> _cache;  // by the literal's address
    std::unique_ptr<Checkpointer> _checkpointer;
};

void SqliteStatement::Fail() {
    _db.Fail("bind");
}

void SqliteStatement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) _db.Fail("bind");
}

void SqliteStatement::Bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        _db.Fail("bind");
    }
}

void SqliteStatement::Bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK) _db.Fail("bind");
}

bool SqliteStatement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    _db.Fail("step");
}

}  // namespace

std::unique_ptr<Database> OpenSqlite(const std::string& path, bool readOnly) {
    return std::make_unique<SqliteDatabase>(path, readOnly);
}

bool Database::IsPostgresUrl(std::string_view target) {
    return target.starts_with("postgresql://") || target.starts_with("postgres://");
}

std::string Database::Shown(const std::string& target) {
    if (!IsPostgresUrl(target)) return target;
    // scheme://user:password@host… → scheme://user:***@host…
    const auto scheme = target.find("://") + 3;
    const auto at = target.find('@', scheme);
    const auto colon = target.find(':', scheme);
    if (at == std::string::npos || colon == std::string::npos || colon > at) return target;
    return target.substr(0, colon + 1) + "***" + target.substr(at);
}

std::unique_ptr<Database> Database::Open(const std::string& target) {
    return IsPostgresUrl(target) ? OpenPostgres(target) : OpenSqlite(target);
}

std::unique_ptr<Database> Database::OpenForReading(const std::string& target) {
    return IsPostgresUrl(target) ? OpenPostgres(target) : OpenSqlite(target, true);
}

}  // namespace bpserver
