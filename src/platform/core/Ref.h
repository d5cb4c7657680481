#pragma once
// Weak references that read as empty once their target is destroyed.
#include <cstdint>
#include <vector>

namespace Platform {

/// Base of everything a Ref<T> can point at (objects and components).
class Handled {
 public:
  Handled();
  virtual ~Handled();
  Handled(const Handled&) = delete;
  Handled& operator=(const Handled&) = delete;

  uint32_t HandleIndex() const { return index_; }
  uint32_t HandleGeneration() const { return generation_; }

 private:
  uint32_t index_;
  uint32_t generation_;
};

/// Slot table behind Ref<T>: a slot's generation changes when its occupant dies.
class HandleTable {
 public:
  static Handled* Lookup(uint32_t index, uint32_t generation) {
    const auto& slots = Slots();
    if (index >= slots.size()) return nullptr;
    const Slot& s = slots[index];
    return s.generation == generation ? s.target : nullptr;
  }

 private:
  friend class Handled;
  struct Slot {
    Handled* target = nullptr;
    uint32_t generation = 1;
  };
  static std::vector<Slot>& Slots();
  static std::vector<uint32_t>& FreeList();
};

/// A generation-checked handle; Get() is null once the target has been destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* target) {  // NOLINT: implicit like a pointer
    if (target) {
      index_ = target->HandleIndex();
      generation_ = target->HandleGeneration();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT

  T* Get() const { return generation_ ? static_cast<T*>(HandleTable::Lookup(index_, generation_)) : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { index_ = generation_ = 0; }
  bool operator==(const Ref& o) const { return index_ == o.index_ && generation_ == o.generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace Platform
