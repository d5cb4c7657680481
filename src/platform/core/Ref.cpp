/*
 * Gives each live Handled a slot index and a generation that together identify it. Destruction
 * clears the slot, raises its generation and frees the index for reuse, so a Ref holding the old
 * pair no longer matches.
 */
#include "platform/core/Ref.h"

namespace Platform {

std::vector<HandleTable::Slot>& HandleTable::Slots() {
  // Leaked on purpose: handles may die during static destruction.
  static auto* slots = new std::vector<Slot>();
  return *slots;
}

std::vector<uint32_t>& HandleTable::FreeList() {
  static auto* free = new std::vector<uint32_t>();
  return *free;
}

Handled::Handled() {
  auto& slots = HandleTable::Slots();
  auto& free = HandleTable::FreeList();
  if (!free.empty()) {
    index_ = free.back();
    free.pop_back();
  } else {
    index_ = static_cast<uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[index_].target = this;
  // A reused slot brings its raised generation, which sets this object apart from the previous
  // occupant.
  generation_ = slots[index_].generation;
}

Handled::~Handled() {
  auto& slot = HandleTable::Slots()[index_];
  slot.target = nullptr;
  if (++slot.generation == 0) slot.generation = 1;  // 0 means "empty ref"
  HandleTable::FreeList().push_back(index_);
}

}  // namespace Platform
