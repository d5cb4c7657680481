/*
 * Wraps SQLite's C interface: Database owns a connection and turns result codes into Error,
 * Statement prepares, binds and steps one query, and Transaction groups writes and rolls them back
 * unless committed. Two flags on the Database steer the writes of all three. Once damage is seen,
 * further writes throw. Once the disk refuses a write inside a Transaction, the whole of it is
 * rolled back and later writes are skipped quietly until the outermost Transaction ends.
 */
#include "persistence/Sqlite.h"

#include <sqlite3.h>

#include "persistence/SqliteMemory.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"

namespace Selvarin::Database::Sqlite {

namespace {
// SQLite takes an allocator only before its first use: the pool is in place before main runs.
[[maybe_unused]] const bool g_pooledMemory = UsePooledMemory();

// The result codes that say the file itself is damaged, not the statement.
bool IsDamage(int rc) { return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB; }
// The disk would not take the write: full, or failing underneath SQLite.
bool RefusedByTheDisk(int rc) { return (rc & 0xff) == SQLITE_FULL || (rc & 0xff) == SQLITE_IOERR; }
}  // namespace

// Codes are compared by their low byte, since extended codes keep the basic one there:
// SQLITE_IOERR_WRITE is 778, and 778 & 0xff is 10, SQLITE_IOERR.
bool Error::IsDiskRefusal() const { return RefusedByTheDisk(code_); }

std::string QuoteIdentifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    // A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier
    // early.
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

// The length is passed along, so `sql` needs no terminating zero. Only the first statement in the
// text is prepared; Exec is the one that runs several.
Statement::Statement(Database& db, std::string_view sql) : db_(&db) {
  db.Check(sqlite3_prepare_v2(db.Handle(), sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr),
           sql);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

// The source gives up its handle, or both destructors would finalize it; finalizing null does
// nothing.
Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) { other.stmt_ = nullptr; }

void Statement::BindAll(const Params& params) {
  // SQLite numbers its parameters from 1, the vector from 0.
  for (size_t i = 0; i < params.size(); ++i) Bind(static_cast<int>(i) + 1, params[i]);
}

void Statement::Bind(int index, const Value& value) {
  int rc = SQLITE_OK;
  if (std::holds_alternative<std::nullptr_t>(value)) rc = sqlite3_bind_null(stmt_, index);
  else if (auto* i = std::get_if<int64_t>(&value)) rc = sqlite3_bind_int64(stmt_, index, *i);
  else if (auto* d = std::get_if<double>(&value)) rc = sqlite3_bind_double(stmt_, index, *d);
  else {
    const auto& s = std::get<std::string>(value);
    // SQLITE_TRANSIENT makes SQLite copy the text during the call, so the value may be gone before
    // the statement runs.
    rc = sqlite3_bind_text(stmt_, index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
  }
  db_->Check(rc, "bind parameter");
}

// True means a row is ready to read. False means the statement finished, but also that a write was
// skipped or refused by the disk, so it is no proof that anything was stored.
bool Statement::Step() {
  const bool writes = !sqlite3_stmt_readonly(stmt_);
  if (writes) {
    db_->RefuseWriteIfDamaged();
    if (db_->TransactionAbandoned()) return false;  // its transaction is gone: nothing of it is written
  }
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) {
    if (writes) db_->Wrote();
    return false;
  }
  // Asked before Check so that a disk refusal can be absorbed without an exception; other errors,
  // and failed reads, go on to Check and throw.
  if (writes && db_->Refused(rc, sqlite3_sql(stmt_))) return false;
  db_->Check(rc, sqlite3_sql(stmt_));
  return false;
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  // Resetting alone keeps the old bindings; clearing them makes a parameter left unbound next time
  // NULL instead of its previous value.
  sqlite3_clear_bindings(stmt_);
}

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }
std::string Statement::ColumnName(int column) const {
  const char* name = sqlite3_column_name(stmt_, column);
  return name ? name : "";
}
bool Statement::IsNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }
int64_t Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Statement::Real(int column) const { return sqlite3_column_double(stmt_, column); }
// NULL reads as an empty string here, so use IsNull first to tell them apart. The size is asked
// after the text because fetching the text may convert the value, and using it keeps zero bytes
// inside the string.
std::string Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}

Database::Database(const std::filesystem::path& file) : serial_([] {
  static uint64_t opened = 0;
  return ++opened;
}()), file_(file) {
  const int rc = sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle. It holds the message and must be closed here,
    // because the destructor does not run when a constructor throws.
    std::string message = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    sqlite3_close(db_);
    db_ = nullptr;
    throw Error("Cannot open database " + file.string() + ": " + message, rc);
  }
  sqlite3_extended_result_codes(db_, 1);
}

// With statements still unfinalized, this close is put off by SQLite until the last of them is
// gone.
Database::~Database() { sqlite3_close_v2(db_); }

