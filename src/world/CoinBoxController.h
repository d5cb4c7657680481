#pragma once
// A box that gives the player coins when punched; on a coin bridge one stands on every cube.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform::Ui {
class Text;
}

namespace Selvarin::Game::World {

class CoinBoxController : public Platform::Component {
 public:
  /// Multiplies the pack by `size` (1, 2 or 3) and shows it; a box off the bridges grows with it.
  void SetInsideItemsCount(int size);
  int Size() const { return _size; }

  int coinPackSize = 10;
  bool isOnBridge = false;
  std::vector<Platform::Ref<Platform::Ui::Text>> labels;

 private:
  int _size = 0;
};

}  // namespace Selvarin::Game::World
