#include "platform/core/SequenceScheduler.h"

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

std::size_t FrameClassOf(std::size_t size) { return (size + kFrameClass - 1) / kFrameClass; }
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
  const std::size_t c = FrameClassOf(size);
  if (c >= kPooledClasses) return ::operator new(size);
  if (FreeFrame* f = t_freeFrames[c]) {
    t_freeFrames[c] = f->next;
    return f;
  }
  return ::operator new(c * kFrameClass);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
  const std::size_t c = FrameClassOf(size);
  if (c >= kPooledClasses) return ::operator delete(frame);
  auto* f = static_cast<FreeFrame*>(frame);
  f->next = t_freeFrames[c];
  t_freeFrames[c] = f;
}

Coro::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    Coro::coroutine_handle<promise_type> h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.state) p.state->current = p.continuation;
    return p.continuation;
  }
  return Coro::noop_coroutine();
}

Coro::coroutine_handle<> Sequence::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.state = parent.promise().state;
  child.continuation = parent;
  if (child.state) child.state->current = handle_;
  return handle_;
}

void Sequence::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

void WaitAwaiter::await_suspend(Sequence::Handle h) {
  SequenceState* s = h.promise().state;
  s->current = h;
  s->scheduler->Park(*s, kind, amount, predicate);
}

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
    default: frameWaits_.push_back({&s, s.target, s.suspendFrame, kind}); break;
  }
}

void SequenceScheduler::Resume(SequenceState* s) {
  s->running = true;
  s->wait = WaitKind::None;
  s->current.resume();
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
  s->alive = false;
  --running_;
  if (s->inList) ++stoppedWhileWaiting_;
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
    s->inList = false;
    Kill(s);
    return false;
  }
}

void SequenceScheduler::ResumeList(std::vector<SequenceState*>& list, std::vector<SequenceState*>& snapshot) {
  // Work on a snapshot: a sequence that parks again while we go lands in the live list
  // and waits for the next pass.
  snapshot.swap(list);
  for (SequenceState* s : snapshot) {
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

void SequenceScheduler::ResumeFrameWaits() {
  frameSnapshot_.swap(frameWaits_);
  const bool sweep = stoppedWhileWaiting_ > 0;
  stoppedWhileWaiting_ = 0;
  const uint64_t frame = *time_.frame;
  const double gameTime = *time_.gameTime + kTimeEpsilon, realTime = *time_.realTime + kTimeEpsilon;
  for (const FrameWait& w : frameSnapshot_) {
    SequenceState* s = w.state;
    const bool due = frame > w.suspendFrame && (w.wait == WaitKind::Seconds       ? gameTime >= w.target
                                                : w.wait == WaitKind::RealSeconds ? realTime >= w.target
                                                                                  : true);
    if ((due || sweep) && !s->alive) {
      s->inList = false;
      Release(s);
      continue;
    }
    if (!due || (w.wait == WaitKind::Until && !ConditionHolds(s))) {
      if (s->alive) frameWaits_.push_back(w);
      continue;
    }
    s->inList = false;
    Resume(s);
  }
  frameSnapshot_.clear();
}

}  // namespace Platform
