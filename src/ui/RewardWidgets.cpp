/*
 * Pays out end-of-level coins and moves the player on: the wheel, the x3 offer and the replay
 * offer do so after a rewarded video, the continue button at once. A press takes
 * GameState::IsGettingReward, and the reward starts a coroutine that calls PayCoins, waits and
 * fires the widget's callback. A cancelled or refused video gives the flag back on the spot; a
 * started coroutine never clears it itself but holds a RewardFlowEnd for its whole length. The
 * amounts paid are the ones stored beforehand by Initialize or by the wheel's segment events.
 */
#include "ui/RewardWidgets.h"

#include <algorithm>
#include <cmath>

#include "audio/SelvarinAudioManager.h"
#include "core/GameState.h"
#include "persistence/DatabaseFunctions.h"
#include "platform/core/Object.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "ui/Loading.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace SelvarinKit::Menu {

namespace {

using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::RewardFlowEnd;

void SetText(const Platform::Ref<Platform::Ui::Text>& label, const std::string& text) {
  if (auto* t = label.Get()) t->SetText(text);
}

void Fire(const std::function<void()>& event) {
  if (event) event();
}

}  // namespace

// The balance is credited first; what follows is show, and effect and counter may each be null.
// Count and destination are set before Play so the burst starts with this payout's values. Without
// a counter the effect keeps the destination it had.
void PayCoins(int amount, int particles, UIParticleSystem* effect, CurrentCoinsController* counter) {
  if (DatabaseFunctions::UpdatePlayerCoin) DatabaseFunctions::UpdatePlayerCoin(amount);
  if (effect) {
    effect->LerpParticleCount = particles;
    if (counter) effect->Destination = counter->coinImage;
  }
  if (counter) counter->UpdateCoinsWithAnim(amount);
  if (effect) effect->Play();
  using SelvarinKit::Audio::SelvarinAudioManager;
  if (auto* audio = SelvarinAudioManager::GetInstance())
    audio->PlayRepeatedSound(SelvarinAudioManager::kCoinJingle, SelvarinAudioManager::kCoinJingleDelay,
                             SelvarinAudioManager::kCoinJingleSeconds);
}

// ---------------------------------------------------------------------------------------------

int WheelAnimation::SegmentAt(float angle) const {
  // SetAngle takes -1 as "no segment" and reports nothing.
  if (segments.empty()) return -1;
  // Brings negative angles into range as well: -30 stays -30 in the inner fmod, becomes 330 with
  // the 360 added, and the outer fmod takes the extra turn off angles that were positive already.
  const float a = std::fmod(std::fmod(angle, 360.0f) + 360.0f, 360.0f);
  const int n = static_cast<int>(segments.size());
  // Five segments span 72 degrees each, so 330 / 72 = 4.58 gives index 4. The min keeps a quotient
  // that rounds up to n inside the vector.
  return std::min(n - 1, static_cast<int>(a / (360.0f / static_cast<float>(n))));
}

void WheelAnimation::SetAngle(float angle) {
  // Wrapped so the float stays small and the per-frame steps keep their precision however long the
  // wheel turns.
  _angle = std::fmod(angle, 360.0f);
  const float r = glm::radians(_angle);
  const size_t parts = pointer.size();
  for (size_t i = 0; i < parts; ++i)
    if (auto* part = pointer[i].Get()) {
      // Spreads the parts evenly along the hand: four parts on a radius of 200 sit at 50, 100, 150
      // and 200. Sine for x and cosine for y make 0 degrees point up and 90 point right.
      const float along = radius * static_cast<float>(i + 1) / static_cast<float>(parts);
      part->SetAnchoredPosition({along * std::sin(r), along * std::cos(r)});
    }
  const int segment = SegmentAt(_angle);
  // A segment is reported once, on entry, and the starting -1 makes the first call report too. A
  // frame step longer than a segment reports just the one it lands on.
  if (segment != _segment) {
    _segment = segment;
    if (segment >= 0 && onSegment) onSegment(segments[static_cast<size_t>(segment)]);
  }
}

void WheelAnimation::OnUpdate() { SetAngle(_angle + degreesPerSecond * Platform::Time::DeltaTime()); }

// ---------------------------------------------------------------------------------------------

void SpinWheelEOL::Initialize(int coin) {
  _baseCoinCount = coin;
  _animator = GetObject().GetComponent<WheelAnimation>();
  if (auto* wheel = _animator.Get())
    wheel->onSegment = [this](int x) {
      // A segment with another value leaves the last multiplier and reward in place.
      switch (x) {
        case 2: TwoTimesReward(); break;
        case 3: ThreeTimesReward(); break;
        case 5: FiveTimesReward(); break;
        default: break;
      }
    };
  // The base amount shows until the next segment event replaces it with the multiplied one.
  SetText(coinText, std::to_string(_baseCoinCount));
}

void SpinWheelEOL::SetMultiplier(int x) {
  _xNumber = x;
  _reward = _baseCoinCount * x;
  SetText(coinText, std::to_string(_reward));
}

bool SpinWheelEOL::IsSpinning() const {
  const auto* wheel = _animator.Get();
  return wheel && wheel->Enabled();
}

