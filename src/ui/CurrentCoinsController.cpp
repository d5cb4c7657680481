#include "ui/CurrentCoinsController.h"

#include <algorithm>
#include <cmath>

#include "persistence/DatabaseFunctions.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace SelvarinKit::Menu {

namespace {
constexpr double kCountStartDelay = 0.5;
constexpr double kCountStep = 0.1;
constexpr double kShakeLength = 0.35;

int PlayerCoins() { return DatabaseFunctions::GETPlayerCoin ? DatabaseFunctions::GETPlayerCoin() : 0; }
}  // namespace

void CurrentCoinsController::Show(int coins) {
  if (auto* t = coinText.Get()) t->SetText(std::to_string(coins) + suffix);
}

void CurrentCoinsController::UpdateCoins() { Show(PlayerCoins()); }

void CurrentCoinsController::UpdateCoinsWithAnim(int reward) {
  StopSequence(_counting);
  _counting = StartSequence(CountUp(reward));
}

Platform::Sequence CurrentCoinsController::CountUp(int reward) {
  const int final = PlayerCoins();
  int shown = final - reward;
  Show(shown);
  co_await Platform::Seconds(kCountStartDelay);
  const int step = reward / 10;
  // A purchase, or a reward under ten, shows the new total at once.
  for (int remaining = reward; remaining > 0 && step > 0; remaining -= step) {
    // The last tenth may overshoot when the reward is not a multiple of ten.
    shown = std::min(shown + step, final);
    Show(shown);
    co_await Platform::Seconds(kCountStep);
  }
  Show(final);
}

void CurrentCoinsController::Shake() {
  StopSequence(_shake);
  _shake = StartSequence(ShakeSequence());
}

Platform::Sequence CurrentCoinsController::ShakeSequence() {
  auto* rect = GetObject().GetComponent<Platform::Ui::RectTransform>();
  if (!rect) co_return;
  // A shake that interrupts another keeps the first one's resting place.
  if (!_shaking) _rest = rect->AnchoredPosition();
  _shaking = true;
  const double t0 = Platform::Time::Now();
  for (double t = 0; t < kShakeLength; t = Platform::Time::Now() - t0) {
    const float swing = static_cast<float>(14 * std::sin(t * 60) * (1 - t / kShakeLength));
    rect->SetAnchoredPosition(_rest + Platform::Vec2(swing, 0));
    co_await Platform::NextFrame();
  }
  rect->SetAnchoredPosition(_rest);
  _shaking = false;
}

}  // namespace SelvarinKit::Menu
