#include "obstacles/SeeThrough.h"

#include <algorithm>

#include "characters/CharacterParts.h"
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
  const Platform::Vec3 eye = t.Position();
  // The run camera looks ahead of the player, so the look goes to the one it follows instead.
  Platform::Object* target = nullptr;
  if (const Platform::FollowCamera* rig = Platform::FollowCamera::Active()) target = rig->lookAt.Get();
  if (!target) {
    LookAlong(eye, eye + t.Forward() * distanceToPlayer);
    return;
  }
  LookAlong(eye, target->GetTransform().Position());
  // A racer walks under a unit in a sixth of a second and a fade lasts 3 s, so a look every
  // tenth frame is soon enough, and it keeps the cost of the overlaps out of most frames.
  _bodyLookIn = (_bodyLookIn + 1) % kBodyLookEvery;
  if (_bodyLookIn != 0) return;
  Platform::Aabb box;
  if (!DrawnBody(*target, box)) return;
  const Platform::Vec3 c = box.Center();
  const Platform::Vec3 half = box.Size() * 0.5f;
  // What the body sinks into: pressed against a wall, a fat racer is drawn partly inside it,
  // where no line from the camera meets the wall before the body. The body is round, so balls
  // as wide as it, stacked up its height, follow it more closely than its box.
  const float radius = std::max(half.x, half.z);
  const float rise = std::max(0.0f, half.y - radius);
  for (const float dy : {-rise, rise}) {
    const int n = Platform::Physics::OverlapSphere(c + Platform::Vec3(0, dy, 0), radius, _touching.data(), static_cast<int>(_touching.size()),
                                                   1u << kSeeThroughLayer, Platform::QueryView::LastStep);
    FadeAll(_touching.data(), n);
    if (rise == 0) break;
  }
}

bool ClearSight::DrawnBody(Platform::Object& target, Platform::Aabb& box) {
  bool lostPart = false;
  for (const auto& part : _bodyParts) lostPart = lostPart || !part;
  if (!(_bodyOf == Platform::Ref<Platform::Object>(target)) || lostPart) {
    _bodyOf = target;
    _bodyParts.clear();
    // The cameras follow a racer's root, or its hips while it falls.
    const auto* parts = target.GetComponentInChildren<Character::CharacterParts>(true);
    if (!parts) parts = target.GetComponentInParent<Character::CharacterParts>();
    if (parts) {
      _gathered.clear();
      parts->GetObject().GetComponentsInChildren(_gathered, true);
      for (auto* renderer : _gathered) _bodyParts.emplace_back(renderer);
    }
  }
  bool any = false;
  for (const auto& ref : _bodyParts) {
    const Platform::MeshRenderer* part = ref.Get();
    if (!part || !part->Enabled() || !part->GetObject().ActiveInHierarchy()) continue;
    const Platform::Aabb b = part->WorldBounds();
    box = any ? Platform::Aabb{glm::min(box.min, b.min), glm::max(box.max, b.max)} : b;
    any = true;
  }
  return any;
}

void ClearSight::LookAlong(const Platform::Vec3& from, const Platform::Vec3& to) {
  const Platform::Vec3 way = to - from;
  const float distance = glm::length(way);
  if (!(distance > 1e-3f)) return;
  // Only the see-through volumes can fade; looking at nothing else keeps the look cheap. A fade
  // a step late is never seen, and a fresh look would sync every racer moved since the step.
  Platform::Physics::RaycastAll(from, way / distance, std::min(distanceToPlayer, distance), 1u << kSeeThroughLayer, _hits,
                                Platform::QueryView::LastStep);
  for (const auto& hit : _hits) FadeAll(&hit.collider, 1);
}

void ClearSight::FadeAll(Platform::Collider* const* colliders, int count) {
  for (int i = 0; i < count; ++i) {
    if (!colliders[i]) continue;
    Platform::Object& o = colliders[i]->GetObject();
    if (!o.GetComponent<Platform::MeshRenderer>()) continue;
    if (auto* see = o.GetComponent<AutoTransparent>()) see->BeTransparent();
  }
}

}  // namespace Selvarin::Game::Obstacles
