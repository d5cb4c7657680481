/*
 * Turns a touch on a bridge's trigger into a crossing, and returns characters that dropped below a
 * floor they had reached. A touch on a bridge without a video goes straight to StartMoving; on a
 * video bridge it goes through OfferVideo first, and only the reward callback leads on to
 * StartMoving. VideoWatch runs beside this and keeps _isRewardVideoReady current, which the
 * trigger reads to decide whether a video can be offered. _isShowingVideo closes the entrance from
 * the moment a video is asked for.
 */
#include "obstacles/MuscleWayEntrance.h"

#include "ads/AdMediationObjectScript.h"
#include "ads/RewardVideoAdController.h"
#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/ColliderVolume.h"
#include "characters/MuscleWayAutoMover.h"
#include "core/LevelData.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "ui/GameCanvasManager.h"
#include "ui/Loading.h"
#include "util/GameUtility.h"

namespace Selvarin::Game::Obstacles {

using Managers::BridgeEntranceType;
namespace Utility = SelvarinKit::Utility::GameUtility;

namespace {

bool IsCharacter(const Platform::Object& o) { return o.CompareTag("Player") || o.CompareTag("AiBlender"); }

// Gives null when the body has no ActionController or that has no hub yet, so callers must test
// the result.
Character::CharacterGameLogic* HubOf(const Platform::Object& body) {
  auto* actions = body.GetComponent<Character::ActionController>();
  return actions ? actions->CharacterGameLogic.get() : nullptr;
}

void SetShown(const Platform::Ref<Platform::Object>& o, bool shown) {
  if (auto* object = o.Get()) object->SetActive(shown);
}

}  // namespace

float SpeedMultiplierOf(BridgeEntranceType type) { return type == BridgeEntranceType::NormalBridge ? 1.0f : 0.65f; }

void MuscleWayEntrance::OnCreate() { StartSequence(VideoWatch()); }

Platform::Sequence MuscleWayEntrance::VideoWatch() {
  // The bridge type is read only after this wait, so a type assigned in the first 1.5 s still
  // counts.
  co_await Platform::Seconds(1.5);
  if (bridgeEntranceType != BridgeEntranceType::VideoRewardBridge) co_return;
  if (auto* c = videoNotReadyCollider.Get()) c->SetEnabled(true);
  for (;;) {
    // Readiness is worked out anew on each pass. There is no co_await before it is set again
    // below, so the sequence never pauses on a half-made answer; between passes it can be up to 3
    // s old.
    _isRewardVideoReady = false;
    auto* spinner = loading.Get();
    if (Utility::HaveInternet()) {
      SetShown(noInternetText, false);
      const auto* ads = Advertising::AdMediationObjectScript::GetInstance();
      if (ads && ads->IsRewardVideoReady()) {
        _isRewardVideoReady = true;
        SetShown(advIcon, true);
        if (spinner) spinner->Hide();
      } else {
        SetShown(advIcon, false);
        if (spinner) spinner->Show();
      }
    } else {
      SetShown(advIcon, false);
      if (spinner) spinner->Show();
      SetShown(noInternetText, true);
    }
    co_await Platform::Seconds(3);
  }
}

void MuscleWayEntrance::OnTriggerEnter(Platform::Collider& other) {
  Platform::Object& o = other.GetObject();
  // The flag is tested first, so a second touch during a video cannot ask for another one.
  if (_isShowingVideo || !IsCharacter(o)) return;
  const bool video = bridgeEntranceType == BridgeEntranceType::VideoRewardBridge;
  if (video && o.CompareTag("AiBlender")) return;
  // On a video bridge a touch while no video is ready does nothing and is not remembered; the
  // player has to touch the trigger again.
  if (!video) StartMoving(o);
  else if (_isRewardVideoReady) OfferVideo(o);
}

void MuscleWayEntrance::OfferVideo(Platform::Object& character) {
  auto* hub = HubOf(character);
  auto* mover = hub ? hub->MuscleWayAutoMover.Get() : nullptr;
  auto* ads = GetObject().GetComponent<Advertising::RewardVideoAdController>();
  // Both are checked before the pause, so a player is not halted for a video that cannot be asked
  // for.
  if (!mover || !ads) return;
  mover->PauseCharacterForVideo();
  _isShowingVideo = true;
  // The callbacks run later, so they hold Refs instead of the raw pointers above and look up the
  // entrance, hub and mover afresh. The second callback clears _isShowingVideo, which lets a later
  // touch offer the video again.
  const Platform::Ref<Platform::Object> body = character;
  const Platform::Ref<MuscleWayEntrance> self = this;
  ads->ShowVideo(
      [self, body] {
        auto* entrance = self.Get();
        auto* hub = body ? HubOf(*body) : nullptr;
        if (!entrance || !hub) return;
        // Set before StartMoving, so the mark is in place when the mover's sequence begins.
        hub->CharacterInGameData().IsOnRewardBridge = true;
        if (auto* c = entrance->videoNotReadyCollider.Get()) c->SetEnabled(false);
        if (auto* canvas = UI::GameCanvasManager::GetInstance()) canvas->ToggleNormalMapCoinController(true);
        if (auto* mover = hub->MuscleWayAutoMover.Get()) mover->UnPauseCharacterAfterVideo();
        // Rewarded once: the entrance keeps ignoring touches from now on.
        entrance->StartMoving(*body);
      },
      [self, body] {
        if (auto* entrance = self.Get()) entrance->_isShowingVideo = false;
        auto* hub = body ? HubOf(*body) : nullptr;
        if (auto* mover = hub ? hub->MuscleWayAutoMover.Get() : nullptr) mover->UnPauseCharacterAfterVideo();
      },
      true);
}

void MuscleWayEntrance::StartMoving(Platform::Object& character) {
  auto* hub = HubOf(character);
  if (!hub) return;
  const auto& record = hub->CharacterInGameData();
  // Refuses a racer already crossing, one carrying nothing, and one whose floor differs from the
  // entrance's: at an entrance of floor 2, racers of floor 1 and floor 3 both stay put.
  if (hub->IsInMiddle || record.CollectedItemCount <= 0 || record.FloorNumber != floorNumber) return;
  auto* mover = hub->MuscleWayAutoMover.Get();
  if (!mover) return;
  // Set before the sequence starts, so another touch by the same racer is turned away above and
  // cannot start a second crossing.
  hub->IsInMiddle = true;
  StartSequence(mover->AutoMove(GetObject(), exit, SpeedMultiplierOf(bridgeEntranceType)));
}

void MuscleWayComeBackTrigger::OnTriggerEnter(Platform::Collider& other) {
  Platform::Object& o = other.GetObject();
  if (!IsCharacter(o)) return;
  auto* hub = HubOf(o);
  if (!hub) return;
  const int floor = hub->CharacterInGameData().FloorNumber;
  Platform::Debug::Log("Come back trigger: character on floor {}, trigger of floor {}", floor, floorNumber);
  // Only a racer that has got beyond this trigger's floor is moved: at a trigger of floor 1, a
  // racer of floor 2 goes back to floor 2, while one of floor 1 is left alone.
  if (floor <= floorNumber) return;
  const auto* layout = Managers::LevelData::GetInstance();
  // The floor number is used directly as an index, so with 3 entries floor 2 is the last that can
  // be looked up and floor 3 is refused.
  if (!layout || floor >= static_cast<int>(layout->platformDetails.size())) return;
  if (auto* plane = layout->platformDetails[static_cast<size_t>(floor)].floor.Get())
    o.GetTransform().SetPosition(Utility::RandomPointInBox(Character::ColliderVolume(*plane), false, 0.5f, 5));
}

}  // namespace Selvarin::Game::Obstacles
