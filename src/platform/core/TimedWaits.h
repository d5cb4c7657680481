#pragma once
// The sequences waiting for a time, on a wheel of short slots by wake time: a frame looks at the
// slots its clock passed and nothing else. Waits beyond the wheel's reach wait in a queue by wake
// time until the wheel comes near.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

struct SequenceState;

class TimedWaits {
 public:
  struct Wait {
    double target;  // the clock's time it wakes at (never NaN)
    SequenceState* state;
    uint64_t suspendFrame;
  };
  /// Adds a wait.
  void Add(const Wait& w);
  /// Moves the states of the waits due at `now` into `due`; a wait parked in `frame` itself is due
  /// in the next frame at the earliest.
  void TakeDue(double now, uint64_t frame, std::vector<SequenceState*>& due);
  /// Removes the waits for which `drop(state)` holds.
  template <class Drop>
  void RemoveIf(Drop&& drop);
  size_t Size() const { return size_; }

 private:
  static constexpr size_t kSlots = 512;
  static constexpr double kSlotSeconds = 1.0 / 128;
  static int64_t SlotOf(double time);
  /// Into the slot of its wake time, at `first` or later; false when that is past the wheel's reach.
  bool Place(const Wait& w, int64_t first);
  void RebuildFar();

  std::array<std::vector<Wait>, kSlots> slots_;
  std::vector<Wait> far_;  // a queue by wake time, the first at the front
  std::vector<Wait> notYet_;
  int64_t cursor_ = 0;  // the slot of the last pass's time: earlier ones hold only later rounds
  size_t size_ = 0;
};

template <class Drop>
void TimedWaits::RemoveIf(Drop&& drop) {
  auto sweep = [&](std::vector<Wait>& list) {
    size_t keep = 0;
    for (const Wait& w : list)
      if (!drop(w.state)) list[keep++] = w;
    size_ -= list.size() - keep;
    list.resize(keep);
  };
  for (auto& slot : slots_) sweep(slot);
  sweep(far_);
  RebuildFar();
}

}  // namespace Platform
