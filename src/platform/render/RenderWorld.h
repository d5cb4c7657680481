#pragma once
// What there is to draw: renderers register here while active and enabled, so the back end
// walks plain lists instead of searching the scene every frame.
#include <vector>

namespace Platform {

class MeshRenderer;
class ParticleSystem;
class TrailRenderer;

/// One list of live items; an item remembers its slot so leaving is O(1).
template <class T>
class RenderList {
 public:
  void Add(T& item, int& slot) {
    if (slot >= 0) return;
    slot = static_cast<int>(items_.size());
    items_.push_back(&item);
    slots_.push_back(&slot);
  }
  void Remove(int& slot) {
    if (slot < 0) return;
    const auto i = static_cast<size_t>(slot);
    items_[i] = items_.back();
    slots_[i] = slots_.back();
    *slots_[i] = slot;
    items_.pop_back();
    slots_.pop_back();
    slot = -1;
  }
  const std::vector<T*>& Items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::vector<int*> slots_;
};

struct RenderWorld {
  RenderList<MeshRenderer> renderers;
  RenderList<ParticleSystem> particles;
  RenderList<TrailRenderer> trails;

  static RenderWorld& Current();
};

}  // namespace Platform
