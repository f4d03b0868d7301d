#pragma once
// A thin SQLite handle: prepared statements with bound parameters only, cached by their text, and
// transactions that roll back unless committed.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

namespace bpserver {

class Database;

class Statement {
  public:
    Statement(Database& db, sqlite3_stmt* stmt);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, double value);
    bool Step();  // true while a row is available; throws on an error
    std::int64_t Int(int column) const;
    double Real(int column) const;
    std::string Text(int column) const;
    bool IsNull(int column) const;

  private:
    Database& _db;
    sqlite3_stmt* _stmt;
};

class Database {
  public:
    explicit Database(const std::string& path);  // ":memory:" for tests and fuzzing
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    void Exec(const char* sql);  // fixed schema text only, never built from input
    Statement Prepare(const char* sql);
    std::int64_t LastInsertId() const;
    std::int64_t UserVersion();  // the schema version kept in the file
    void SetUserVersion(int version);
    int Changes() const;
    [[noreturn]] void Fail(const char* what) const;

    class Transaction {
      public:
        explicit Transaction(Database& db);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit();

      private:
        Database& _db;
        bool _done = false;
    };

  private:
    friend class Statement;
    sqlite3* _db = nullptr;
    std::unordered_map<const char*, sqlite3_stmt*> _cache;  // keyed by the literal's address
};

}  // namespace bpserver
