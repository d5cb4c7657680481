/*
 * Runs two hazards that wait for a character to touch their trigger. The punch trap lives in one
 * endless sequence: the trigger merely raises _isExploding, and Loop sees it, plays the blast,
 * throws the racers nearby and arms itself again. The bricking wall works once: a strong enough
 * racer pays, then FallApart scatters the bricks gathered in OnCreate and destroys the whole
 * object.
 */
#include "obstacles/TrapsAndWalls.h"

#include <algorithm>
#include <array>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/AudioController.h"
#include "characters/CharacterGameLogic.h"
#include "characters/EffectsController.h"
#include "platform/anim/Animator.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/core/Random.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::Obstacles {

using Platform::Color;
using Platform::Vec3;

namespace {

constexpr int kCharacterBodyLayer = 6;
// Counts colliders found, not racers: a racer touched with three colliders takes three of the ten
// places. It sizes both arrays in ExplodePlayersAround, so the list of thrown racers cannot
// outgrow its array.
constexpr int kMostThrown = 10;

bool IsCharacter(const Platform::Object& o) { return o.CompareTag("Player") || o.CompareTag("AiBlender"); }

Character::CharacterGameLogic* HubOf(const Platform::Object& body) {
  auto* actions = body.GetComponent<Character::ActionController>();
  return actions ? actions->CharacterGameLogic.get() : nullptr;
}

}  // namespace

// Compares brightness sums, not hues: white against red gives |3 - 1| = 2, while pure red against
// pure green gives 0.
float ColorDistance(const Color& a, const Color& b) { return std::abs((a.r + a.g + a.b) - (b.r + b.g + b.b)); }

// ---------------------------------------------------------------------------------------------
// Punch trap

void PunchTrap::OnCreate() {
  _animator = GetObject().GetComponentInChildren<Platform::Animator>(true);
  // Every trap pulses on its own: the template's plate material is shared.
  if (auto* plate = insideMesh.Get())
    if (const auto& m = plate->Materials(); !m.empty() && m[0]) plate->GetMaterialInstance(0);
  // Started after the plate has its own material, because Loop writes its colour straight into the
  // first material.
  StartSequence(Loop());
}

// Touches during a blast have no further effect: the flag is already up, and Loop lowers it at the
// end of the round.
void PunchTrap::OnTriggerEnter(Platform::Collider& other) {
  if (IsCharacter(other.GetObject())) _isExploding = true;
}

Platform::Sequence PunchTrap::Loop() {
  for (;;) {
    const auto* plate = insideMesh.Get();
    // Looked up once per round and held through the waits below, so the colour reset after the
    // blast reaches the same material that pulsed.
    auto material = plate && !plate->Materials().empty() ? plate->Materials()[0] : nullptr;
    Color from = material ? material->color : Color(1);
    Color to(1, 0, 0, 1);
    while (!_isExploding) {
      if (material) {
        Color& current = material->color;
        // The step is a share of the remaining way: a 0.02 s frame covers 20% of it. The cap at 1
        // keeps a frame longer than 0.1 s from overshooting the target.
        const float f = std::min(1.0f, Platform::Time::DeltaTime() * 10);
        current += (to - current) * f;
        // Such steps only creep towards the target, so the turn comes when it is close. From white
        // to red at 0.02 s a frame the distance shrinks from 2 by a fifth each time and falls
        // below 0.1 after 14 frames.
        if (ColorDistance(current, to) < 0.1f) std::swap(from, to);
      }
      co_await Platform::NextFrame();
    }
    if (auto* p = insideMesh.Get()) p->GetObject().SetActive(false);
    if (auto* effects = particleSystemParent.Get()) {
      effects->SetActive(true);
      std::vector<Platform::ParticleSystem*> systems;
      effects->GetComponentsInChildren(systems, true);
      for (auto* ps : systems) ps->Play();
    }
    if (auto* audio = explodeAudio.Get()) audio->Play();
    if (auto* animator = _animator.Get()) animator->SetTrigger("PunchUp");
    // The effects, sound and animation get a head start of 0.1 s before the racers fly.
    co_await Platform::Seconds(0.1);
    ExplodePlayersAround();
    co_await Platform::Seconds(2);
    // The next round takes its starting colour from the material, so without this it would pulse
    // from whatever shade the blast interrupted.
    if (material) material->color = Color(1);
    _isExploding = false;
    if (auto* animator = _animator.Get()) animator->SetTrigger("PunchDown");
    if (auto* p = insideMesh.Get()) p->GetObject().SetActive(true);
    if (auto* effects = particleSystemParent.Get()) effects->SetActive(false);
  }
}

