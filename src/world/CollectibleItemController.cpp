#include "world/CollectibleItemController.h"

#include <algorithm>

#include "core/EndGameManager.h"
#include "core/LevelData.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Random.h"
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

std::vector<Color>& SharedPalette() {
  static std::vector<Color> palette;
  return palette;
}

bool IsRunFinished() {
  const auto* end = Managers::EndGameManager::GetInstance();
  return end && end->IsGameFinished();
}

void ColorTrail(Platform::TrailRenderer& trail, const Color& c) {
  trail.startColor = Color(c.r, c.g, c.b, 0.6f);
  trail.endColor = Color(c.r, c.g, c.b, 0);
}

}  // namespace

const std::vector<Color>& CollectibleItemController::Palette() { return SharedPalette(); }

void CollectibleItemController::OnCreate() {
  if (!meshRenderer) meshRenderer = GetObject().GetComponent<Platform::MeshRenderer>();
}

void CollectibleItemController::Initialize(std::vector<int> aiDifficulties, std::vector<Color> colors) {
  _aiDifficulties = std::move(aiDifficulties);
  SharedPalette() = std::move(colors);
}

Platform::ParticleSystem* CollectibleItemController::Dust() const {
  Platform::Transform* parent = GetTransform().Parent();
  return parent ? parent->GetObject().GetComponentInChildren<Platform::ParticleSystem>(true) : nullptr;
}

void CollectibleItemController::SetColor(const World::DumbbellColor& color, bool isNeutral) {
  DumbbellColor = color;
  const RaceRoster* roster = RaceRoster::Current();
  const int playerColor = roster ? roster->PlayerColorId() : -1;
  GetObject().SetLayer(color.ColorId == playerColor && color.ColorId >= 0 ? kPlayerColorLayer : kOtherColorLayer);
  Platform::ParticleSystem* dust = Dust();
  Platform::Material* material = meshRenderer ? &meshRenderer->GetMaterialInstance(0) : nullptr;
  ShowMark(isNeutral);
  if (isNeutral) {
    if (material) {
      material->mainTexture.reset();
      material->color = kGrey;
    }
    if (dust) dust->startColor = kGrey;
    return;
  }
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
    material->color = kWhite;
    material->mainTexture = color.Texture;
  } else {
    material->color = c;
    material->mainTexture.reset();
  }
}

void CollectibleItemController::ShowMark(bool neutral) {
  auto* mark = markRenderer.Get();
  if (!mark) return;
  const bool show = !neutral && DumbbellColor.ColorId >= 0 && ColorMarksEnabled();
  if (show) mark->SetMesh(markMeshes[static_cast<size_t>(MarkShapeOf(DumbbellColor.ColorId))]);
  mark->GetObject().SetActive(show);
}

void CollectibleItemController::SetRandomColor() {
  if (_availableColors.empty()) return;
  const int i = Platform::Random::Range(0, static_cast<int>(_availableColors.size()));
  SetColor(_availableColors[static_cast<size_t>(i)], false);
}

void CollectibleItemController::ToggleMeshRenderers(bool enable) {
  _isActive = enable;
  if (auto* r = meshRenderer.Get()) r->SetEnabled(enable);
  if (auto* c = GetObject().GetComponent<Platform::Collider>()) c->SetEnabled(enable);
  if (auto* mark = markRenderer.Get()) mark->SetEnabled(enable);
}

void CollectibleItemController::GoToPlayer(Platform::Ref<Object> target, int /*changeCount*/) {
  if (!_isActive || !GetObject().ActiveInHierarchy()) return;
  if (isDropping)
    if (auto* layout = Managers::LevelData::GetInstance();
        layout && floorNumber >= 0 && floorNumber < static_cast<int>(layout->platformDetails.size())) {
      auto& dropped = layout->platformDetails[static_cast<size_t>(floorNumber)].droppedItems;
      auto it = std::find_if(dropped.begin(), dropped.end(),
                             [this](const Managers::CollectibleItemData& d) { return d.collectibleItem.Get() == this; });
      if (it != dropped.end()) dropped.erase(it);
    }
  _isActive = false;
  StartSequence(LerpAndRecreate(target));
}

