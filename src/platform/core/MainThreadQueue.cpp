/*
 * Queues tasks under a lock and runs them in batches, logging a task's std::exception so that the
 * rest still run.
 */
#include "platform/core/MainThreadQueue.h"

#include "platform/core/Log.h"

namespace Platform {

void MainThreadQueue::Post(std::function<void()> work) {
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(work));
}

void MainThreadQueue::RunPending() {
  {
    std::lock_guard lock(mutex_);
    if (pending_.empty()) return;
    running_.swap(pending_);
  }
  // Running outside the lock lets a task call Post; that work waits for the next call.
  for (auto& work : running_) {
    try {
      work();
    } catch (const std::exception& e) {
      Debug::LogError(std::string("Main-thread task failed: ") + e.what());
    }
  }
  running_.clear();
}

}  // namespace Platform
