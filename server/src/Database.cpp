#include "Database.h"

#include <sqlite3.h>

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

class SqliteDatabase final : public Database {
  public:
    explicit SqliteDatabase(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &_db,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            std::string msg =
                "cannot open database " + path + ": " + (_db ? sqlite3_errmsg(_db) : "out of memory");
            sqlite3_close(_db);
            throw std::runtime_error(msg);
        }
        sqlite3_busy_timeout(_db, 2000);
        // The server is the database's only process: an exclusive lock taken once spares the file
        // locks every transaction would otherwise take. WAL with NORMAL sync keeps every commit
        // durable against a crash of the process and fast enough that each request is its own
        // transaction.
        Exec("PRAGMA locking_mode=EXCLUSIVE");
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Exec("PRAGMA foreign_keys=ON");
    }
    ~SqliteDatabase() override {
        _cache.clear();
        sqlite3_close(_db);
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
    void BeginTx() override { Exec("BEGIN IMMEDIATE"); }
    void CommitTx() override { Exec("COMMIT"); }
    void RollbackTx() noexcept override { sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr); }

  private:
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, std::unique_ptr<SqliteStatement>> _cache;  // by the literal's address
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

std::unique_ptr<Database> OpenSqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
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

}  // namespace bpserver
