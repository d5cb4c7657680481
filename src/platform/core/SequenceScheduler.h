#pragma once
// Keeps the running sequences and resumes them at the frame driver's points.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/Sequence.h"
#include "platform/core/TimedWaits.h"

namespace Platform {

struct SequenceState {
  Sequence::Handle root;
  Sequence::Handle current;  // innermost coroutine, the one to resume
  Component* owner = nullptr;
  SequenceState* ownerPrev = nullptr;  // the owner's running sequences, linked in place
  SequenceState* ownerNext = nullptr;
  SequenceState* waitPrev = nullptr;  // the frame waits in the order they are looked at
  SequenceState* waitNext = nullptr;
  uint64_t waitOrder = 0;  // increases along that order
  SequenceState* timedNext = nullptr;  // the next in its slot of the timed waits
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
  /// Sequence states made so far, running or free.
  size_t PoolSize() const { return pool_.size(); }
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
  /// Resumes a frame wait at its place in the order.
  void ResumeWait(SequenceState* s);
  /// Lets go of a frame wait whose sequence ended.
  void DropWait(SequenceState* s);
  void ResumeList(std::vector<SequenceState*>& list, std::vector<SequenceState*>& snapshot);
  /// Puts a frame wait into the order: before waitCursor_ during a frame pass, else last.
  void LinkWait(SequenceState* s);
  void UnlinkWait(SequenceState* s);
  void RenumberWaits();
  /// Drops the stopped sequences from the timed queues once they are a good share of them.
  void SweepTimed();

  TimeSource time_{};
  std::vector<std::unique_ptr<SequenceState>> pool_;
  std::vector<SequenceState*> free_;
  // The frame waits form one order, the one in which those due in the same frame resume: a wait
  // takes the place of the one that was resumed when it parked, or the last place outside the
  // pass. Timed waits sit on wheels by wake time, so a frame looks only at those due (and sorts
  // them by that order); waits for the next frame or a condition are looked at every frame.
  SequenceState* waitHead_ = nullptr;
  SequenceState* waitTail_ = nullptr;
  SequenceState* waitCursor_ = nullptr;
  bool inFramePass_ = false;
  TimedWaits gameTimed_, realTimed_;
  std::vector<SequenceState*> due_, stopped_;
  size_t stoppedInTimed_ = 0;
  struct FrameWait {
    SequenceState* state;
    uint64_t suspendFrame;
    WaitKind wait;
  };
  std::vector<FrameWait> frameWaits_, frameSnapshot_;
  std::vector<SequenceState*> endOfFrameWaits_, fixedWaits_;
  std::vector<SequenceState*> snapshot_;
  size_t running_ = 0;
};

}  // namespace Platform
