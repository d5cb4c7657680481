#include "ui/CurrentCoinsController.h"

#include <cmath>

#include "persistence/PlayerDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"

namespace Selvarin::Game::UI {

void CurrentCoinsController::Refresh() {
  if (auto* text = coinText.Get())
    text->SetText(std::to_string(Database::PlayerDataService::GetInstance(0).GetPlayerCoin()) + " 金币");
}

void CurrentCoinsController::Shake() {
  StopSequence(shake_);
  shake_ = StartSequence(ShakeSequence());
}

Platform::Sequence CurrentCoinsController::ShakeSequence() {
  auto* rect = GetObject().GetComponent<Platform::Ui::RectTransform>();
  if (!rect) co_return;
  // A shake that interrupts another keeps the first one's resting place.
  if (!shaking_) rest_ = rect->AnchoredPosition();
  shaking_ = true;
  constexpr double kLength = 0.35;
  const double t0 = Platform::Time::Now();
  for (double t = 0; t < kLength; t = Platform::Time::Now() - t0) {
    const float swing = static_cast<float>(14 * std::sin(t * 60) * (1 - t / kLength));
    rect->SetAnchoredPosition(rest_ + Platform::Vec2(swing, 0));
    co_await Platform::NextFrame();
  }
  rect->SetAnchoredPosition(rest_);
  shaking_ = false;
}

}  // namespace Selvarin::Game::UI
