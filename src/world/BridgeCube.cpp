/*
 * Sizes and labels the bodyguard's figure on a cube and plays the cube's down and up moves. GoUp
 * and GoDown pair the animator trigger with showing or hiding the canvas, and GoDownThenUp chains
 * them with a 1.5 s pause.
 */
#include "world/BridgeCube.h"

#include <algorithm>
#include <string>

#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::World {

void BridgeCube::ScaleBodyGuard(int level, float multiplier) {
  Platform::Object& middle = *middleObject;
  // Only the size is capped: level 15 at multiplier 0.1 gives 1 + 11 * 0.1 = 2.1, while the label
  // still shows 15.
  const float a = static_cast<float>(std::min(11, level));
  // World scale wanted; the cube itself is scaled to the bridge's width.
  Platform::Transform& t = middle.GetTransform();
  // With local scale 1, LossyScale gives the parents' share alone, which is then divided out.
  t.SetLocalScale(Platform::Vec3(1));
  const Platform::Vec3 world = t.LossyScale();
  t.SetLocalScale(Platform::Vec3(1 + a * multiplier) / world);
  middle.SetActive(true);
  if (auto* label = GetObject().GetComponentInChildren<Platform::Ui::Text>(true)) label->SetText(std::to_string(level));
  if (Platform::Object* c = canvas.Get()) c->SetActive(false);
}

void BridgeCube::ToggleCanvas(bool isActive) {
  // Once IsGameFinished is set, the canvas can be hidden but not shown.
  if (Platform::Object* c = canvas.Get()) c->SetActive(isActive && !IsGameFinished);
}

void BridgeCube::GoUp() {
  ToggleCanvas(true);
  if (auto* animator = animatorController.Get()) animator->SetTrigger("GoUp");
}

void BridgeCube::GoDown() {
  ToggleCanvas(false);
  if (auto* animator = animatorController.Get()) animator->SetTrigger("GoDown");
}

void BridgeCube::StartGoDownThenUp() { StartSequence(GoDownThenUp()); }

Platform::Sequence BridgeCube::GoDownThenUp() {
  GoDown();
  co_await Platform::Seconds(1.5);
  GoUp();
  ToggleCanvas(true);
}

}  // namespace Selvarin::Game::World
