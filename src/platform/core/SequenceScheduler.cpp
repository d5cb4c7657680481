/*
 * Supplies the memory of coroutine frames, passes control between nested sequences, and starts,
 * parks, resumes and ends them. Start runs a sequence to its first wait; the awaiter then calls
 * Park, which files its state in a wait list, and a later resume pass takes it out and continues
 * the innermost coroutine. Kill destroys the root frame, but the state returns to the free list
 * only once no wait list points to it, so alive and inList together decide who releases it. The
 * time source must be set before any wait parks, since Park reads through its pointers.
 */
#include "platform/core/SequenceScheduler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"

namespace Platform {

namespace {
// A little slack so 12 frames of 1/60 s count as the 0.2 s they are.
constexpr double kTimeEpsilon = 1e-7;

// Coroutine frames by size class of 64 bytes; a freed frame waits for the next of its class.
constexpr std::size_t kFrameClass = 64, kPooledClasses = 32;
struct FreeFrame {
  FreeFrame* next;
};
thread_local FreeFrame* t_freeFrames[kPooledClasses] = {};

// Rounds up to whole classes: 100 bytes give (100 + 63) / 64 = 2, a block of 128. Classes up to 31
// are pooled, so a frame over 1984 bytes goes straight to the heap.
std::size_t FrameClassOf(std::size_t size) { return (size + kFrameClass - 1) / kFrameClass; }

// Room between neighbours in the order of the frame waits: a wait parked between two takes the
// middle, so a place takes 32 such parks before the order is numbered afresh.
constexpr uint64_t kOrderGap = uint64_t{1} << 32;

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClassOf(size);
  if (c >= kPooledClasses) return ::operator new(size);
  if (FreeFrame* f = t_freeFrames[c]) {
    t_freeFrames[c] = f->next;
    return f;
  }
  // Allocates the full class size, because the next frame to take this block may be larger: one of
  // 70 bytes can be followed by one of 128.
  return ::operator new(c * kFrameClass);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClassOf(size);
  if (c >= kPooledClasses) return ::operator delete(frame);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = t_freeFrames[c];
  t_freeFrames[c] = f;
}

// A child hands control straight to its parent. A root has no continuation, so control falls back
// to Resume, which finds root.done().
Coro::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    Coro::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  return Coro::noop_coroutine();
}

// The child is still suspended at its start, and returning its handle runs it. It shares the
// parent's state, so a wait at any depth parks the whole chain.
Coro::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

// Rethrows the child's error inside the parent, so it climbs until some parent catches it or it
// reaches the root, where Finish logs it.
void Sequence::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitAwaiter::await_suspend(Sequence::Handle h) {
  SequenceState* s = h.promise().state;
  s->current = h;
  s->scheduler->Park(*s, kind, amount, predicate);
}

// States are reused, so the pointer alone is not enough: a handle of generation 1 stops matching
// once Release moves the state to 2.
bool SequenceHandle::IsRunning() const { return state_ && state_->alive && state_->generation == generation_; }

SequenceScheduler::~SequenceScheduler() {
  for (auto& s : pool_)
    if (s->alive && s->root) s->root.destroy();
}

SequenceState* SequenceScheduler::Allocate() {
  if (free_.empty()) {
    pool_.push_back(std::make_unique<SequenceState>());
    free_.push_back(pool_.back().get());
  }
  SequenceState* s = free_.back();
  free_.pop_back();
  return s;
}

void SequenceScheduler::Release(SequenceState* s) {
  ++s->generation;
  s->root = {};
  s->current = {};
  s->owner = nullptr;
  s->predicate = nullptr;
  free_.push_back(s);
}

SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
  Sequence::Handle h = sequence.Release();
  if (!h) return {};
  SequenceState* s = Allocate();
  s->root = s->current = h;
  s->owner = &owner;
  s->scheduler = this;
  s->alive = true;
  s->inList = false;
  s->running = false;
  s->stopRequested = false;
  s->wait = WaitKind::None;
  h.promise().state = s;
  s->ownerPrev = nullptr;
  s->ownerNext = owner.sequences_;
  if (owner.sequences_) owner.sequences_->ownerPrev = s;
  owner.sequences_ = s;
  ++owner.sequenceCount_;
  ++running_;
  // Made before Resume: a sequence that ends without waiting is released in there, and a handle
  // made afterwards would carry the next generation.
  SequenceHandle handle(s, s->generation);
  Resume(s);
  return handle;
}

