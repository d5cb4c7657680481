/*
 * Gives dumbbells their colour and carries a collected one through its dust, a burst of parts
 * flying to the collector, and its return in a new colour. Collecting starts a sequence that hides
 * the dumbbell, borrows a burst from a list shared by all dumbbells, launches its parts and polls
 * until they are done, then gives the burst back and waits for the respawn. The parts move
 * themselves in their own updates. The palette is shared too, and must be set before a plain
 * colour id can show as anything but grey.
 */
#include "world/CollectibleItemController.h"

#include <algorithm>

#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "world/RaceRoster.h"

namespace Selvarin::Game::World {

using Platform::Color;
using Platform::Object;
using Platform::Vec3;

namespace {

const Color kGrey{0.5f, 0.5f, 0.5f, 1};
const Color kWhite{1, 1, 1, 1};

// One list for all dumbbells, made on first use. Each Initialize replaces it whole, so the last
// caller's colours count.
std::vector<Color>& SharedPalette() {
  static std::vector<Color> palette;
  return palette;
}

// Without an end-game manager the run counts as still going, so dumbbells keep coming back.
bool IsRunFinished() {
  const auto* end = Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

// Only red, green and blue are taken from the colour: the trail starts at 60% opacity and fades to
// nothing, whatever alpha came in.
void ColorTrail(Platform::TrailRenderer& trail, const Color& c) {
  trail.startColor = Color(c.r, c.g, c.b, 0.6f);
  trail.endColor = Color(c.r, c.g, c.b, 0);
}

// Bursts lie ready at the scene's top level, hidden, and fly from wherever a dumbbell bursts.
struct Burst {
  // Together with the object's scene this is the key TakeBurst matches.
  int templateIndex = -1;
  Platform::Ref<Object> object;
  std::vector<Platform::Ref<CollectibleItemPart>> parts;
};

// Holds only bursts that are not flying: TakeBurst removes one, and LerpAndRecreate puts it back
// once its parts have finished.
std::vector<Burst>& FreeBursts() {
  static std::vector<Burst> bursts;
  return bursts;
}

// Bursts of a scene that is gone are dropped, so the list does not grow with every level.
void ForgetBurstsOfClosedScenes() {
  std::erase_if(FreeBursts(), [](const Burst& b) { return !b.object; });
}

// From a copy built asleep when there is one, as a fresh copy would stand.
Burst MakeBurst(Platform::TemplateId id, Platform::Scene& scene, Object* asleep = nullptr) {
  // A sleeping copy that fails to wake is passed over for a fresh one, so the caller gets a burst
  // either way.
  Object& o = asleep && Platform::Templates::Wake(*asleep) ? *asleep : Platform::Templates::Instantiate(id, scene);
  Burst b{.templateIndex = id.index, .object = o};
  static std::vector<CollectibleItemPart*> parts;  // filled anew for each burst
  parts.clear();
  o.GetComponentsInChildren(parts, true);
  b.parts.reserve(parts.size());
  for (auto* part : parts) {
    b.parts.emplace_back(part);
    // Each part's own material copy is made now, not at its first flight.
    if (auto* r = part->GetObject().GetComponent<Platform::MeshRenderer>()) r->GetMaterialInstance(0);
  }
  o.SetActive(false);
  return b;
}

Burst TakeBurst(Platform::TemplateId id, Platform::Scene& scene) {
  auto& free = FreeBursts();
  // Walks from the back, so erasing an entry leaves the places still to be visited unchanged. The
  // decrement sits in the condition: with 3 entries i is 2, 1, 0, and an empty list ends the loop
  // without wrapping below zero.
  for (size_t i = free.size(); i-- > 0;) {
    if (!free[i].object) {  // its scene is gone
      free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (free[i].templateIndex != id.index || &free[i].object->GetScene() != &scene) continue;
    // Moved out before the erase, which would otherwise destroy the entry being handed over.
    Burst b = std::move(free[i]);
    free.erase(free.begin() + static_cast<std::ptrdiff_t>(i));
    return b;
  }
  // With no match a new burst is built. It joins the free list after its flight, so the list grows
  // towards the largest number flying at once.
  return MakeBurst(id, scene);
}

}  // namespace

const std::vector<Color>& CollectibleItemController::Palette() { return SharedPalette(); }

size_t CollectibleItemController::ReadyBurstCount() {
  ForgetBurstsOfClosedScenes();
  return FreeBursts().size();
}

// Adds `count` bursts on top of those already lying ready. An invalid template returns before
// anything is touched, `asleep` included.
void CollectibleItemController::PrewarmBursts(Platform::TemplateId partTemplate, Platform::Scene& scene, int count,
                                              std::vector<Platform::Ref<Platform::Object>>& asleep) {
  if (!partTemplate.IsValid()) return;
  ForgetBurstsOfClosedScenes();
  auto& free = FreeBursts();
  // The 8 extra slots leave room for bursts made on demand to be put back without moving the list.
  free.reserve(free.size() + static_cast<size_t>(count) + 8);
  // Runs on across all rounds, so no sleeping copy is tried twice. With 8 bursts wanted and 5
  // usable copies, 5 are woken and 3 are built fresh.
  size_t next = 0;
  for (int i = 0; i < count; ++i) {
    Object* ready = nullptr;
    while (!ready && next < asleep.size())
      if (Object* o = asleep[next++].Get(); o && &o->GetScene() == &scene && !o->GetTransform().Parent()) ready = o;
    free.push_back(MakeBurst(partTemplate, scene, ready));
  }
  for (; next < asleep.size(); ++next)
    if (Object* unused = asleep[next].Get()) unused->Destroy();
  asleep.clear();
}

void CollectibleItemController::BuildBurstsAsleep(Platform::TemplateId partTemplate, Platform::Scene& scene, int count,
                                                  std::vector<Platform::Ref<Platform::Object>>& out) {
  if (!partTemplate.IsValid()) return;
  for (int i = 0; i < count; ++i) out.emplace_back(Platform::Templates::InstantiateAsleep(partTemplate, scene));
}

// A renderer assigned beforehand is kept; the fallback looks only on the dumbbell's own object.
void CollectibleItemController::OnCreate() {
  if (!meshRenderer) meshRenderer = GetObject().GetComponent<Platform::MeshRenderer>();
}

void CollectibleItemController::OnStart() {
  // The dust takes part in the frame only while it bursts (it started just before this).
  if (auto* dust = Dust(); dust && !dust->IsPlaying()) dust->SetEnabled(false);
}

void CollectibleItemController::Initialize(const std::vector<int>& aiDifficulties, const std::vector<Color>& colors) {
  _aiDifficulties.assign(aiDifficulties.begin(), aiDifficulties.end());
  SharedPalette().assign(colors.begin(), colors.end());
}

// Searched from the parent, so the dust may sit beside the dumbbell and not only below it. A
// dumbbell without a parent has none, and callers must check for null.
Platform::ParticleSystem* CollectibleItemController::Dust() const {
  Platform::Transform* parent = GetTransform().Parent();
  return parent ? parent->GetObject().GetComponentInChildren<Platform::ParticleSystem>(true) : nullptr;
}

void CollectibleItemController::SetColor(const World::DumbbellColor& color, bool isNeutral) {
  DumbbellColor = color;
  const RaceRoster* roster = RaceRoster::Current();
  const int playerColor = roster ? roster->PlayerColorId() : -1;
  // Without a roster the player's colour reads as -1, the same as a neutral dumbbell's id. The
  // second test keeps that pair from matching.
  GetObject().SetLayer(color.ColorId == playerColor && color.ColorId >= 0 ? kPlayerColorLayer : kOtherColorLayer);
  Platform::ParticleSystem* dust = Dust();
  Platform::Material* material = meshRenderer ? &meshRenderer->GetMaterialInstance(0) : nullptr;
  // Reads DumbbellColor, so it must follow the assignment above. It also precedes the neutral
  // return, which lets a dumbbell turning grey lose its mark.
  ShowMark(isNeutral);
  if (isNeutral) {
    if (material) {
      material->mainTexture.reset();
      material->color = kGrey;
    }
    if (dust) dust->startColor = kGrey;
    return;
  }
  // The colour for dust and trail: a textured dumbbell brings its own, a plain one looks its id up
  // in the palette, and an id outside it stays grey.
  Color c = kGrey;
  const auto& palette = Palette();
  if (color.UseTexture) {
    c = color.DustColor;
  } else if (color.ColorId >= 0 && color.ColorId < static_cast<int>(palette.size())) {
    c = palette[static_cast<size_t>(color.ColorId)];
  } else {
    Platform::Debug::Log("Dumbbell colour {} is not in the theme's {} colours: shown grey", color.ColorId,
                         palette.size());
  }
  if (dust) dust->startColor = c;
  if (auto* trail = dropBallTrailRenderer.Get()) ColorTrail(*trail, c);
  if (!material) return;
  if (color.UseTexture) {
    // Replaces the tint of an earlier plain colour, which would otherwise stay on the material
    // under the texture.
    material->color = kWhite;
    material->mainTexture = color.Texture;
  } else {
    material->color = c;
    // Dumbbells change colour during a level, so a texture left by an earlier colour has to go.
    material->mainTexture.reset();
  }
}

void CollectibleItemController::ShowMark(bool neutral) {
  const bool show = !neutral && DumbbellColor.ColorId >= 0 && ColorMarksEnabled();
  auto* mark = markRenderer.Get();
  if (!mark && show && markMaterial) {
    // Made on first need: without colour marks a floor carries no mark objects at all.
    Object& o = GetObject().GetScene().CreateObject("Colour Mark", &GetTransform());
    o.GetTransform().SetLocalPosition(markPosition);
    o.GetTransform().SetLocalScale(Vec3(markScale));
    mark = &o.AddComponent<Platform::MeshRenderer>(markMeshes[0], markMaterial);
    mark->castShadows = false;
    // A mark made while the dumbbell is hidden must start hidden too, since ToggleMeshRenderers
    // reaches only marks that already exist.
    mark->SetEnabled(_isActive);
    markRenderer = mark;
  }
  if (!mark) return;
  if (show) mark->SetMesh(markMeshes[static_cast<size_t>(MarkShapeOf(DumbbellColor.ColorId))]);
  // Two switches work together: the object's active state says whether this colour wants a mark,
  // the renderer's enabled state follows the dumbbell's visibility.
  mark->GetObject().SetActive(show);
}

// The drawn index lies below the list's size. A colour listed twice is drawn twice as often.
void CollectibleItemController::SetRandomColor() {
  if (_availableColors.empty()) return;
  const int i = Platform::Random::Range(0, static_cast<int>(_availableColors.size()));
  SetColor(_availableColors[static_cast<size_t>(i)], false);
}

void CollectibleItemController::ToggleMeshRenderers(bool enable) {
  // The collider stays in the world: scans skip inactive dumbbells, and taking a collider out
  // and back costs the physics an allocation each time.
  _isActive = enable;
  if (auto* r = meshRenderer.Get()) r->SetEnabled(enable);
  if (auto* mark = markRenderer.Get()) mark->SetEnabled(enable);
}

void CollectibleItemController::GoToPlayer(Platform::Ref<Object> target, int /*changeCount*/) {
  if (!_isActive || !GetObject().ActiveInHierarchy()) return;
  // A dropped dumbbell leaves its floor's list at once, before the burst has flown, so nothing
  // reading the list still finds it there.
  if (isDropping)
    if (auto* layout = Managers::LevelData::GetInstance();
        layout && floorNumber >= 0 && floorNumber < static_cast<int>(layout->platformDetails.size())) {
      auto& dropped = layout->platformDetails[static_cast<size_t>(floorNumber)].droppedItems;
      auto it = std::find_if(dropped.begin(), dropped.end(),
                             [this](const Managers::CollectibleItemData& d) { return d.collectibleItem.Get() == this; });
      if (it != dropped.end()) dropped.erase(it);
    }
  // Cleared now although the renderer stays on for another 0.1 s: a second character touching the
  // dumbbell in that time is turned away by the check at the top.
  _isActive = false;
  _burst = StartSequence(LerpAndRecreate(target));
}

Platform::Sequence CollectibleItemController::LerpAndRecreate(Platform::Ref<Object> target) {
  // Read before the first wait, because SetColor can change the colour while this sequence sleeps.
  const bool neutral = DumbbellColor.ColorId == -1 && !haveSameColor;
  if (target) {
    // The dust takes part in the frame only while it bursts.
    Platform::Ref<Platform::ParticleSystem> dust = Dust();
    if (dust) {
      dust->SetEnabled(true);
      dust->Play();
    }
    co_await Platform::Seconds(0.1);
    ToggleMeshRenderers(false);
    co_await Platform::Seconds(0.1);
    if (partTemplate.IsValid()) {
      // Taken only now, 0.2 s after the collection, so a burst is out of the free list no longer
      // than its flight needs.
      Burst burst = TakeBurst(partTemplate, GetObject().GetScene());
      Platform::Transform& bt = burst.object->GetTransform();
      bt.SetPosition(GetTransform().Position());
      // The burst is drawn for a dumbbell of unit scale; a bigger dropped one bursts bigger.
      bt.SetLocalScale(Vec3(GetTransform().LossyScale().z));
      burst.object->SetActive(true);
      // Chosen by the same rule as in SetColor; if the two drift apart, parts and dust differ in
      // colour.
      Color c = kGrey;
      const auto& palette = Palette();
      if (DumbbellColor.UseTexture) c = DumbbellColor.DustColor;
      else if (DumbbellColor.ColorId >= 0 && DumbbellColor.ColorId < static_cast<int>(palette.size()))
        c = palette[static_cast<size_t>(DumbbellColor.ColorId)];
      for (const auto& part : burst.parts)
        if (auto* p = part.Get()) p->StartLerp(target, c);
      for (;;) {
        // A part that no longer exists counts as done, or the loop would never end. A part waits
        // at most 0.8 s and flies 1.75 s, so the wait ends after about 2.6 s.
        const bool done = std::all_of(burst.parts.begin(), burst.parts.end(), [](const auto& p) { return !p || p->isLerpFinished; });
        if (done) break;
        co_await Platform::Seconds(0.2);
      }
      if (burst.object) {
        burst.object->SetActive(false);
        // Given back only when all parts are idle; sooner, another dumbbell could take the burst
        // and restart parts still in flight.
        FreeBursts().push_back(std::move(burst));
      }
    }
    if (dust) dust->SetEnabled(false);
  } else {
    ToggleMeshRenderers(false);
    // With nobody to fly to, this wait stands in for the flight: a respawn wait of 2 gives 4 s
    // here, one of 11 stays 11.
    co_await Platform::Seconds(waitBeforeRespawn < 5 ? 2 * waitBeforeRespawn : waitBeforeRespawn);
  }
  // Neutral dumbbells, unless marked haveSameColor, and those of a gem level end here and stay
  // hidden.
  if (neutral || isGemLevel) co_return;
  co_await Platform::Seconds(2);
  // Read at this moment, so a wait changed by RefreshColors during the flight already counts. With
  // 2 the dumbbell is back 4 s after its burst, with 11 after 13 s.
  co_await Platform::Seconds(waitBeforeRespawn);
  // Asked after the waits, since the run can end during them.
  if (IsRunFinished()) co_return;
  ToggleMeshRenderers(true);
  SetRandomColor();
}

// ---------------------------------------------------------------------------------------------

void CollectibleItemPart::OnCreate() {
  // Position, scale and trail time are kept because a flight uses them up; StartLerp puts them
  // back.
  _startPosition = GetTransform().LocalPosition();
  _startScale = GetTransform().LocalScale();
  _meshRenderer = GetObject().GetComponent<Platform::MeshRenderer>();
  _partBody = GetObject().GetComponent<Platform::RigidBody>();
  _sphereCollider = GetObject().GetComponent<Platform::SphereCollider>();
  if (auto* trail = trailRenderer.Get()) _trailTime = trail->time;
  // Most parts lie in bursts waiting for a collection: they take no part in the frame till then.
  PauseUpdates();
}

void CollectibleItemPart::StartLerp(Platform::Ref<Object> target, Color color) {
  // Must be cleared before LerpAndRecreate starts polling, or the result of the last flight would
  // end this one at once.
  isLerpFinished = false;
  Platform::Transform& t = GetTransform();
  t.SetLocalPosition(_startPosition);
  t.SetLocalScale(_startScale);
  auto* renderer = _meshRenderer.Get();
  if (renderer) {
    renderer->SetEnabled(true);
    renderer->GetMaterialInstance(0).color = color;
  }
  if (auto* body = _partBody.Get()) {
    body->SetVelocity(Vec3(0));
    body->SetAngularVelocity(Vec3(0));
  }
  if (auto* trail = trailRenderer.Get()) {
    ColorTrail(*trail, color);
    trail->time = _trailTime;
    // Drops the points of the last flight, which would otherwise draw a streak to the new start.
    trail->Clear();
  }
  _target = target;
  // Each part draws its own delay, so the parts of one burst leave one after another.
  _flyAt = Platform::Time::Now() + Platform::Random::Range(0.2f, 0.8f);
  _phase = Phase::Waiting;
  ResumeUpdates();
}

// Waiting runs on into Flying within the same update, where the elapsed time is 0 and the part
// does not move yet. A target that disappears ends the flight early through Finish, so the polling
// dumbbell is released.
void CollectibleItemPart::OnUpdate() {
  if (_phase == Phase::Idle) return;
  const double now = Platform::Time::Now();
  auto* trail = trailRenderer.Get();
  Platform::Transform& t = GetTransform();
  if (_phase == Phase::Waiting) {
    if (now < _flyAt) return;
    if (trail) trail->SetEnabled(true);
    if (auto* renderer = _meshRenderer.Get()) renderer->SetEnabled(true);
    if (!_target) return Finish();
    _destination = _target->GetTransform().Position();
    _t0 = now;
    if (auto* sphere = _sphereCollider.Get()) sphere->SetEnabled(false);
    if (auto* body = _partBody.Get()) body->SetKinematic(true);
    _phase = Phase::Flying;
  }
  const float e = static_cast<float>(now - _t0);
  if (e >= 1.75f) return Finish();
  // The share is taken of the distance still left, anew each frame: 30% at 0.1 s, all of it from a
  // third of a second on. From then on the part sits on the collector's position of the frame
  // before.
  const Vec3 to = t.Position() + (_destination - t.Position()) * std::clamp(3 * e, 0.0f, 1.0f);
  if (Platform::Transform* parent = t.Parent()) {
    // The burst holds still while its parts fly: its inverse is taken once, not every frame.
    if (const Platform::Mat4& world = parent->LocalToWorld(); world != _parentWorld) {
      _worldToParent = glm::inverse(world);
      _parentWorld = world;
    }
    t.SetLocalPosition(Vec3(_worldToParent * Platform::Vec4(to, 1)));
  } else {
    t.SetPosition(to);
  }
  // The factors multiply up over the frames: at 0.4 s the scale is cut to 70% of what was left,
  // and from 1.34 s it is zero. It cannot grow back by itself, hence the reset in StartLerp.
  t.SetLocalScale(t.LocalScale() * (1 - std::clamp(0.75f * e, 0.0f, 1.0f)));
  // Shortens the trail by a third of a second per second: one of 0.5 s is down to 0.3 s after 0.6
  // s.
  if (trail) trail->time = std::max(0.0f, trail->time - Platform::Time::DeltaTime() / 3);
  if (!_target) return Finish();
  _destination = _target->GetTransform().Position();
}

// Setting isLerpFinished is what LerpAndRecreate waits for before it hides the burst. Updates stay
// paused until the next StartLerp.
void CollectibleItemPart::Finish() {
  if (auto* trail = trailRenderer.Get()) trail->SetEnabled(false);
  _phase = Phase::Idle;
  isLerpFinished = true;
  PauseUpdates();
}

}  // namespace Selvarin::Game::World
