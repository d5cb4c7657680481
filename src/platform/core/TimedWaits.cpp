#include "platform/core/TimedWaits.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SequenceScheduler.h"

namespace Platform {

namespace {
struct WakesLater {
  bool operator()(const SequenceState* a, const SequenceState* b) const { return a->target > b->target; }
};
}  // namespace

int64_t TimedWaits::SlotOf(double time) { return static_cast<int64_t>(std::floor(time / kSlotSeconds)); }

bool TimedWaits::Place(SequenceState* s, int64_t first) {
  const int64_t end = first + static_cast<int64_t>(kSlots);
  if (!(s->target < static_cast<double>(end) * kSlotSeconds)) return false;
  // A wake time already passed goes to the first slot; rounding never takes one past the last.
  SequenceState*& head = slots_[static_cast<size_t>(std::clamp(SlotOf(s->target), first, end - 1)) % kSlots];
  s->timedNext = head;
  head = s;
  return true;
}

void TimedWaits::Add(SequenceState* s) {
  ++size_;
  if (Place(s, cursor_)) return;
  far_.push_back(s);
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
  SequenceState* notYet = nullptr;
  const int64_t end = std::min(last, cursor_ + static_cast<int64_t>(kSlots) - 1);
  for (int64_t slot = cursor_; slot <= end; ++slot) {
    SequenceState** link = &slots_[static_cast<size_t>(slot) % kSlots];
    while (SequenceState* s = *link) {
      if (s->target > now) {  // a later round of the wheel, or later in this slot
        link = &s->timedNext;
        continue;
      }
      *link = s->timedNext;
      if (s->suspendFrame < frame) {
        due.push_back(s);
        --size_;
      } else {  // due by the clock yet parked in this very frame: the next pass takes it
        s->timedNext = notYet;
        notYet = s;
      }
    }
  }
  cursor_ = last;
  SequenceState*& head = slots_[static_cast<size_t>(last) % kSlots];
  while (SequenceState* s = notYet) {
    notYet = s->timedNext;
    s->timedNext = head;
    head = s;
  }
}

void TimedWaits::TakeStopped(std::vector<SequenceState*>& stopped) {
  const size_t before = stopped.size();
  for (SequenceState*& head : slots_)
    for (SequenceState** link = &head; SequenceState* s = *link;) {
      if (s->alive) {
        link = &s->timedNext;
        continue;
      }
      *link = s->timedNext;
      stopped.push_back(s);
    }
  const auto end = std::remove_if(far_.begin(), far_.end(), [&](SequenceState* s) {
    if (s->alive) return false;
    stopped.push_back(s);
    return true;
  });
  far_.erase(end, far_.end());
  std::make_heap(far_.begin(), far_.end(), WakesLater{});
  size_ -= stopped.size() - before;
}

}  // namespace Platform
