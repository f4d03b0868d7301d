#pragma once
// One SQL connection behind a narrow interface, with two back ends: SQLite (a file, the default) and
// PostgreSQL (a libpq URL, shared by several server instances). Statements take bound parameters
// only ("?" in the text), are prepared once and cached by the address of their literal; a
// transaction rolls back unless committed.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace bpserver {

// A transaction lost a race with another one (PostgreSQL's serialization failures): running the
// request again from the start is safe and will see the winner's result.
struct RetryableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The database cannot be reached right now; the next request tries to reconnect.
struct UnavailableError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class StatementImpl {
  public:
    virtual ~StatementImpl() = default;
    virtual void Bind(int index, std::int64_t value) = 0;
    virtual void Bind(int index, std::string_view value) = 0;
    virtual void Bind(int index, double value) = 0;
    virtual void BindNull(int index) = 0;
    virtual bool Step() = 0;  // true while a row is available; throws on an error
    virtual std::int64_t Int(int column) const = 0;
    virtual double Real(int column) const = 0;
    virtual std::string Text(int column) const = 0;
    virtual bool IsNull(int column) const = 0;
    virtual void Reset() = 0;  // after use, ready for the next
};

class Statement {
  public:
    explicit Statement(StatementImpl& impl) : _impl(impl) {}
    ~Statement() { _impl.Reset(); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value) {
        _impl.Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, std::string_view value) {
        _impl.Bind(index, value);
        return *this;
    }
    Statement& Bind(int index, double value) {
        _impl.Bind(index, value);
        return *this;
    }
    Statement& BindNull(int index) {
        _impl.BindNull(index);
        return *this;
    }
    bool Step() { return _impl.Step(); }
    std::int64_t Int(int column) const { return _impl.Int(column); }
    double Real(int column) const { return _impl.Real(column); }
    std::string Text(int column) const { return _impl.Text(column); }
    bool IsNull(int column) const { return _impl.IsNull(column); }

  private:
    StatementImpl& _impl;
};

class Database {
  public:
    enum class Kind { Sqlite, Postgres };

    // "postgresql://…" or "postgres://…" opens PostgreSQL; anything else is an SQLite file
    // (":memory:" for tests and fuzzing). Throws with one readable line when it cannot.
    static std::unique_ptr<Database> Open(const std::string& target);
    // For reports: an SQLite file must exist, is neither created nor locked against a running
    // server, and this connection cannot write to it.
    static std::unique_ptr<Database> OpenForReading(const std::string& target);
    static bool IsPostgresUrl(std::string_view target);
    // The target as it may be shown: a URL's password is masked.
    static std::string Shown(const std::string& target);

    virtual ~Database() = default;
    virtual Kind GetKind() const = 0;
    virtual void Exec(const char* sql) = 0;  // fixed schema text only, never built from input
    Statement Prepare(const char* sql) { return Statement(PrepareImpl(sql)); }
    virtual int Changes() const = 0;         // rows the last statement changed
    virtual std::int64_t UserVersion() = 0;  // the schema version kept in the database
    virtual void SetUserVersion(int version) = 0;

    class Transaction {
      public:
        explicit Transaction(Database& db) : _db(db) { _db.BeginTx(); }
        ~Transaction() {
            if (!_done) _db.RollbackTx();
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit() {
            _db.CommitTx();
            _done = true;
        }

      private:
        Database& _db;
        bool _done = false;
    };

  protected:
    virtual StatementImpl& PrepareImpl(const char* sql) = 0;
    virtual void BeginTx() = 0;
    virtual void CommitTx() = 0;
    virtual void RollbackTx() noexcept = 0;
};

std::unique_ptr<Database> OpenSqlite(const std::string& path, bool readOnly = false);
std::unique_ptr<Database> OpenPostgres(const std::string& url);

}  // namespace bpserver