void SequenceScheduler::Park(SequenceState& s, WaitKind kind, double amount, const std::function<bool()>* predicate) {
  s.wait = kind;
  s.predicate = predicate;
  s.suspendFrame = *time_.frame;
  s.target = kind == WaitKind::Seconds ? *time_.gameTime + amount
             : kind == WaitKind::RealSeconds ? *time_.realTime + amount
                                             : 0;
  s.inList = true;
  switch (kind) {
    case WaitKind::EndOfFrame: endOfFrameWaits_.push_back(&s); break;
    case WaitKind::FixedStep: fixedWaits_.push_back(&s); break;
    case WaitKind::Seconds:
    case WaitKind::RealSeconds: {
      LinkWait(&s);
      if (std::isnan(s.target)) s.target = std::numeric_limits<double>::infinity();  // never due
      (kind == WaitKind::Seconds ? gameTimed_ : realTimed_).Add(&s);
      break;
    }
    default:
      LinkWait(&s);
      frameWaits_.push_back({&s, s.suspendFrame, kind});
      break;
  }
}

// A wait between two others takes the midpoint: between 100 and 200 it gets 150. With a gap under
// 2 no whole number is left between them, so all are renumbered and the second try finds room.
void SequenceScheduler::LinkWait(SequenceState* s) {
  SequenceState* next = inFramePass_ ? waitCursor_ : nullptr;
  SequenceState* prev = next ? next->waitPrev : waitTail_;
  const uint64_t low = prev ? prev->waitOrder : 0;
  if (next ? next->waitOrder - low < 2 : low > std::numeric_limits<uint64_t>::max() - kOrderGap) {
    RenumberWaits();
    LinkWait(s);
    return;
  }
  s->waitOrder = next ? low + (next->waitOrder - low) / 2 : low + kOrderGap;
  s->waitPrev = prev;
  s->waitNext = next;
  (prev ? prev->waitNext : waitHead_) = s;
  (next ? next->waitPrev : waitTail_) = s;
}

void SequenceScheduler::UnlinkWait(SequenceState* s) {
  (s->waitPrev ? s->waitPrev->waitNext : waitHead_) = s->waitNext;
  (s->waitNext ? s->waitNext->waitPrev : waitTail_) = s->waitPrev;
  s->waitPrev = s->waitNext = nullptr;
}

// Relative order is kept, so due_ stays sorted even when this happens in the middle of a pass.
void SequenceScheduler::RenumberWaits() {
  uint64_t order = 0;
  for (SequenceState* s = waitHead_; s; s = s->waitNext) s->waitOrder = order += kOrderGap;
}

void SequenceScheduler::Resume(SequenceState* s) {
  s->running = true;
  s->wait = WaitKind::None;
  s->current.resume();
  // Cleared before Finish, or Kill would only set stopRequested and leave the frame undestroyed.
  s->running = false;
  if (s->root.done() || s->stopRequested) Finish(s);
}

void SequenceScheduler::Finish(SequenceState* s) {
  if (s->root.done() && s->root.promise().error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(s->root.promise().error);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    const std::string owner = s->owner ? s->owner->GetObject().Name() : std::string("?");
    Debug::LogError("Error in a sequence of \"" + owner + "\": " + what);
  }
  Kill(s);
}

void SequenceScheduler::Kill(SequenceState* s) {
  if (!s->alive) return;
  if (s->running) {  // stopped from inside itself: end it once it has suspended
    s->stopRequested = true;
    return;
  }
  // Marked dead and unlinked from the owner before the frame goes: destroy() runs the destructors
  // of its locals, and a stop they issue for this sequence must return at the first check.
  s->alive = false;
  --running_;
  if (s->inList && (s->wait == WaitKind::Seconds || s->wait == WaitKind::RealSeconds)) ++stoppedInTimed_;
  if (Component* owner = s->owner) {
    (s->ownerPrev ? s->ownerPrev->ownerNext : owner->sequences_) = s->ownerNext;
    if (s->ownerNext) s->ownerNext->ownerPrev = s->ownerPrev;
    s->ownerPrev = s->ownerNext = nullptr;
    --owner->sequenceCount_;
  }
  s->root.destroy();
  s->root = {};
  if (!s->inList) Release(s);  // else the wait list lets go of it
}

void SequenceScheduler::Stop(SequenceHandle& handle) {
  if (handle.IsRunning()) Kill(handle.state_);
  handle = {};
}

void SequenceScheduler::StopAll(Component& owner) {
  // A running sequence only learns it must stop; every other one leaves the list as it dies,
  // perhaps taking others with it, so start again from the head each time.
  for (SequenceState* s = owner.sequences_; s; s = s->ownerNext)
    if (s->running) s->stopRequested = true;
  for (;;) {
    SequenceState* s = owner.sequences_;
    while (s && s->running) s = s->ownerNext;
    if (!s) break;
    Kill(s);
  }
}

