#include "persistence/SaveWriter.h"

#include <sqlite3.h>

#include <atomic>
#include <filesystem>

#include "platform/core/DiskWriter.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"

namespace Selvarin::Database {

namespace {
// Room the log and its index need on the disk before the save goes into its log mode.
constexpr uintmax_t kRoomForTheLog = 1 << 20;
}  // namespace

// Lives on the disk writer's side: used only by its jobs once made.
struct SaveWriter::Checkpointer {
  sqlite3* db = nullptr;
  std::string what;
  std::atomic<bool> queued{false};

  ~Checkpointer() { sqlite3_close_v2(db); }

  void Run() {
    queued = false;
    int logFrames = 0, copiedFrames = 0;
    const int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copiedFrames);
    if (rc == SQLITE_OK && copiedFrames == logFrames) {
      Platform::SaveHealth::ReportSaved(what);
    } else if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
      // Tried again after the next commit, and at the end.
      Platform::SaveHealth::ReportFailed(what, sqlite3_errmsg(db));
    }
  }
};

SaveWriter::SaveWriter(Sqlite::Database& game, std::string what) : game_(game) {
  game_.KeepGoingWhenTheDiskRefuses(what);
  // Until the log is in place, each commit syncs its journal where it is made and is saved then.
  game_.OnCommit([what] { Platform::SaveHealth::ReportSaved(what); });
  if (!Platform::DiskWriter::Shared().Threaded()) {
    // A save a threaded build left in its log mode goes back to the journal that syncs in place.
    sqlite3_exec(game_.Handle(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
    return;
  }
  auto checkpointer = std::make_shared<Checkpointer>();
  checkpointer->what = std::move(what);
  try {
    // The log's index is a file of its own beside the save: a disk without room for it would
    // leave the save in its log mode and unreadable, so a nearly full disk keeps the journal.
    std::error_code ec;
    const auto space = std::filesystem::space(game_.File().parent_path(), ec);
    if (!ec && space.available < kRoomForTheLog) throw Sqlite::Error("the disk is nearly full");
    // The log's header byte goes into the file: a full disk can refuse even this.
    game_.Exec("PRAGMA journal_mode = WAL");
    Sqlite::Statement mode(game_, "PRAGMA journal_mode");
    if (!mode.Step() || mode.Text(0) != "wal") throw Sqlite::Error("the save stays in its rollback journal");
  } catch (const std::exception& e) {
    Platform::Debug::LogError(std::string("The save commits with its syncs in the frame: ") + e.what());
    return;
  }
  if (sqlite3_open_v2(game_.File().c_str(), &checkpointer->db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    Platform::Debug::LogError("The save commits with its syncs in the frame: cannot open it twice (" +
                              std::string(sqlite3_errmsg(checkpointer->db)) + ")");
    return;
  }
  // The checkpoints carry the syncs; the frame's commits only append to the log.
  sqlite3_exec(checkpointer->db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  game_.Exec("PRAGMA synchronous = OFF");
  game_.Exec("PRAGMA wal_autocheckpoint = 0");
  checkpointer_ = std::move(checkpointer);
  game_.OnCommit([this] { Committed(); });
  Committed();  // whatever the start already wrote
}

SaveWriter::~SaveWriter() {
  game_.OnCommit(nullptr);
  if (!checkpointer_) return;
  Committed();
  WaitUntilWritten();
  sqlite3_close_v2(checkpointer_->db);
  checkpointer_->db = nullptr;
  // Nothing more goes into a damaged save: the next start moves it aside as it is.
  if (game_.IsDamaged()) return;
  // Left in the journal mode, the save opens again without making a log and its index first,
  // which a full disk would refuse. Its final checkpoint syncs.
  sqlite3_exec(game_.Handle(), "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(game_.Handle(), "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
}

void SaveWriter::Committed() {
  if (checkpointer_->queued.exchange(true)) return;  // the queued checkpoint will take this commit too
  Platform::DiskWriter::Shared().Post([c = checkpointer_] { c->Run(); });
}

void SaveWriter::PostReader(std::function<void()> job) {
  Platform::DiskWriter::Shared().Post(std::move(job));
  // A checkpoint queued before the job stops at the reader's snapshot: the next commit needs one
  // of its own, after the job.
  checkpointer_->queued = false;
}

void SaveWriter::WaitUntilWritten() {
  if (checkpointer_) Platform::DiskWriter::Shared().Drain();
}

}  // namespace Selvarin::Database
