#include "platform/core/TimedWaits.h"

#include <algorithm>
#include <cmath>

namespace Platform {

namespace {
struct WakesLater {
  bool operator()(const TimedWaits::Wait& a, const TimedWaits::Wait& b) const { return a.target > b.target; }
};
}  // namespace

int64_t TimedWaits::SlotOf(double time) { return static_cast<int64_t>(std::floor(time / kSlotSeconds)); }

bool TimedWaits::Place(const Wait& w, int64_t first) {
  const int64_t end = first + static_cast<int64_t>(kSlots);
  if (!(w.target < static_cast<double>(end) * kSlotSeconds)) return false;
  // A wake time already passed goes to the first slot; rounding never takes one past the last.
  const int64_t slot = std::clamp(SlotOf(w.target), first, end - 1);
  slots_[static_cast<size_t>(slot) % kSlots].push_back(w);
  return true;
}

void TimedWaits::Add(const Wait& w) {
  ++size_;
  if (Place(w, cursor_)) return;
  far_.push_back(w);
  std::push_heap(far_.begin(), far_.end(), WakesLater{});
}

void TimedWaits::TakeDue(double now, uint64_t frame, std::vector<SequenceState*>& due) {
  const int64_t last = std::max(cursor_, SlotOf(now));
  if (size_ == 0) {
    cursor_ = last;
    return;
  }
  while (!far_.empty() && Place(far_.front(), last)) {
    std::pop_heap(far_.begin(), far_.end(), WakesLater{});
    far_.pop_back();
  }
  // Each slot from the last pass's to this one's, once, however far the clock jumped.
  const int64_t end = std::min(last, cursor_ + static_cast<int64_t>(kSlots) - 1);
  for (int64_t slot = cursor_; slot <= end; ++slot) {
    auto& list = slots_[static_cast<size_t>(slot) % kSlots];
    size_t keep = 0;
    for (const Wait& w : list) {
      if (w.target > now) list[keep++] = w;  // a later round of the wheel, or later in this slot
      else if (w.suspendFrame < frame) due.push_back(w.state);
      else notYet_.push_back(w);
    }
    size_ -= list.size() - keep;
    list.resize(keep);
  }
  cursor_ = last;
  // Due by the clock yet parked in this very frame: the next pass looks at them first.
  for (const Wait& w : notYet_) {
    slots_[static_cast<size_t>(last) % kSlots].push_back(w);
    ++size_;
  }
  notYet_.clear();
}

void TimedWaits::RebuildFar() { std::make_heap(far_.begin(), far_.end(), WakesLater{}); }

}  // namespace Platform
