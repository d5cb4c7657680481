#pragma once
// The start of a bridge: a trigger that hands a character to its bridge mover. A video-reward
// bridge lets only the player in, after a rewarded video; a free reward bridge takes anyone, a
// little slower. The return trigger under a bridge's exit puts a character that fell down back
// onto the floor it had reached.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "world/MuscleWayEntrance.h"

namespace Platform {
class Collider;
class Object;
}  // namespace Platform

namespace SelvarinKit::Menu {
class Loading;
}

namespace Selvarin::Game::Obstacles {

/// Crossing speed factor of a bridge kind: 1 on a normal bridge, 0.65 on both reward bridges.
float SpeedMultiplierOf(Managers::BridgeEntranceType type);

class MuscleWayEntrance final : public World::MuscleWayEntrance {
 public:
  /// Puts the character of `character` (its body object) on the bridge, when it may go.
  void StartMoving(Platform::Object& character);
  /// A video can be offered at this entrance now.
  bool IsRewardVideoReady() const { return _isRewardVideoReady; }

  Platform::Ref<SelvarinKit::Menu::Loading> loading;
  Platform::Ref<Platform::Object> advIcon;
  Platform::Ref<Platform::Object> noInternetText;
  Platform::Ref<Platform::Collider> videoNotReadyCollider;

 protected:
  void OnCreate() override;
  void OnTriggerEnter(Platform::Collider& other) override;

 private:
  Platform::Sequence VideoWatch();
  void OfferVideo(Platform::Object& character);

  bool _isShowingVideo = false;
  bool _isRewardVideoReady = false;
};

class MuscleWayComeBackTrigger final : public World::MuscleWayComeBackTrigger {
 protected:
  void OnTriggerEnter(Platform::Collider& other) override;
};

}  // namespace Selvarin::Game::Obstacles
