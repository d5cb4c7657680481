#pragma once
// Commits of the player's save without a frame waiting for the disk. The save runs in SQLite's
// write-ahead-log mode with no syncs on the game's connection: a commit is whole in the log at
// once (a kill loses none and leaves none half-written), and the disk writer then checkpoints it
// with a connection of its own that syncs, which is when the commit counts as saved. Without a
// writer thread the save keeps its rollback journal and each commit syncs where it is made.
#include <functional>
#include <memory>
#include <string>

#include "persistence/Sqlite.h"

namespace Selvarin::Database {

class SaveWriter {
 public:
  /// Takes over how `game` commits; `what` names the save in SaveHealth ("the saved game").
  SaveWriter(Sqlite::Database& game, std::string what);
  /// Runs the last checkpoint and waits for it.
  ~SaveWriter();
  SaveWriter(const SaveWriter&) = delete;
  SaveWriter& operator=(const SaveWriter&) = delete;

  /// Returns once everything committed so far has reached the disk or failed to.
  void WaitUntilWritten();
  /// True when commits go into the log, where a reader of its own never holds them up.
  bool ThroughLog() const { return checkpointer_ != nullptr; }
  /// Queues `job`, which reads the save with a connection of its own, on the disk writer (only
  /// ThroughLog()); the next commit is checkpointed after it.
  void PostReader(std::function<void()> job);

 private:
  struct Checkpointer;
  void Committed();

  Sqlite::Database& game_;
  std::shared_ptr<Checkpointer> checkpointer_;  // shared with the jobs still queued
};

}  // namespace Selvarin::Database
