#include "Database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace bpserver {

Statement::Statement(Database& db, sqlite3_stmt* stmt) : _db(db), _stmt(stmt) {}

Statement::~Statement() {
    sqlite3_reset(_stmt);
    sqlite3_clear_bindings(_stmt);
}

Statement& Statement::Bind(int index, std::int64_t value) {
    if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) _db.Fail("bind");
    return *this;
}

Statement& Statement::Bind(int index, std::string_view value) {
    if (sqlite3_bind_text64(_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8) !=
        SQLITE_OK) {
        _db.Fail("bind");
    }
    return *this;
}

Statement& Statement::Bind(int index, double value) {
    if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK) _db.Fail("bind");
    return *this;
}

bool Statement::Step() {
    const int rc = sqlite3_step(_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    _db.Fail("step");
}

std::int64_t Statement::Int(int column) const {
    return sqlite3_column_int64(_stmt, column);
}
double Statement::Real(int column) const {
    return sqlite3_column_double(_stmt, column);
}
bool Statement::IsNull(int column) const {
    return sqlite3_column_type(_stmt, column) == SQLITE_NULL;
}

std::string Statement::Text(int column) const {
    const auto* text = sqlite3_column_text(_stmt, column);
    if (text == nullptr) return {};
    return {reinterpret_cast<const char*>(text),
            static_cast<std::size_t>(sqlite3_column_bytes(_stmt, column))};
}

Database::Database(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string msg =
            "cannot open database " + path + ": " + (_db ? sqlite3_errmsg(_db) : "out of memory");
        sqlite3_close(_db);
        throw std::runtime_error(msg);
    }
    sqlite3_busy_timeout(_db, 2000);
    // WAL with NORMAL sync keeps every commit durable against a crash of the process and fast enough
    // that each request can be its own transaction.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=NORMAL");
    Exec("PRAGMA foreign_keys=ON");
}

Database::~Database() {
    for (auto& [sql, stmt] : _cache)
        sqlite3_finalize(stmt);
    sqlite3_close(_db);
}

void Database::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(_db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string msg = std::string("sql failed: ") + (err ? err : "?");
        sqlite3_free(err);
        throw std::runtime_error(msg);
    }
}

Statement Database::Prepare(const char* sql) {
    auto it = _cache.find(sql);
    if (it == _cache.end()) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(_db, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail("prepare");
        it = _cache.emplace(sql, stmt).first;
    }
    return Statement(*this, it->second);
}

std::int64_t Database::LastInsertId() const {
    return sqlite3_last_insert_rowid(_db);
}
std::int64_t Database::UserVersion() {
    auto st = Prepare("PRAGMA user_version");
    return st.Step() ? st.Int(0) : 0;
}

void Database::SetUserVersion(int version) {
    // A pragma takes no bound parameters; the number is the server's own.
    Exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

int Database::Changes() const {
    return sqlite3_changes(_db);
}

void Database::Fail(const char* what) const {
    throw std::runtime_error(std::string("sqlite ") + what + ": " + sqlite3_errmsg(_db));
}

Database::Transaction::Transaction(Database& db) : _db(db) {
    _db.Exec("BEGIN IMMEDIATE");
}

Database::Transaction::~Transaction() {
    if (!_done) sqlite3_exec(_db._db, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::Commit() {
    _db.Exec("COMMIT");
    _done = true;
}

}  // namespace bpserver
