/*
 * On each late update, projects an upright rectangle around the player to the screen and hands its
 * bounding box to the UI as the area labels keep out of. Without a player, a camera or a view, or
 * with a corner behind the camera, the area is cleared instead, so that no stale one stays in
 * force.
 */
#include "managers/LabelsOffPlayer.h"

#include <algorithm>

#include "characters/CharacterGameLogic.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/core/View.h"
#include "platform/render/Camera.h"
#include "platform/ui/LabelKeepOut.h"

namespace Selvarin::Game::Managers {

void LabelsOffPlayer::OnLateUpdate() {
  const auto* game = SelvarinGameManager::GetInstance();
  const Platform::Camera* camera = Platform::Camera::Main();
  const Platform::Object* player = game && game->RealPlayer ? game->RealPlayer->Character.Get() : nullptr;
  const Platform::ViewState& view = Platform::CurrentView();
  if (!player || !camera || view.width <= 0) {
    Platform::Ui::ClearWorldLabelKeepOut();
    return;
  }
  const Platform::Vec3 feet = player->GetTransform().Position();
  // Taken from the camera's right axis, so the rectangle keeps its width on screen whichever way
  // the player turns.
  const Platform::Vec3 across = camera->GetTransform().Right() * kHalfWidth;
  const Platform::Vec3 up(0, kHeight, 0);
  Platform::Vec2 lo{1e9f}, hi{-1e9f};
  for (const Platform::Vec3 corner : {feet - across, feet + across, feet + up - across, feet + up + across}) {
    const Platform::Vec3 p = camera->WorldToScreenPoint(corner);
    if (p.z <= 0) {  // behind the camera: nothing of it is on screen to keep clear
      Platform::Ui::ClearWorldLabelKeepOut();
      return;
    }
    lo = glm::min(lo, Platform::Vec2(p));
    hi = glm::max(hi, Platform::Vec2(p));
  }
  // View pixels to screen units.
  const float toScreen = float(Platform::Device::Facts().screenWidth) / float(view.width);
  // With a screen 1080 wide and a view 540 wide the factor is 2, so a corner at pixel 100 lands at
  // 200. The same factor scales the heights.
  Platform::Ui::KeepWorldLabelsOff({lo.x * toScreen, lo.y * toScreen, (hi.x - lo.x) * toScreen, (hi.y - lo.y) * toScreen}, *player);
}

void LabelsOffPlayer::OnDestroy() { Platform::Ui::ClearWorldLabelKeepOut(); }

}  // namespace Selvarin::Game::Managers
