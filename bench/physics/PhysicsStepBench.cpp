// Cost of one fixed physics step on a level-like floor: 5 capsule characters walking on a
// floor box among 300 dumbbell-sized sphere triggers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"

namespace {

using namespace Platform;

void BM_FixedStepFloorWithDumbbells(benchmark::State& state) {
  Debug::SetEnabled(false);
  const auto dir = std::filesystem::temp_directory_path() / "dd-bench-physics";
  // The engine and the world live in the inner block, so both are gone before the folder is
  // removed.
  std::filesystem::create_directories(dir);
  {
    Engine engine(EngineOptions{.headless = true, .seed = 1, .dataDir = dir});
    PhysicsWorld world(engine);
    Scene& scene = engine.Scenes().CreateEmpty("Bench", LoadMode::Replace);
    Object& floor = scene.CreateObject("Floor");
    // The box is 1 high, so with its centre at -0.5 its top lies at y = 0.
    floor.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    floor.AddComponent<BoxCollider>(Vec3(20, 1, 40));
    for (int i = 0; i < 300; ++i) {
      Object& d = scene.CreateObject("Dumbbell" + std::to_string(i));
      d.SetLayer(i % 2 ? 9 : 7);
      // 15 columns by 20 rows: i = 0 lands at (-9, -19) and i = 299 at (8.5, 17.1), inside the 20
      // x 40 floor. The height equals the radius, so the spheres just touch the floor.
      d.GetTransform().SetPosition(Vec3(-9 + (i % 15) * 1.25f, 0.25f, -19 + (i / 15) * 1.9f));
      d.AddComponent<SphereCollider>(0.25f).SetTrigger(true);
    }
    RigidBody* walkers[5];
    for (int i = 0; i < 5; ++i) {
      Object& c = scene.CreateObject("Character" + std::to_string(i));
      c.SetLayer(6);
      c.GetTransform().SetPosition(Vec3(-8 + i * 4.0f, 1, -18));
      walkers[i] = &c.AddComponent<RigidBody>(PhysicsTuning::kCharacterMass);
      // With rotation frozen the capsules stay upright when they hit something.
      walkers[i]->SetFreezeRotation(true, true, true);
      c.AddComponent<CapsuleCollider>(0.4f, 2.0f);
    }
    // Counts on through the whole run: steps 0 to 249 go forward, 5 s at speed 3 or about 15
    // units, and steps 250 to 499 come back.
    int step = 0;
    for (auto _ : state) {
      // Walk up and down the floor so contacts keep beginning and ending.
      const float speed = (step++ / 250) % 2 ? -3.0f : 3.0f;
      // Only x and z are forced; y is kept so that falling and floor contact stay with the
      // physics.
      for (RigidBody* w : walkers) w->SetVelocity(Vec3(0, w->Velocity().y, speed));
      world.FixedStep(0.02f);
    }
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_FixedStepFloorWithDumbbells)->Unit(benchmark::kMicrosecond);

}  // namespace
