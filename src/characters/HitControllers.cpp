/*
 * Decides what follows when a fighter's trigger touches a gate, a box or another character.
 * HitController only starts the swing and passes gates on; PunchHitController does the damage once
 * a fist arrives, so a fight normally runs through the first and then the second. Both find their
 * hub at a touch and compare the two CollectedItemCount values, and the blow lands only on the one
 * who carries less.
 */
#include "characters/HitControllers.h"

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AudioController.h"
#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "characters/EffectsController.h"
#include "characters/InputController.h"
#include "core/LevelData.h"
#include "platform/core/Object.h"
#include "platform/physics/Collider.h"
#include "util/GameUtility.h"
#include "world/CoinBoxController.h"
#include "world/MultiplierGateController.h"
#include "world/RaceRoster.h"

namespace Selvarin::Game::Character {

namespace Utility = SelvarinKit::Utility::GameUtility;
using SelvarinKit::Utility::HapticType;

namespace {

bool IsCharacterTag(const Platform::Object& o) { return o.CompareTag("Player") || o.CompareTag("AiBlender"); }

// A missing hub or input controller counts as an ordinary level, so boxes are then ignored.
bool IsGemLevel(const std::shared_ptr<CharacterGameLogic>& hub) {
  const auto* input = hub ? hub->InputController.Get() : nullptr;
  return input && input->isGemLevel;
}

// The fist triggers sit in the model, below the body that holds the hub.
std::shared_ptr<CharacterGameLogic> HubAbove(const Platform::Component& c) {
  auto* actions = c.GetObject().GetComponentInParent<ActionController>();
  return actions ? actions->CharacterGameLogic : nullptr;
}

}  // namespace

// Looks on the collider's own object only, unlike HubAbove, which searches upwards.
ActionController* CharacterOfCollider(const Platform::Collider& collider) {
  return collider.GetObject().GetComponent<ActionController>();
}

void HitController::OnTriggerEnter(Platform::Collider& other) {
  // The hub is looked up at the first touch and kept; while none is found, each later touch tries
  // again.
  if (!CharacterGameLogic) CharacterGameLogic = HubAbove(*this);
  auto hub = CharacterGameLogic;
  if (!hub) return;
  const Platform::Object& o = other.GetObject();
  auto* self = hub->ActionController.Get();
  if (!self) return;
  if (o.CompareTag("MultiplierGate")) {
    if (auto* gate = o.GetComponentInParent<World::MultiplierGateController>()) {
      const auto* layout = Managers::LevelData::GetInstance();
      const auto& record = hub->CharacterInGameData();
      // Copied by value for the callback below, so the gate is taken off the floor the character
      // was on at the touch, even if its record has changed by then.
      const int floor = record.FloorNumber;
      // The callback asks this reference again when it runs, so a character gone by then is
      // skipped.
      Platform::Ref<ActionController> actions(self);
      gate->ExplodeAndCollect(
          [actions](int change) {
            if (auto* a = actions.Get()) a->ChangeCharacterMuscle(change);
          },
          record.Level, layout ? layout->dumbbellPerLevel : 7, record.IsAi, [floor] {
            if (auto* roster = World::RaceRoster::Current()) roster->ReduceGateCount(floor);
          });
    }
    return;
  }
  if (o.CompareTag("ItemsBox")) {
    // Only the swing starts here; the box opens when the fist's own trigger meets it.
    if (IsGemLevel(hub)) self->StartPunchAnimation();
    return;
  }
  if (!IsCharacterTag(o)) return;
  auto* otherActions = CharacterOfCollider(other);
  if (!otherActions || !otherActions->CharacterGameLogic || otherActions->CharacterGameLogic == hub) return;
  // Looked up by id, so a character already removed from the race is left alone.
  auto* creator = hub->Creator.Get();
  const int otherId = otherActions->CharacterGameLogic->CharacterInGameData().ID;
  if (!creator || !creator->Blenders().contains(otherId)) return;
  auto& theirs = creator->GetBlenderGameLogicById(otherId);
  const int mine = hub->CharacterInGameData().CollectedItemCount;
  const int their = theirs.CharacterInGameData().CollectedItemCount;
  // Both must carry something and the counts must differ. With 5 against 8 the other one laughs
  // and this one still swings, but the fist then does nothing; with 8 against 5 the blow can land.
  if (mine <= 0 || their <= 0 || mine == their) return;
  if (their > mine)
    if (auto* effects = theirs.EffectsController.Get()) effects->PlayRandomEmoji({"lol", "laugh", "glass", "eye", "arm", "mad"});
  self->StartPunchAnimation();
}

void PunchHitController::OnTriggerEnter(Platform::Collider& other) {
  if (!CharacterGameLogic) CharacterGameLogic = HubAbove(*this);
  auto hub = CharacterGameLogic;
  if (!hub) return;
  const Platform::Object& o = other.GetObject();
  if (o.CompareTag("ItemsBox")) {
    if (IsGemLevel(hub)) {
      if (auto* audio = hub->AudioController.Get()) audio->PlaySound("BoxItem");
      if (auto* box = o.GetComponent<World::CoinBoxController>()) box->ExplodeAndCollect();
    }
    return;
  }
  if (!IsCharacterTag(o)) return;
  auto* victimActions = CharacterOfCollider(other);
  auto* puncher = hub->ActionController.Get();
  if (!victimActions || !puncher || !victimActions->CharacterGameLogic) return;
  auto victim = victimActions->CharacterGameLogic;
  if (victim == hub) return;
  auto& mine = hub->CharacterInGameData();
  auto& theirs = victim->CharacterInGameData();
  // A tie also ends here: 5 against 5 hurts nobody.
  if (theirs.CollectedItemCount >= mine.CollectedItemCount) return;

  const Platform::Vec3 f = puncher->GetTransform().Forward();
  // The lift goes only into the throw direction of the hit; the dropped muscles get the plain
  // forward vector.
  const float lift = PunchLift(mine.Level, theirs.Level);
  victimActions->StartHit(Platform::Vec3(f.x, f.y + lift, f.z), false);
  victimActions->DropAllMuscles(f);
  // A beaten opponent is heard through the puncher's audio, a beaten player through its own, with
  // a yell added.
  if (theirs.IsAi) {
    if (auto* audio = hub->AudioController.Get()) audio->PlaySound("Punch");
  } else if (auto* audio = victim->AudioController.Get()) {
    audio->PlaySound("Punch");
    audio->PlaySound("Yelling");
  }
  // Counters and vibration need exactly one side to be the player; a blow between two opponents
  // changes neither.
  if (mine.IsAi && !theirs.IsAi) {
    ++Analytics::AnalyticsData::HitByOtherCount;
    Utility::Vibrate(HapticType::Failure);
  } else if (!mine.IsAi && theirs.IsAi) {
    ++Analytics::AnalyticsData::HitOtherCount;
    Utility::Vibrate(HapticType::HeavyImpact);
  }
  if (auto* effects = hub->EffectsController.Get()) {
    // The fist follows the trigger name of the puncher's swing, not isLeftHand; any name but
    // "PunchLeft" asks for the other fist.
    if (auto* fist = puncher->Fist(puncher->punchTriggerName == "PunchLeft"))
      effects->PlayRandomParticleAndReParent("HitEffect3", *fist, Platform::Vec3(0));
    effects->PlayRandomEmoji({"lol", "laugh", "glass", "eye", "arm", "mad"});
    effects->Squash();
  }
  if (auto* effects = victim->EffectsController.Get()) effects->PlayRandomEmoji({"insult", "angry", "eyeclose"});
}

}  // namespace Selvarin::Game::Character
