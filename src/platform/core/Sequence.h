#pragma once
// Timed sequences: C++20 coroutines owned by a component.
//
//   Sequence Blink(Renderer& r) {
//     for (;;) { r.SetVisible(false); co_await Seconds(0.2); r.SetVisible(true); co_await NextFrame(); }
//   }
//   StartSequence(Blink(renderer));
//
// A sequence runs until its first wait as soon as it is started, then resumes at the frame
// points the frame driver documents. It ends when it returns, is stopped, or its owner dies.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/Coroutine.h"

namespace Platform {

class Component;
struct SequenceState;

enum class WaitKind : uint8_t { None, NextFrame, Seconds, RealSeconds, Until, EndOfFrame, FixedStep };

class [[nodiscard]] Sequence {
 public:
  struct promise_type {
    SequenceState* state = nullptr;
    Coro::coroutine_handle<promise_type> continuation;
    std::exception_ptr error;

    Sequence get_return_object() { return Sequence(Coro::coroutine_handle<promise_type>::from_promise(*this)); }
    Coro::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
      Coro::coroutine_handle<> await_suspend(Coro::coroutine_handle<promise_type> h) noexcept;
      void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
    // Coroutine frames come from a free list: a pickup or a punch starts a sequence, and the
    // race must not touch the heap once it runs.
    static void* operator new(std::size_t size);
    static void operator delete(void* frame, std::size_t size) noexcept;
  };
  using Handle = Coro::coroutine_handle<promise_type>;

  Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Sequence& operator=(Sequence&& o) noexcept {
    if (this != &o) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  ~Sequence() {
    if (handle_) handle_.destroy();
  }

  /// Awaiting a sequence runs it as a child and resumes when it ends.
  bool await_ready() const noexcept { return !handle_ || handle_.done(); }
  Coro::coroutine_handle<> await_suspend(Handle parent) noexcept;
  void await_resume();

  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Sequence(Handle h) : handle_(h) {}
  Handle handle_;
};

/// Identifies a started sequence so it can be stopped; harmless once the sequence ended.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  bool IsRunning() const;

 private:
  friend class Component;
  friend class SequenceScheduler;
  SequenceHandle(SequenceState* s, uint32_t generation) : state_(s), generation_(generation) {}
  SequenceState* state_ = nullptr;
  uint32_t generation_ = 0;
};

/// Base of every awaitable that parks the sequence in one of the scheduler's wait lists.
struct WaitAwaiter {
  WaitKind kind;
  double amount = 0;
  const std::function<bool()>* predicate = nullptr;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h);
  void await_resume() const noexcept {}
};

/// Resumes at the first frame whose game time is at least now + s (never the current frame).
inline WaitAwaiter Seconds(double s) { return {WaitKind::Seconds, s}; }
/// Like Seconds, in unscaled time.
inline WaitAwaiter RealSeconds(double s) { return {WaitKind::RealSeconds, s}; }
/// Resumes in the next frame, after the updates.
inline WaitAwaiter NextFrame() { return {WaitKind::NextFrame}; }
/// Resumes after this frame has been rendered.
inline WaitAwaiter EndOfFrame() { return {WaitKind::EndOfFrame}; }
/// Resumes after the next fixed (physics) step.
inline WaitAwaiter FixedStep() { return {WaitKind::FixedStep}; }

/// Resumes in the first later frame in which the predicate holds.
struct Until {
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) { WaitAwaiter{WaitKind::Until, 0, &predicate}.await_suspend(h); }
  void await_resume() const noexcept {}
};

}  // namespace Platform
