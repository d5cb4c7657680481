#pragma once
// The end-of-level reward widgets: the multiplier wheel, the x3 offer, the replay offer, the
// continue button, the coin counter and the video loading screen. One reward flow runs at a
// time in the whole game (GameState::IsGettingReward); a cancelled video pays nothing.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "ui/CurrentCoinsController.h"
#include "ui/UIParticleSystem.h"

namespace Platform::Ui {
class RectTransform;
class Text;
}  // namespace Platform::Ui

namespace SelvarinKit::Menu {

class Loading;

/// An event wired to the rewarded-video controller: (on reward, on cancel); false when the
/// request was ignored and neither will come.
using ShowVideoEvent = std::function<bool(std::function<void()>, std::function<void()>)>;

/// The wheel's animation: a pointer sweeping round the segments, telling the wheel each
/// segment it enters. Disabled, it stands still on its segment.
class WheelAnimation final : public Platform::Component {
 public:
  std::vector<int> segments;     // multipliers clockwise from the top
  float degreesPerSecond = 300;
  float radius = 200;            // of the pointer's tip, canvas units
  std::vector<Platform::Ref<Platform::Ui::RectTransform>> pointer;  // parts along the hand, centre out
  std::function<void(int multiplier)> onSegment;

  float Angle() const { return _angle; }
  /// The segment under the pointer at `angle` degrees clockwise from the top.
  int SegmentAt(float angle) const;
  /// Puts the pointer at `angle` (and tells the wheel when the segment changes).
  void SetAngle(float angle);

 protected:
  void OnUpdate() override;

 private:
  float _angle = 0;
  int _segment = -1;
};

class SpinWheelEOL final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> coinText;
  Platform::Ref<UIParticleSystem> uiParticleSystem;
  Platform::Ref<CurrentCoinsController> currentCoinsController;
  float delayBeforeGetRewardEvent = 2.5f;
  ShowVideoEvent showVideoEvent;
  std::function<void()> getRewardEvent;

  /// The base coins the multipliers apply to.
  void Initialize(int coin);
  void TwoTimesReward() { SetMultiplier(2); }
  void ThreeTimesReward() { SetMultiplier(3); }
  void FiveTimesReward() { SetMultiplier(5); }
  /// The claim button: stops the wheel and plays a video for the coins under the pointer.
  void ShowVideo();
  int Reward() const { return _reward; }
  int Multiplier() const { return _xNumber; }
  bool IsSpinning() const;

 private:
  void SetMultiplier(int x);
  Platform::Sequence PayOut();

  int _baseCoinCount = 250;
  int _reward = 0;
  int _xNumber = 0;
  Platform::Ref<WheelAnimation> _animator;
};

class X3CoinController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> xTimeText;
  Platform::Ref<Platform::Ui::Text> coinToGetText;
  Platform::Ref<UIParticleSystem> uiParticleSystem;
  Platform::Ref<CurrentCoinsController> currentCoinsController;
  std::function<void()> rewardGetCallback;
  ShowVideoEvent showVideoCallback;
  float delayBeforeGetRewardEvent = 2.5f;

  /// Offers xTime × coinToGet.
  void Initialize(int xTime, int coinToGet);
  void ShowVideo();
  int CoinToGet() const { return _coinToGet; }

 private:
  Platform::Sequence PayOut();
  int _coinToGet = 0;
};

class ReplayController final : public Platform::Component {
 public:
  bool giveCoin = true;
  Platform::Ref<UIParticleSystem> uiParticleSystem;
  Platform::Ref<CurrentCoinsController> currentCoinsController;
  float delayBeforeGetRewardEvent = 0;
  std::function<void()> rewardGetCallback;
  ShowVideoEvent showVideoCallback;

  /// The coins granted with a replay.
  void Initialize(int coinToGet) { _coinToGet = coinToGet; }
  void ShowVideo();

 private:
  Platform::Sequence Replay();
  int _coinToGet = 0;
};

class ContinueController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> text;
  bool giveCoin = true;
  Platform::Ref<UIParticleSystem> uiParticleSystem;
  Platform::Ref<CurrentCoinsController> currentCoinsController;
  float delayBeforeGetRewardEvent = 2.5f;
  std::function<void()> clickCallback;

  /// The button's label and the coins it pays.
  void Initialize(const std::string& textToUse, int reward);
  /// Once per widget: pays (when giveCoin) and moves on.
  void OnContinue();
  int CoinToGet() const { return _coinToGet; }

 private:
  Platform::Sequence PayOut();
  int _coinToGet = 0;
  bool _clicked = false;
};

/// The screen over the game while a rewarded video is fetched.
class VideoLoadingDialog final : public Platform::Component {
 public:
  Platform::Ref<Loading> loading;

 protected:
  void OnStart() override;
};

/// Adds `amount` to the player's coins through the kit's hook, flies `particles` coins from
/// `effect` to the counter's coin icon, counts the counter up and plays the coin jingle.
void PayCoins(int amount, int particles, UIParticleSystem* effect, CurrentCoinsController* counter);

}  // namespace SelvarinKit::Menu
