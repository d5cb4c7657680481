#include "platform/core/DiskWriter.h"

#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace Platform {

namespace {

class SynchronousWriter final : public DiskWriter {
 public:
  void Post(std::function<void()> job) override { job(); }
  void Drain() override {}
  bool Threaded() const override { return false; }
};

#ifndef __EMSCRIPTEN__
// One thread and its queue, belonging to the process that made it.
class Worker {
 public:
  Worker() : owner_(::getpid()), thread_([this] { Run(); }) {}
  ~Worker() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  pid_t Owner() const { return owner_; }
  void Post(std::function<void()> job) {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      ++posted_;
    }
    wake_.notify_all();
  }
  void Drain() {
    std::unique_lock lock(mutex_);
    const uint64_t target = posted_;
    done_.wait(lock, [&] { return finished_ >= target; });
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    while (true) {
      wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, with nothing left
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      job = nullptr;
      lock.lock();
      ++finished_;
      done_.notify_all();
    }
  }

  const pid_t owner_;
  std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::deque<std::function<void()>> jobs_;
  uint64_t posted_ = 0, finished_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts once everything above is ready
};

class ThreadedWriter final : public DiskWriter {
 public:
  ThreadedWriter() : worker_(std::make_unique<Worker>()) {}
  ~ThreadedWriter() override {
    if (worker_->Owner() != ::getpid()) worker_.release();  // a forked child has no such thread to join
  }
  void Post(std::function<void()> job) override { Current().Post(std::move(job)); }
  void Drain() override { Current().Drain(); }
  bool Threaded() const override { return true; }

 private:
  // A forked child has the parent's queue but not its thread (and perhaps a lock the thread held):
  // it leaves both behind and starts its own.
  Worker& Current() {
    if (worker_->Owner() != ::getpid()) {
      (void)worker_.release();
      worker_ = std::make_unique<Worker>();
    }
    return *worker_;
  }
  std::unique_ptr<Worker> worker_;
};
#endif

}  // namespace

std::unique_ptr<DiskWriter> MakeSynchronousDiskWriter() { return std::make_unique<SynchronousWriter>(); }

std::unique_ptr<DiskWriter> MakeThreadedDiskWriter() {
#ifdef __EMSCRIPTEN__
  return MakeSynchronousDiskWriter();
#else
  return std::make_unique<ThreadedWriter>();
#endif
}

DiskWriter& DiskWriter::Shared() {
  // Never destroyed: saves held by other statics still write through it while the process exits.
  static DiskWriter* writer = MakeThreadedDiskWriter().release();
  return *writer;
}

}  // namespace Platform
