#pragma once
// A thin RAII layer over the sqlite3 C API. Values always travel as bound parameters; the only
// names that ever reach SQL text are quoted with QuoteIdentifier.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Selvarin::Database::Sqlite {

/// A failed database call, with SQLite's own message and result code (0 when not SQLite's).
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message, int code = 0) : std::runtime_error(message), code_(code) {}
  int Code() const { return code_; }
  /// True when the disk refused a write or a read (full, failing), not the file being damaged.
  bool IsDiskRefusal() const;

 private:
  int code_;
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
  /// Tells this connection from every other one the process opened, even at the same address.
  uint64_t Serial() const { return serial_; }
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
  /// For the player's save: a write the disk refuses (full or failing) rolls back the whole
  /// transaction it belongs to and is reported to SaveHealth as `what` instead of thrown, so play
  /// goes on; the rest of that transaction is skipped, and the next write tries again.
  void KeepGoingWhenTheDiskRefuses(std::string what) { refusedName_ = std::move(what); }
  /// Called after each write that committed (into the file or its log; a sync may still be due).
  void OnCommit(std::function<void()> committed) { onCommit_ = std::move(committed); }
  /// True while the open transaction was refused by the disk and rolled back.
  bool TransactionAbandoned() const { return abandoned_ && transactions_ > 0; }

 private:
  friend class Statement;
  friend class Transaction;
  /// After a write ran to its end: a commit unless a transaction is still open.
  void Wrote();
  /// True when `rc` is the disk refusing a write and this connection keeps going (all handled).
  bool Refused(int rc, std::string_view what);

  sqlite3* db_ = nullptr;
  uint64_t serial_;
  bool damaged_ = false;
  std::filesystem::path file_;
  std::string refusedName_;
  std::function<void()> onCommit_;
  int transactions_ = 0;  // Transaction objects alive
  bool abandoned_ = false;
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
