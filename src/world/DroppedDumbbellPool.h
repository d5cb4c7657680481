#pragma once
// The dumbbells knocked-over characters throw out, kept hidden once they have lain their time,
// so the next knock-over of the level takes them again instead of building new ones.
#include "platform/core/Math.h"
#include "platform/core/Templates.h"

namespace Platform {
class Object;
class Scene;
}  // namespace Platform

namespace Selvarin::Game::World {

class DroppedDumbbellPool {
 public:
  /// A dumbbell of the template, shown in `scene` at `at` as a new copy stands, scaled by
  /// `scale`: one put back earlier, or a new copy.
  static Platform::Object& Take(Platform::TemplateId dumbbellTemplate, Platform::Scene& scene, Platform::Vec3 at, float scale);
  /// Hides a dumbbell that has lain its time for the next Take; one still bursting into its
  /// collector is destroyed instead, as it would have been without the pool.
  static void PutBack(Platform::TemplateId dumbbellTemplate, Platform::Object& dumbbell);
  /// Dumbbells put back in the scenes open now.
  static size_t ReadyCount();
};

}  // namespace Selvarin::Game::World
