/*
 * Keeps hidden dumbbells in one static list shared by all scenes, tagged with the template they
 * came from. Take hands out an entry of the same template and scene after resetting its pose,
 * motion and trail, and builds a new copy when there is none. PutBack hides a dumbbell and adds it
 * to the list. Both drop entries whose object is gone before they touch the list.
 */
#include "world/DroppedDumbbellPool.h"

#include <algorithm>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/TrailRenderer.h"
#include "world/CollectibleItemController.h"

namespace Selvarin::Game::World {

namespace {

struct Ready {
  int templateIndex = -1;
  Platform::Ref<Platform::Object> object;
};

// How a new copy of each template stands, to put a taken one back into that pose.
struct Pose {
  int templateIndex = -1;
  Platform::Quat rotation{1, 0, 0, 0};
  Platform::Vec3 scale{1};
};

std::vector<Ready>& ReadyList() {
  static std::vector<Ready> ready;
  return ready;
}

std::vector<Pose>& Poses() {
  static std::vector<Pose> poses;
  return poses;
}

// Dumbbells of a scene that is gone leave the list, so it does not grow with every level.
void ForgetClosedScenes() {
  std::erase_if(ReadyList(), [](const Ready& r) { return !r.object; });
}

// Records the pose on the first call for a template, so that call must get an untouched copy.
// Later calls ignore `fresh` and return the record. The reference lasts until another template's
// pose is added.
const Pose& PoseOf(Platform::TemplateId id, const Platform::Object& fresh) {
  auto& poses = Poses();
  for (const Pose& p : poses)
    if (p.templateIndex == id.index) return p;
  return poses.emplace_back(Pose{id.index, fresh.GetTransform().LocalRotation(), fresh.GetTransform().LocalScale()});
}

}  // namespace

Platform::Object& DroppedDumbbellPool::Take(Platform::TemplateId dumbbellTemplate, Platform::Scene& scene, Platform::Vec3 at,
                                            float scale) {
  ForgetClosedScenes();
  auto& ready = ReadyList();
  const auto it = std::find_if(ready.begin(), ready.end(), [&](const Ready& r) {
    // The list can hold dumbbells of several open scenes, and one from another scene would appear
    // in the wrong place.
    return r.templateIndex == dumbbellTemplate.index && &r.object->GetScene() == &scene;
  });
  if (it == ready.end()) {
    Platform::Object& made = Platform::Templates::Instantiate(dumbbellTemplate, scene, at);
    made.GetTransform().SetLocalScale(PoseOf(dumbbellTemplate, made).scale * scale);
    return made;
  }
  Platform::Object& o = *it->object;
  ready.erase(it);
  const Pose& pose = PoseOf(dumbbellTemplate, o);
  o.GetTransform().SetLocalRotation(pose.rotation);
  o.GetTransform().SetPosition(at);
  // Starts from the recorded scale, so factors do not build up: a template of scale 1 taken twice
  // at 1.5 stands at 1.5, not 2.25.
  o.GetTransform().SetLocalScale(pose.scale * scale);
  if (auto* body = o.GetComponent<Platform::RigidBody>()) {
    body->SetVelocity(Platform::Vec3(0));
    body->SetAngularVelocity(Platform::Vec3(0));
  }
  if (auto* dumbbell = o.GetComponentInChildren<CollectibleItemController>(true)) {
    // Cleared after the move, or the trail could stretch from the old resting place to the new
    // one.
    if (auto* trail = dumbbell->dropBallTrailRenderer.Get()) trail->Clear();
    dumbbell->ToggleMeshRenderers(true);
  }
  o.SetActive(true);
  return o;
}

// Call it once per Take and with the same template: a second entry for one object would let two
// Takes hand it out.
void DroppedDumbbellPool::PutBack(Platform::TemplateId dumbbellTemplate, Platform::Object& dumbbell) {
  const auto* item = dumbbell.GetComponentInChildren<CollectibleItemController>(true);
  if (!item || item->IsBursting() || dumbbell.IsDestroyed()) {
    dumbbell.Destroy();
    return;
  }
  dumbbell.SetActive(false);
  ForgetClosedScenes();
  ReadyList().push_back({dumbbellTemplate.index, dumbbell});
}

size_t DroppedDumbbellPool::ReadyCount() {
  ForgetClosedScenes();
  return ReadyList().size();
}

}  // namespace Selvarin::Game::World
