#include "platform/render/TrailRenderer.h"

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/RenderWorld.h"

namespace Platform {

// Room for a short trail's points up front: trails start and stop all race long.
void TrailRenderer::OnCreate() { points_.reserve(32); }

void TrailRenderer::OnEnable() { RenderWorld::Current().trails.Add(*this, renderSlot); }
void TrailRenderer::OnDisable() { RenderWorld::Current().trails.Remove(renderSlot); }

void TrailRenderer::OnLateUpdate() {
  // Only drawing reads the points, and a headless game draws nothing: the base hook tells the
  // engine to stop calling this one.
  if (Engine::Current().IsHeadless()) {
    Component::OnLateUpdate();
    return;
  }
  const double now = Time::Now();
  std::erase_if(points_, [&](const TrailPoint& p) { return now - p.time > time; });
  if (!emitting) return;
  const Vec3 here = GetTransform().Position();
  if (points_.empty() || glm::distance(points_.back().position, here) >= minVertexDistance)
    points_.push_back({here, now});
  else
    points_.back().time = now;  // the head follows the object while it stands
}

}  // namespace Platform