Platform::Sequence CollectibleItemController::LerpAndRecreate(Platform::Ref<Object> target) {
  const bool neutral = DumbbellColor.ColorId == -1 && !haveSameColor;
  if (target) {
    if (auto* dust = Dust()) dust->Play();
    co_await Platform::Seconds(0.1);
    ToggleMeshRenderers(false);
    co_await Platform::Seconds(0.1);
    Platform::Transform* stack = GetTransform().Parent() ? GetTransform().Parent()->Parent() : nullptr;
    if (partTemplate.IsValid() && stack) {
      Object& burst = Platform::Templates::Instantiate(partTemplate, stack, GetTransform().Position());
      // The burst is drawn for a dumbbell of unit scale; a bigger dropped one bursts bigger.
      const float z = GetTransform().LossyScale().z / stack->LossyScale().z;
      burst.GetTransform().SetLocalScale(burst.GetTransform().LocalScale() * z);
      Color c = kGrey;
      const auto& palette = Palette();
      if (DumbbellColor.UseTexture) c = DumbbellColor.DustColor;
      else if (DumbbellColor.ColorId >= 0 && DumbbellColor.ColorId < static_cast<int>(palette.size()))
        c = palette[static_cast<size_t>(DumbbellColor.ColorId)];
      std::vector<CollectibleItemPart*> parts;
      burst.GetComponentsInChildren(parts, true);
      std::vector<Platform::Ref<CollectibleItemPart>> refs(parts.begin(), parts.end());
      for (auto* part : parts) part->StartLerp(target, c);
      const Platform::Ref<Object> burstRef = burst;
      for (;;) {
        const bool done = std::all_of(refs.begin(), refs.end(), [](const auto& p) { return !p || p->isLerpFinished; });
        if (done) break;
        co_await Platform::Seconds(0.2);
      }
      Platform::Destroy(burstRef.Get());
    }
  } else {
    ToggleMeshRenderers(false);
    co_await Platform::Seconds(waitBeforeRespawn < 5 ? 2 * waitBeforeRespawn : waitBeforeRespawn);
  }
  if (neutral || isGemLevel) co_return;
  co_await Platform::Seconds(2);
  co_await Platform::Seconds(waitBeforeRespawn);
  if (IsRunFinished()) co_return;
  ToggleMeshRenderers(true);
  SetRandomColor();
}

// ---------------------------------------------------------------------------------------------

void CollectibleItemPart::OnCreate() {
  _startPosition = GetTransform().LocalPosition();
  _startScale = GetTransform().LocalScale();
  _meshRenderer = GetObject().GetComponent<Platform::MeshRenderer>();
  _partBody = GetObject().GetComponent<Platform::RigidBody>();
  _sphereCollider = GetObject().GetComponent<Platform::SphereCollider>();
}

void CollectibleItemPart::StartLerp(Platform::Ref<Object> target, Color color) {
  isLerpFinished = false;
  StartSequence(Lerp(target, color));
}

Platform::Sequence CollectibleItemPart::Lerp(Platform::Ref<Object> target, Color color) {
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
  auto* trail = trailRenderer.Get();
  if (trail) ColorTrail(*trail, color);
  co_await Platform::Seconds(Platform::Random::Range(0.2f, 0.8f));
  if (trail) trail->SetEnabled(true);
  if (renderer) renderer->SetEnabled(true);
  if (target) {
    Vec3 destination = target->GetTransform().Position();
    const double t0 = Platform::Time::Now();
    if (auto* sphere = _sphereCollider.Get()) sphere->SetEnabled(false);
    if (auto* body = _partBody.Get()) body->SetKinematic(true);
    for (;;) {
      const float e = static_cast<float>(Platform::Time::Now() - t0);
      if (e >= 1.75f) break;
      t.SetPosition(t.Position() + (destination - t.Position()) * std::clamp(3 * e, 0.0f, 1.0f));
      t.SetLocalScale(t.LocalScale() * (1 - std::clamp(0.75f * e, 0.0f, 1.0f)));
      if (trail) trail->time = std::max(0.0f, trail->time - Platform::Time::DeltaTime() / 3);
      if (!target) break;
      destination = target->GetTransform().Position();
      co_await Platform::EndOfFrame();
    }
  }
  if (trail) trail->SetEnabled(false);
  isLerpFinished = true;
}

}  // namespace Selvarin::Game::World
