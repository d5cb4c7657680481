#pragma once
// A coin counter: the player's saved coins followed by "金币", with a short shake on demand.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::UI {

class CurrentCoinsController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> coinText;

  /// Shows the saved coins.
  void Refresh();
  /// Wiggles the counter for a moment (coins have just arrived).
  void Shake();
  bool IsShaking() const { return shaking_; }

 protected:
  void OnStart() override { Refresh(); }

 private:
  Platform::Sequence ShakeSequence();
  Platform::SequenceHandle shake_;
  Platform::Vec2 rest_{0};
  bool shaking_ = false;
};

}  // namespace Selvarin::Game::UI
