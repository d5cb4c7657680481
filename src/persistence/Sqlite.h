#pragma once
// A thin RAII layer over the sqlite3 C API. Values always travel as bound parameters; the only
// names that ever reach SQL text are quoted with QuoteIdentifier.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Selvarin::Database::Sqlite {

/// A failed database call, with SQLite's own message.
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// A bound parameter value.
using Value = std::variant<std::nullptr_t, int64_t, double, std::string>;
using Params = std::vector<Value>;

/// "name" with inner quotes doubled: safe to splice as an identifier.
std::string QuoteIdentifier(std::string_view name);

class Database;

class Statement {
 public:
  Statement(Database& db, std::string_view sql);
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  /// Binds `params` to the placeholders 1, 2, 3 ... in order.
  void BindAll(const Params& params);
  void Bind(int index, const Value& value);
  /// Advances to the next row; false when done.
  bool Step();
  /// Runs the statement to its end.
  void Run() { while (Step()) {} }
  void Reset();

  int ColumnCount() const;
  std::string ColumnName(int column) const;
  bool IsNull(int column) const;
  int64_t Int(int column) const;
  double Real(int column) const;
  std::string Text(int column) const;

 private:
  Database* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  /// Opens (or creates) the file for reading and writing.
  explicit Database(const std::filesystem::path& file);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  /// Runs one or more statements without parameters.
  void Exec(std::string_view sql);
  /// Runs one statement with bound parameters.
  void Run(std::string_view sql, const Params& params = {});
  int64_t LastInsertId() const;
  int Changes() const;
  /// A stamp that moves with every change to the file, by this connection or by another.
  std::pair<int64_t, int64_t> ChangeStamp();
  bool InTransaction() const;
  /// True when the file has a table named exactly `name`.
  bool HasTable(std::string_view name);
  /// True once SQLite has reported the file damaged: from then on nothing is written into it.
  bool IsDamaged() const { return damaged_; }
  sqlite3* Handle() const { return db_; }
  const std::filesystem::path& File() const { return file_; }
  /// Throws Error with the connection's message when `rc` is a failure.
  void Check(int rc, std::string_view what);
  /// Throws when the file is damaged: a write would spread the damage.
  void RefuseWriteIfDamaged() const;

 private:
  sqlite3* db_ = nullptr;
  bool damaged_ = false;
  std::filesystem::path file_;
};

/// BEGIN on construction (a savepoint inside an open transaction); rolled back unless Commit() ran.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Commit();

 private:
  Database& db_;
  bool nested_;
  bool done_ = false;
};

}  // namespace Selvarin::Database::Sqlite