bool SequenceScheduler::ConditionHolds(SequenceState* s) {
  try {
    return (*s->predicate)();
  } catch (const std::exception& e) {
    const std::string owner = s->owner ? s->owner->GetObject().Name() : std::string("?");
    Debug::LogError("Error in the wait condition of a sequence of \"" + owner + "\": " + e.what());
    // The wait list still holds s, so Kill keeps the state; ResumeFrameWaits then sees it is dead
    // and drops it.
    Kill(s);
    return false;
  }
}

void SequenceScheduler::ResumeList(std::vector<SequenceState*>& list, std::vector<SequenceState*>& snapshot) {
  // Work on a snapshot: a sequence that parks again while we go lands in the live list
  // and waits for the next pass.
  snapshot.swap(list);
  for (SequenceState* s : snapshot) {
    // Cleared first, so that Kill releases the state if the sequence ends during Resume.
    s->inList = false;
    if (s->alive) Resume(s);
    else Release(s);
  }
  snapshot.clear();
}

void SequenceScheduler::StopEverything() {
  for (auto& s : pool_)
    if (s->alive) {
      s->running = false;
      Kill(s.get());
    }
}

void SequenceScheduler::ResumeFixedStepWaits() { ResumeList(fixedWaits_, snapshot_); }
void SequenceScheduler::ResumeEndOfFrameWaits() { ResumeList(endOfFrameWaits_, snapshot_); }

// The cursor is read before UnlinkWait clears waitNext. It stays valid while s runs, because Kill
// leaves waiting entries linked.
void SequenceScheduler::ResumeWait(SequenceState* s) {
  // What it parks while it runs takes its place, before the wait that came after it.
  waitCursor_ = s->waitNext;
  UnlinkWait(s);
  s->inList = false;
  Resume(s);
}

void SequenceScheduler::DropWait(SequenceState* s) {
  UnlinkWait(s);
  s->inList = false;
  Release(s);
}

void SequenceScheduler::SweepTimed() {
  // Of 200 timed entries, 64 stopped ones are left alone (128 < 200), while 100 trigger the sweep.
  if (stoppedInTimed_ < 64 || stoppedInTimed_ * 2 < gameTimed_.Size() + realTimed_.Size()) return;
  gameTimed_.TakeStopped(stopped_);
  realTimed_.TakeStopped(stopped_);
  for (SequenceState* s : stopped_) DropWait(s);
  stopped_.clear();
  stoppedInTimed_ = 0;
}

// Merges two lists by waitOrder: the timed waits now due, and the snapshot of those looked at
// every frame. Orders are read afresh at each step, since a park may renumber them.
void SequenceScheduler::ResumeFrameWaits() {
  const uint64_t frame = *time_.frame;
  gameTimed_.TakeDue(*time_.gameTime + kTimeEpsilon, frame, due_);
  realTimed_.TakeDue(*time_.realTime + kTimeEpsilon, frame, due_);
  std::sort(due_.begin(), due_.end(), [](const SequenceState* a, const SequenceState* b) { return a->waitOrder < b->waitOrder; });
  // Parks while we go land in the live list and wait for the next pass.
  frameSnapshot_.swap(frameWaits_);
  inFramePass_ = true;
  size_t d = 0, e = 0;
  while (d < due_.size() || e < frameSnapshot_.size()) {
    if (e == frameSnapshot_.size() || (d < due_.size() && due_[d]->waitOrder < frameSnapshot_[e].state->waitOrder)) {
      SequenceState* s = due_[d++];
      if (s->alive) {
        ResumeWait(s);
      } else {
        --stoppedInTimed_;
        DropWait(s);
      }
      continue;
    }
    const FrameWait& w = frameSnapshot_[e++];
    SequenceState* s = w.state;
    if (!s->alive) {
      DropWait(s);
      continue;
    }
    // Parked earlier in this same frame: a wait from frame 7 is kept during the pass of frame 7
    // and can resume in frame 8.
    if (frame <= w.suspendFrame) {
      frameWaits_.push_back(w);
      continue;
    }
    if (w.wait == WaitKind::Until) {
      waitCursor_ = s;  // what the condition parks goes before it
      if (!ConditionHolds(s)) {
        if (s->alive) frameWaits_.push_back(w);
        else DropWait(s);
        continue;
      }
    }
    ResumeWait(s);
  }
  inFramePass_ = false;
  waitCursor_ = nullptr;
  due_.clear();
  frameSnapshot_.clear();
  // Sweeps only after the pass, as it unlinks entries that waitCursor_ could point to.
  SweepTimed();
}

}  // namespace Platform
