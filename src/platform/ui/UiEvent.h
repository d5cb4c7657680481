#pragma once
// A list of callbacks a widget fires (a button's click, a slider's new value ...).
#include <functional>
#include <vector>

namespace Platform::Ui {

template <class... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  /// Adds a callback; callbacks run in the order they were added.
  void AddListener(Listener listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  /// Runs every callback; one added while running waits for the next call.
  void Invoke(Args... args) {
    const size_t n = listeners_.size();
    for (size_t i = 0; i < n && i < listeners_.size(); ++i) {
      Listener copy = listeners_[i];  // a callback may clear the list
      copy(args...);
    }
  }

 private:
  std::vector<Listener> listeners_;
};

}  // namespace Platform::Ui
