#pragma once
// Keeps the running sequences and resumes them at the frame driver's points.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Sequence.h"

namespace Platform {

struct SequenceState {
  Sequence::Handle root;
  Sequence::Handle current;  // innermost coroutine, the one to resume
  Component* owner = nullptr;
  SequenceState* ownerPrev = nullptr;  // the owner's running sequences, linked in place
  SequenceState* ownerNext = nullptr;
  class SequenceScheduler* scheduler = nullptr;
  const std::function<bool()>* predicate = nullptr;
  double target = 0;
  uint64_t suspendFrame = 0;
  uint32_t generation = 1;
  WaitKind wait = WaitKind::None;
  bool alive = false;
  bool inList = false;
  bool running = false;
  bool stopRequested = false;
};

class SequenceScheduler {
 public:
  struct TimeSource {
    const double* gameTime;
    const double* realTime;
    const uint64_t* frame;
  };
  void SetTimeSource(TimeSource t) { time_ = t; }

  SequenceHandle Start(Component& owner, Sequence sequence);
  void Stop(SequenceHandle& handle);
  void StopAll(Component& owner);

  void ResumeFixedStepWaits();
  void ResumeFrameWaits();
  void ResumeEndOfFrameWaits();

  size_t RunningCount() const { return running_; }
  /// Ends every sequence without resuming it (engine shutdown).
  void StopEverything();

  /// Called by the awaitables when a sequence parks.
  void Park(SequenceState& state, WaitKind kind, double amount, const std::function<bool()>* predicate);

  ~SequenceScheduler();

 private:
  SequenceState* Allocate();
  void Release(SequenceState* s);
  void Resume(SequenceState* s);
  void Finish(SequenceState* s);
  void Kill(SequenceState* s);
  /// Calls the condition of an Until wait; false (the sequence ended, the error logged) if it throws.
  bool ConditionHolds(SequenceState* s);
  void ResumeList(std::vector<SequenceState*>& list, std::vector<SequenceState*>& snapshot);

  TimeSource time_{};
  std::vector<std::unique_ptr<SequenceState>> pool_;
  std::vector<SequenceState*> free_;
  // A frame wait carries what decides it, so the pass over them reads one array and makes no call
  // but for conditions; they stay in the order they were parked, which is the order they resume.
  struct FrameWait {
    SequenceState* state;
    double target;
    uint64_t suspendFrame;
    WaitKind wait;
  };
  std::vector<FrameWait> frameWaits_, frameSnapshot_;
  size_t stoppedWhileWaiting_ = 0;  // since the last frame pass: that pass lets go of them
  std::vector<SequenceState*> endOfFrameWaits_, fixedWaits_;
  std::vector<SequenceState*> snapshot_;
  size_t running_ = 0;
};

}  // namespace Platform
