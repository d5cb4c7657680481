#pragma once
// The one writer of the disk: jobs (a database checkpoint with its syncs, analytics lines, the
// settings file) run in the order they were posted, on a thread of their own, so no frame waits
// for the disk. Where there are no threads (the browser build) each job runs at once, inside
// Post, behind the same interface.
#include <functional>
#include <memory>

namespace Platform {

class DiskWriter {
 public:
  virtual ~DiskWriter() = default;
  /// Runs `job` after every job posted before it. A job must not throw.
  virtual void Post(std::function<void()> job) = 0;
  /// Returns once every job posted so far has run.
  virtual void Drain() = 0;
  /// False when jobs run inside Post (then a write that must reach the disk syncs there).
  virtual bool Threaded() const = 0;

  /// The process's writer: on a thread where there are threads, else synchronous. A process
  /// forked from one with a writer thread starts a thread of its own.
  static DiskWriter& Shared();
};

/// A writer that runs each job inside Post.
std::unique_ptr<DiskWriter> MakeSynchronousDiskWriter();
/// A writer with a thread of its own; its destructor runs what is left and joins it.
std::unique_ptr<DiskWriter> MakeThreadedDiskWriter();

}  // namespace Platform
