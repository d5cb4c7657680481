#pragma once
// The sequences waiting for a time, on a wheel of short slots by wake time: a frame looks at the
// slots its clock passed and nothing else. Waits beyond the wheel's reach wait in a queue by wake
// time until the wheel comes near. The slots are lists through the states, so a wait never
// allocates.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Platform {

struct SequenceState;

class TimedWaits {
 public:
  /// Adds a state parked on this clock (its target, never NaN, and suspendFrame set).
  void Add(SequenceState* s);
  /// Moves the states due at `now` into `due`; one parked in `frame` itself is due in the next
  /// frame at the earliest.
  void TakeDue(double now, uint64_t frame, std::vector<SequenceState*>& due);
  /// Moves the states whose sequence ended into `stopped`.
  void TakeStopped(std::vector<SequenceState*>& stopped);
  size_t Size() const { return size_; }

 private:
  static constexpr size_t kSlots = 512;
  static constexpr double kSlotSeconds = 1.0 / 128;
  static int64_t SlotOf(double time);
  /// Into the slot of its wake time, at `first` or later; false when that is past the wheel's reach.
  bool Place(SequenceState* s, int64_t first);

  std::array<SequenceState*, kSlots> slots_{};
  std::vector<SequenceState*> far_;  // a queue by wake time, the first at the front
  int64_t cursor_ = 0;  // the slot of the last pass's time: earlier ones hold only later rounds
  size_t size_ = 0;
};

}  // namespace Platform