void SpinWheelEOL::ShowVideo() {
  // Needing a turning wheel also blocks a second claim: after a paid video nothing here enables
  // the animation again.
  if (!IsSpinning() || GameState::IsGettingReward || !showVideoEvent) return;
  GameState::IsGettingReward = true;
  _animator->SetEnabled(false);  // the pointer stays on its segment, the reward stays shown
  // The video can outlast the widget, so the callbacks go through a Ref. With the widget gone no
  // coroutine starts, and the reward callback has to release the flag itself.
  const Platform::Ref<SpinWheelEOL> self(this);
  auto restart = [self] {
    GameState::IsGettingReward = false;
    if (auto* wheel = self.Get())
      if (auto* animation = wheel->_animator.Get()) animation->SetEnabled(true);
  };
  const bool asked = showVideoEvent(
      [self] {
        if (auto* wheel = self.Get()) wheel->StartSequence(wheel->PayOut());
        else GameState::IsGettingReward = false;
      },
      restart);
  // A refused request calls neither callback, so the wheel and the flag are restored here.
  if (!asked) restart();
}

Platform::Sequence SpinWheelEOL::PayOut() {
  const RewardFlowEnd ends;
  // A base of 250 at x3 pays 750 with 150 particles. The wheel has stood still since the claim, so
  // _reward is still the amount on screen.
  PayCoins(_reward, _reward / 5, uiParticleSystem.Get(), currentCoinsController.Get());
  co_await Platform::Seconds(delayBeforeGetRewardEvent);
  Fire(getRewardEvent);
}

// ---------------------------------------------------------------------------------------------

void X3CoinController::Initialize(int xTime, int coinToGet) {
  _coinToGet = xTime * coinToGet;
  // Read before the coins: "X 3 = 75".
  SetText(xTimeText, Platform::TrF(Platform::TextId::TimesMultiplier, xTime));
  SetText(coinToGetText, std::to_string(_coinToGet));
}

void X3CoinController::ShowVideo() {
  if (GameState::IsGettingReward || !showVideoCallback) return;
  // Taken before the request, so that a callback arriving during the call releases a flag that is
  // already set.
  GameState::IsGettingReward = true;
  const Platform::Ref<X3CoinController> self(this);
  const bool asked = showVideoCallback(
      [self] {
        if (auto* offer = self.Get()) offer->StartSequence(offer->PayOut());
        else GameState::IsGettingReward = false;
      },
      [] { GameState::IsGettingReward = false; });
  if (!asked) GameState::IsGettingReward = false;
}

Platform::Sequence X3CoinController::PayOut() {
  const RewardFlowEnd ends;
  // Integer division: 75 coins fly 7 particles, and fewer than 10 fly none.
  PayCoins(_coinToGet, _coinToGet / 10, uiParticleSystem.Get(), currentCoinsController.Get());
  co_await Platform::Seconds(delayBeforeGetRewardEvent);
  Fire(rewardGetCallback);
}

// ---------------------------------------------------------------------------------------------

void ReplayController::ShowVideo() {
  if (GameState::IsGettingReward || !showVideoCallback) return;
  GameState::IsGettingReward = true;
  const Platform::Ref<ReplayController> self(this);
  const bool asked = showVideoCallback(
      [self] {
        if (auto* replay = self.Get()) replay->StartSequence(replay->Replay());
        else GameState::IsGettingReward = false;
      },
      [] { GameState::IsGettingReward = false; });
  if (!asked) GameState::IsGettingReward = false;
}

Platform::Sequence ReplayController::Replay() {
  const RewardFlowEnd ends;
  // The level is played again under the same running number.
  Platform::Settings::SetInt("Analytics_Level_Number", Utility::GameUtility::GetLevelNumber() - 1);
  // Without coins the callback fires with no wait. The particle count is 5 whatever the amount.
  if (giveCoin) {
    PayCoins(_coinToGet, 5, uiParticleSystem.Get(), currentCoinsController.Get());
    co_await Platform::Seconds(delayBeforeGetRewardEvent);
  }
  Fire(rewardGetCallback);
}

// ---------------------------------------------------------------------------------------------

void ContinueController::Initialize(const std::string& textToUse, int reward) {
  SetText(text, textToUse);
  _coinToGet = reward;
}

void ContinueController::OnContinue() {
  // A press during another reward flow is dropped without using up the widget's one click.
  if (GameState::IsGettingReward || _clicked) return;
  // Set ahead of the branch so both paths, with and without coins, run once; nothing here resets
  // it.
  _clicked = true;
  if (!giveCoin) {
    Fire(clickCallback);
    return;
  }
  GameState::IsGettingReward = true;
  StartSequence(PayOut());
}

Platform::Sequence ContinueController::PayOut() {
  const RewardFlowEnd ends;
  PayCoins(_coinToGet, _coinToGet / 10, uiParticleSystem.Get(), currentCoinsController.Get());
  co_await Platform::Seconds(delayBeforeGetRewardEvent);
  Fire(clickCallback);
}

// ---------------------------------------------------------------------------------------------

void VideoLoadingDialog::OnStart() {
  if (auto* spinner = loading.Get()) spinner->Show();
}

}  // namespace SelvarinKit::Menu