void PunchTrap::ExplodePlayersAround() {
  auto* trigger = GetObject().GetComponent<Platform::Collider>();
  // The full depth serves as the radius, not half of it: a trigger 2 deep reaches 2 from the
  // centre. Without a collider the radius is 1.
  const float r = trigger ? trigger->Bounds().Size().z : 1;
  const Vec3 centre = insideMesh ? insideMesh->GetTransform().Position() : GetTransform().Position();
  std::array<Platform::Collider*, kMostThrown> found{};
  const int n = Platform::Physics::OverlapSphere(centre, r, found.data(), kMostThrown,
                                                 Platform::LayerMask::Of({kCharacterBodyLayer}));
  std::array<Character::ActionController*, kMostThrown> thrown{};
  int count = 0;
  for (int i = 0; i < n; ++i) {
    auto* actions = found[static_cast<size_t>(i)]->GetObject().GetComponentInChildren<Character::ActionController>(true);
    // One racer may touch the blast with several colliders; it is thrown once.
    if (!actions || !actions->CharacterGameLogic || std::find(thrown.begin(), thrown.begin() + count, actions) != thrown.begin() + count)
      continue;
    thrown[static_cast<size_t>(count++)] = actions;
    auto& hub = *actions->CharacterGameLogic;
    // Only hits on the human player are counted.
    if (!hub.CharacterInGameData().IsAi) ++Analytics::AnalyticsData::HitByTrapCount;
    // One random pair steers both throws, so the racer flies the same way as the dropped muscles,
    // 1.7 times as hard: x = 0.1 and z = 0.2 give (0.1, 1, 0.2) and (0.17, 1.7, 0.34).
    const float x = Platform::Random::Range(0.0f, 0.2f);
    const float z = Platform::Random::Range(0.0f, 0.2f);
    actions->DropAllMuscles(Vec3(x, 1, z));
    actions->StartHit(Vec3(1.7f * x, 1.7f, 1.7f * z), false);
    if (auto* audio = hub.AudioController.Get()) audio->PlaySound("Yelling");
    if (auto* effects = hub.EffectsController.Get()) effects->PlayRandomEmoji({"insult", "angry", "eyeclose"});
  }
}

// ---------------------------------------------------------------------------------------------
// Bricking wall

void BrickingWall::OnCreate() {
  // The order of the children matters: the first must be the object that FallApart removes at
  // once, and the rest are taken as bricks.
  const auto& children = GetTransform().Children();
  for (size_t i = 0; i < children.size(); ++i) {
    Platform::Object& child = children[i]->GetObject();
    if (i == 0) _mainCollider = child;
    else _bricks.emplace_back(child);
  }
}

void BrickingWall::OnStart() {
  if (auto* text = label.Get()) text->SetText(std::to_string(muscleCount));
}

void BrickingWall::OnTriggerEnter(Platform::Collider& other) {
  Platform::Object& o = other.GetObject();
  if (_isDestroying || !IsCharacter(o)) return;
  // Only a racer that breaks the wall spends it: one too weak leaves it standing for the next.
  auto* hub = HubOf(o);
  // The racer must be strictly stronger: a wall of 10 stops a racer with 10 and yields to one with
  // 11.
  if (!hub || hub->CharacterInGameData().CollectedItemCount <= muscleCount) return;
  // Raised before the payment and never lowered, so a second touch cannot charge for the same wall
  // again.
  _isDestroying = true;
  auto* actions = hub->ActionController.Get();
  actions->ChangeCharacterMuscle(-2 * muscleCount);
  if (auto* audio = hub->AudioController.Get()) audio->PlaySound("Bubble");
  actions->StartPunchAnimation();
  StartSequence(FallApart());
}

Platform::Sequence BrickingWall::FallApart() {
  Platform::Destroy(_mainCollider.Get());
  // The bricks burst away from the side the racer came from and upwards.
  const Vec3 centre = GetTransform().Position() - GetTransform().Forward() * 0.6f - Vec3(0, 0.5f, 0);
  co_await Platform::Seconds(0.1);
  for (const auto& ref : _bricks) {
    Platform::Object* brick = ref.Get();
    if (!brick) continue;
    auto* body = brick->GetComponent<Platform::RigidBody>();
    // The brick's box turns solid before its body is let loose, so it can knock against things as
    // it flies.
    if (auto* collider = brick->GetComponent<Platform::BoxCollider>()) collider->SetTrigger(false);
    if (!body) continue;
    // Must come before the force, since a kinematic body does not respond to forces.
    body->SetKinematic(false);
    body->AddExplosionForce(explosionForce, centre, explosionRadius, 1);
  }
  // The bricks are children of this object, so they lie about for 6 s and then vanish with it.
  co_await Platform::Seconds(6);
  GetObject().Destroy();
}

}  // namespace Selvarin::Game::Obstacles
