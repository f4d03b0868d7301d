// The PostgreSQL back end through libpq: one connection, statements prepared once per connection,
// every transaction SERIALIZABLE so that races between instances end in a retry, never in a wrong
// ledger. A connection that breaks fails the request at hand and is reset on the next one.
#include <libpq-fe.h>

#include <charconv>
#include <optional>
#include <unordered_map>
#include <vector>

#include "Database.h"

namespace bpserver {
namespace {

// "?" placeholders become "$1", "$2", …; quoted text is copied as it is.
std::string Numbered(const char* sql, int& count) {
    // For example, "a = ? AND b = '?'" becomes "a = $1 AND b = '?'" with count 1. A doubled quote
    // inside quoted text closes and at once reopens it, so the text stays protected.
    std::string out;
    count = 0;
    char quote = 0;
    for (const char* p = sql; *p != 0; ++p) {
        if (quote != 0) {
            if (*p == quote) quote = 0;
        } else if (*p == '\'' || *p == '"') {
            quote = *p;
        } else if (*p == '?') {
            out += "$" + std::to_string(++count);
            continue;
        }
        out += *p;
    }
    return out;
}

class PgDatabase;

// One prepared statement with its bound values and current result. Binding only stores text; the
// first Step sends it to the server, and later ones walk the rows. PgDatabase's cache owns the
// object and hands it out again for the same SQL.
class PgStatement final : public StatementImpl {
  public:
    PgStatement(PgDatabase& db, std::string name, int params)
        : _db(db), _name(std::move(name)), _values(params) {}
    ~PgStatement() override { Clear(); }
    void Bind(int index, std::int64_t value) override { Set(index, std::to_string(value)); }
    void Bind(int index, std::string_view value) override { Set(index, std::string(value)); }
    void Bind(int index, double value) override {
        char buf[64];
        // Writes the shortest text that reads back as the same double. It adds no terminating
        // zero, so the string below is built from the range.
        const auto r = std::to_chars(buf, buf + sizeof buf, value);
        Set(index, std::string(buf, r.ptr));
    }
    void BindNull(int index) override {
        // Set checks the index first; the reset then turns the empty text into a real NULL, which
        // Run passes as a null pointer.
        Set(index, "");
        _values[static_cast<std::size_t>(index - 1)].reset();
    }
    bool Step() override;
    // Results arrive as text. A NULL column has length 0, so nothing is parsed and v stays 0;
    // IsNull tells the two apart. The column readers need a Step that returned true.
    std::int64_t Int(int column) const override {
        std::int64_t v = 0;
        const char* text = PQgetvalue(_result, _row, column);
        std::from_chars(text, text + PQgetlength(_result, _row, column), v);
        return v;
    }
    double Real(int column) const override {
        double v = 0;
        const char* text = PQgetvalue(_result, _row, column);
        std::from_chars(text, text + PQgetlength(_result, _row, column), v);
        return v;
    }
    std::string Text(int column) const override {
        return {PQgetvalue(_result, _row, column),
                static_cast<std::size_t>(PQgetlength(_result, _row, column))};
    }
    bool IsNull(int column) const override { return PQgetisnull(_result, _row, column) != 0; }
    // Dropping the result makes the next Step execute again. Parameters not bound anew are then
    // sent as NULL, not with their former values.
    void Reset() override {
        Clear();
        for (auto& v : _values)
            v.reset();
    }

  private:
    // Parameters count from 1 as in SQL, the vector from 0. An index of 0 or beyond the
    // placeholder count throws.
    void Set(int index, std::string value) {
        if (index < 1 || index > static_cast<int>(_values.size()))
            throw std::runtime_error("bind: no such parameter");
        _values[static_cast<std::size_t>(index - 1)] = std::move(value);
    }
    void Clear() {
        if (_result != nullptr) PQclear(_result);
        _result = nullptr;
        _row = -1;
    }

    PgDatabase& _db;
    std::string _name;
    std::vector<std::optional<std::string>> _values;
    PGresult* _result = nullptr;
    int _row = -1;
};

class PgDatabase final : public Database {
  public:
    explicit PgDatabase(const std::string& url) : _url(url) {
        _conn = PQconnectdb(url.c_str());
        if (PQstatus(_conn) != CONNECTION_OK) {
            std::string why = PQerrorMessage(_conn);
            while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
                why.pop_back();
            for (auto& c : why)
                if (c == '\n' || c == '\t') c = ' ';
            // PQconnectdb returns an object even when it fails, and the destructor does not run
            // for a constructor that throws. The message had to be copied before this frees it.
            PQfinish(_conn);
            throw std::runtime_error("cannot reach the database " + Shown(url) + ": " + why);
        }
        Exec("SET client_min_messages = warning");
    }
    ~PgDatabase() override {
        _cache.clear();
        PQfinish(_conn);
    }

    Kind GetKind() const override { return Kind::Postgres; }

    // For statements that return no rows: a SELECT ends with another status and makes Check throw.
    // With several statements in one string, Changes reports the count of the last one.
    void Exec(const char* sql) override {
        Connected();
        PGresult* r = PQexec(_conn, sql);
        Check(r, PGRES_COMMAND_OK);
        _changes = Tuples(r);
        PQclear(r);
    }
    int Changes() const override { return _changes; }
    std::int64_t UserVersion() override {
        // Creating the table on demand lets a new database answer 0: MAX over no rows is NULL,
        // which COALESCE replaces.
        Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)");
        auto st = Prepare("SELECT COALESCE(MAX(version), 0) FROM schema_version");
        return st.Step() ? st.Int(0) : 0;
    }
    void SetUserVersion(int version) override {
        Exec("DELETE FROM schema_version");
        Prepare("INSERT INTO schema_version(version) VALUES(?)")
            .Bind(1, static_cast<std::int64_t>(version))
            .Step();
    }

