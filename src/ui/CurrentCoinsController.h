#pragma once
// The coin counter: the player's coins on a label, counted up after a reward and shaken for a
// moment when coins arrive from a box.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
namespace Ui {
class Text;
}
}  // namespace Platform

namespace SelvarinKit::Menu {

class CurrentCoinsController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> coinText;
  Platform::Ref<Platform::Object> coinImage;  // flying coins head here
  std::string suffix;                         // after the amount; the menus write " 金币"

  /// Shows the player's coins.
  void UpdateCoins();
  /// Counts from (coins − reward) to the player's coins, in tenths of the reward.
  void UpdateCoinsWithAnim(int reward);
  /// Wiggles the counter for a moment (coins have just arrived).
  void Shake();
  bool IsShaking() const { return _shaking; }

 protected:
  void OnCreate() override { UpdateCoins(); }

 private:
  Platform::Sequence CountUp(int reward);
  Platform::Sequence ShakeSequence();
  void Show(int coins);
  Platform::SequenceHandle _counting, _shake;
  Platform::Vec2 _rest{0};
  bool _shaking = false;
};

}  // namespace SelvarinKit::Menu
