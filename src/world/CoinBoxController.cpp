#include "world/CoinBoxController.h"

#include <string>

#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::World {

void CoinBoxController::SetInsideItemsCount(int size) {
  _size = size;
  coinPackSize = size * coinPackSize;
  for (auto& label : labels)
    if (Platform::Ui::Text* text = label.Get()) text->SetText(std::to_string(coinPackSize));
  if (isOnBridge) return;
  Platform::Transform& t = GetTransform();
  if (size == 3) {
    t.Translate(Platform::Vec3(0, 3, 0));
    t.SetLocalScale(t.LocalScale() * 2.0f);
  } else if (size == 2) {
    t.Translate(Platform::Vec3(0, 1.5f, 0));
    t.SetLocalScale(t.LocalScale() * 1.5f);
  }
}

}  // namespace Selvarin::Game::World