    // Executes a prepared statement; the result stays with the caller.
    PGresult* Run(const std::string& name, const std::vector<std::optional<std::string>>& values) {
        // These pointers refer into values, which must stay unchanged until the call returns.
        // Connected is not called here, because a reset would clear the cache and destroy the
        // statement that is being stepped.
        std::vector<const char*> params;
        params.reserve(values.size());
        for (const auto& v : values)
            params.push_back(v ? v->c_str() : nullptr);
        // The two null arrays and the final 0 select text for parameters and results, the form the
        // column readers parse.
        PGresult* r = PQexecPrepared(_conn, name.c_str(), static_cast<int>(params.size()), params.data(),
                                     nullptr, nullptr, 0);
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        // A SELECT ends with the first status and a plain INSERT with the second. Any other
        // differs from what Check is told to expect, so it always throws and frees r.
        if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) Check(r, PGRES_TUPLES_OK);
        _changes = Tuples(r);
        return r;
    }

  protected:
    StatementImpl& PrepareImpl(const char* sql) override {
        // Comes before the lookup, since a reset empties the cache and would invalidate an
        // iterator already found.
        Connected();
        // The key is the pointer, not the text, so callers must pass string literals or other text
        // that stays in place unchanged. Two users of one literal share a single statement with
        // its bindings and rows.
        auto it = _cache.find(sql);
        if (it == _cache.end()) {
            int count = 0;
            const std::string text = Numbered(sql, count);
            // Names run s0, s1, s2 and stay unique because entries are only ever removed all
            // together, ahead of a new session. A failed prepare adds no entry, so its name is
            // free for the next try.
            const std::string name = "s" + std::to_string(_cache.size());
            PGresult* r = PQprepare(_conn, name.c_str(), text.c_str(), count, nullptr);
            Check(r, PGRES_COMMAND_OK);
            PQclear(r);
            it = _cache.emplace(sql, std::make_unique<PgStatement>(*this, name, count)).first;
        }
        return *it->second;
    }
    void BeginTx() override { Exec("BEGIN ISOLATION LEVEL SERIALIZABLE"); }
    void CommitTx() override { Exec("COMMIT"); }
    void RollbackTx() noexcept override {
        // On a lost connection the server drops the open transaction by itself. This path must not
        // throw, so the result of the ROLLBACK is freed unread.
        if (PQstatus(_conn) != CONNECTION_OK) return;
        PQclear(PQexec(_conn, "ROLLBACK"));
    }

  private:
    // libpq reports the count as text, "3" after an INSERT of three rows and "" for commands
    // without one, which leaves 0.
    static int Tuples(PGresult* r) {
        const char* n = r ? PQcmdTuples(r) : "";
        int v = 0;
        std::from_chars(n, n + std::char_traits<char>::length(n), v);
        return v;
    }

    // A broken connection is reset before the next statement; its prepared statements are gone.
    void Connected() {
        // Reads the state libpq last noted and sends nothing, so a dropped link shows up only
        // after a statement has failed on it.
        if (PQstatus(_conn) == CONNECTION_OK) return;
        // Destroys the statements, so references from an earlier PrepareImpl end here. Their names
        // do not exist in the new session, which also needs its message setting again.
        _cache.clear();
        PQreset(_conn);
        if (PQstatus(_conn) != CONNECTION_OK)
            throw UnavailableError("the database " + Shown(_url) + " cannot be reached");
        PQclear(PQexec(_conn, "SET client_min_messages = warning"));
    }

    // Throws unless `r` has the status expected; consumes `r` when it throws.
    void Check(PGresult* r, ExecStatusType expected) {
        const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
        if (status == expected) return;
        const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
        // The code and the message are copied because PQclear below frees the memory they point
        // into.
        const std::string code = state ? state : "";
        std::string msg = r ? PQresultErrorMessage(r) : PQerrorMessage(_conn);
        while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
            msg.pop_back();
        if (r) PQclear(r);
        // Serialization failures and deadlocks lose a race; a unique key taken meanwhile too.
        if (code == "40001" || code == "40P01" || code == "23505") throw RetryableError("postgresql: " + msg);
        // Reached only when no race was found above. The connection state covers failures that
        // carry no SQLSTATE, while class 08 and 57P01 are the server's own reports of a lost
        // connection or a shutdown.
        if (PQstatus(_conn) != CONNECTION_OK || code.starts_with("08") || code == "57P01")
            throw UnavailableError("the database " + Shown(_url) + " went away: " + msg);
        throw std::runtime_error("postgresql: " + msg);
    }

    std::string _url;
    PGconn* _conn = nullptr;
    int _changes = 0;
    std::unordered_map<const char*, std::unique_ptr<PgStatement>> _cache;  // by the literal's address
};

// The first call executes, and each call moves one row on: a result of two rows gives true, true,
// false. A statement without rows has done its work although this returns false.
bool PgStatement::Step() {
    if (_result == nullptr) {
        _result = _db.Run(_name, _values);
        _row = -1;
    }
    return ++_row < PQntuples(_result);
}

}  // namespace

std::unique_ptr<Database> OpenPostgres(const std::string& url) {
    return std::make_unique<PgDatabase>(url);
}

}  // namespace bpserver
