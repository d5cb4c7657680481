#include "obstacles/SeeThrough.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Resources.h"

namespace Selvarin::Game::Obstacles {

void AutoTransparent::OnStart() {
  const auto glass = Platform::Resources::LoadMaterial("Materials/Transparent");
  if (!glass) return;
  std::vector<Platform::MeshRenderer*> renderers;
  GetObject().GetComponentsInChildren(renderers, true);
  for (auto* renderer : renderers) {
    // A child that fades on its own is its own piece.
    if (auto* owner = renderer->GetObject().GetComponentInParent<AutoTransparent>(); owner != this) continue;
    Part& part = _parts.emplace_back();
    part.renderer = renderer;
    for (size_t i = 0; i < renderer->Materials().size(); ++i) part.transparentMaterial.push_back(std::make_shared<Platform::Material>(*glass));
  }
}

void AutoTransparent::BeTransparent() {
  if (_parts.empty()) return;
  if (!_resetTimer.IsRunning())
    for (Part& part : _parts) {
      auto* renderer = part.renderer.Get();
      if (!renderer) continue;
      // The glass keeps each part's colour as it is now (the theme paints after the start), so
      // a painted wall fades rather than turns grey.
      part.oldMaterial = renderer->Materials();
      for (size_t i = 0; i < part.oldMaterial.size() && i < part.transparentMaterial.size(); ++i) {
        Platform::Color c = part.oldMaterial[i] ? part.oldMaterial[i]->GetColor("_Color") : Platform::Color(1);
        c.a = part.transparentMaterial[i]->GetColor("_Color").a;
        part.transparentMaterial[i]->SetColor("_Color", c);
      }
      renderer->Materials() = part.transparentMaterial;
    }
  // Called every frame while in the way: moving the deadline is enough, the timer keeps running.
  _opaqueAt = Platform::Time::Now() + kStayTransparent;
  if (!_resetTimer.IsRunning()) _resetTimer = StartSequence(ResetAfter());
}

Platform::Sequence AutoTransparent::ResetAfter() {
  double until = 0;
  do {
    until = _opaqueAt;
    co_await Platform::Seconds(until - Platform::Time::Now());
  } while (_opaqueAt != until);
  for (Part& part : _parts)
    if (auto* renderer = part.renderer.Get()) renderer->Materials() = part.oldMaterial;
}

void ClearSight::OnUpdate() {
  const Platform::Transform& t = GetTransform();
  // The run camera looks ahead of the player, so the look goes to the one it follows instead.
  Platform::Vec3 direction = t.Forward();
  float reach = distanceToPlayer;
  if (const Platform::FollowCamera* rig = Platform::FollowCamera::Active())
    if (const Platform::Object* target = rig->lookAt.Get()) {
      const Platform::Vec3 toTarget = target->GetTransform().Position() - t.Position();
      const float distance = glm::length(toTarget);
      if (distance > 1e-3f) {
        direction = toTarget / distance;
        reach = std::min(reach, distance);
      }
    }
  // Only the see-through volumes can fade; looking at nothing else keeps the look cheap. A fade
  // a step late is never seen, and a fresh look would sync every racer moved since the step.
  Platform::Physics::RaycastAll(t.Position(), direction, reach, 1u << kSeeThroughLayer, _hits,
                                Platform::QueryView::LastStep);
  for (const auto& hit : _hits) {
    if (!hit.collider) continue;
    Platform::Object& o = hit.collider->GetObject();
    if (!o.GetComponent<Platform::MeshRenderer>()) continue;
    if (auto* see = o.GetComponent<AutoTransparent>()) see->BeTransparent();
  }
}

}  // namespace Selvarin::Game::Obstacles