void Database::Check(int rc, std::string_view what) {
  if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE) return;
  // Set before the throw, so later writes are refused even when the caller swallows this error.
  if (IsDamage(rc)) damaged_ = true;
  throw Error(std::string(sqlite3_errmsg(db_)) + " (in: " + std::string(what) + ") [" + file_.filename().string() +
              "]", rc);
}

void Database::RefuseWriteIfDamaged() const {
  if (damaged_)
    throw Error("The saved game " + file_.filename().string() +
                " is damaged: nothing more is written into it until the next start repairs it");
}

void Database::Exec(std::string_view sql) {
  // A rollback only undoes this connection's own work; everything else here writes.
  const bool rollback = sql.starts_with("ROLLBACK");
  if (!rollback) {
    RefuseWriteIfDamaged();
    // This also turns the COMMIT or RELEASE of an abandoned transaction into a quiet no-op.
    if (TransactionAbandoned()) return;
  }
  char* message = nullptr;
  const int rc = sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &message);
  if (rc == SQLITE_OK && !rollback) Wrote();
  if (rc != SQLITE_OK && !rollback && Refused(rc, sql)) {
    sqlite3_free(message);
    return;
  }
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) damaged_ = true;
    std::string text = message ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw Error(text + " (in: " + std::string(sql) + ") [" + file_.filename().string() + "]", rc);
  }
}

void Database::Run(std::string_view sql, const Params& params) {
  Statement s(*this, sql);
  s.BindAll(params);
  s.Run();
}

// Inside a transaction a write is not yet committed, so it stays quiet: three updates and a COMMIT
// call the hook once, after the COMMIT.
void Database::Wrote() {
  if (onCommit_ && !InTransaction()) onCommit_();
}

// Returns true when the failure has been dealt with and must not throw. That needs a name set for
// reporting; a connection without one gets the ordinary Error.
bool Database::Refused(int rc, std::string_view what) {
  if (refusedName_.empty() || !RefusedByTheDisk(rc)) return false;
  // Copied first, since the rollback below would replace the connection's error message.
  const std::string why = sqlite3_errmsg(db_);
  // All of the transaction or none of it: SQLite may have rolled it back already.
  if (InTransaction()) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // Only a live Transaction object has later writes to skip; a single write outside one leaves
  // nothing to abandon.
  if (transactions_ > 0) abandoned_ = true;
  Platform::SaveHealth::ReportFailed(refusedName_, why);
  Platform::Debug::Log("Not written: {}", Platform::Debug::Printable(what, 120));
  return true;
}

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Database::Changes() const { return sqlite3_changes(db_); }

// The first number moves with rows changed through this connection, the second when another
// connection commits, so both are needed to notice either. Compare only stamps taken from the same
// Database.
std::pair<int64_t, int64_t> Database::ChangeStamp() {
  Statement s(*this, "PRAGMA data_version");
  s.Step();
  return {sqlite3_total_changes64(db_), s.Int(0)};
}
bool Database::InTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

bool Database::HasTable(std::string_view name) {
  Statement s(*this, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?");
  s.Bind(1, std::string(name));
  return s.Step();
}

// Work begun inside an open transaction becomes a savepoint of it. BEGIN IMMEDIATE takes the write
// lock at once, so a busy database shows here and not halfway through the work.
Transaction::Transaction(Database& db) : db_(db), nested_(db.InTransaction() || db.TransactionAbandoned()) {
  db_.Exec(nested_ ? "SAVEPOINT nested_work" : "BEGIN IMMEDIATE");
  // Counted only after Exec succeeds: if it throws, the destructor that would lower the count does
  // not run.
  ++db_.transactions_;
}

Transaction::~Transaction() {
  // If a write is refused with two levels open, the inner destructor lowers the count from 2 to 1
  // and returns on the flag; the outer one reaches 0, clears the flag and finds no open
  // transaction to roll back.
  if (--db_.transactions_ == 0) db_.abandoned_ = false;
  if (done_ || db_.abandoned_) return;
  try {
    // ROLLBACK TO undoes the work but keeps the savepoint, so RELEASE must remove it. The shared
    // name is fine at any depth, as SQLite picks the innermost match.
    if (nested_) db_.Exec("ROLLBACK TO nested_work; RELEASE nested_work");
    else if (db_.InTransaction()) db_.Exec("ROLLBACK");
  } catch (...) {
    // A failed rollback leaves the journal on disk; SQLite rolls it back on the next open.
  }
}

// Releasing a nested level only merges its work into the outer transaction, which can still undo
// it. If Exec throws, `done_` stays false and the destructor rolls back.
void Transaction::Commit() {
  db_.Exec(nested_ ? "RELEASE nested_work" : "COMMIT");
  done_ = true;
}

}  // namespace Selvarin::Database::Sqlite
