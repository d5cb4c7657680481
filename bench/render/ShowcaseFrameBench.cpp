// One frame of the showcase scaled up to a busy race floor: 5 characters running, 300
// dumbbell-sized trigger colliders, about 200 live particles and 40 UI elements.
//   BM_ShowcaseFrame: simulation plus render submission (the draw lists the GL back end
//     submits), headless on one core: the figure the frame budget is judged by.
//   BM_ShowcaseFrameGl: the whole frame drawn in a real window (needs a display; under Xvfb
//     the GPU is llvmpipe, so this includes software rasterisation) and the resident memory.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "content/showcase/ShowcaseScene.h"
#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/RenderQueue.h"
#include "platform/render/Renderer.h"
#include "platform/render/Window.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"

using namespace Platform;

namespace {

// Runs a character in a circle, as the race's movement would.
class Circler final : public Component {
 public:
  // Angle on the circle is phase + time * speed in radians, so speed is radians per second and
  // phase sets where a runner starts.
  float radius = 2, speed = 1, phase = 0;

 protected:
  // The circle is centred on (0, 0, 3). The yaw runs 90 degrees ahead of the angle to follow the
  // tangent: at a = 0 the runner stands at z = 3 + radius and moves towards +x, with yaw 90.
  void OnUpdate() override {
    const float a = phase + static_cast<float>(Time::Now()) * speed;
    GetTransform().SetPosition(Vec3(std::sin(a) * radius, 0, 3 + std::cos(a) * radius));
    GetTransform().SetEulerAngles(Vec3(0, glm::degrees(a) + 90, 0));
  }
};

// Adds the load on top of what the showcase scene already holds, so the totals measured include
// the scene's own objects.
void ScaleUp(Scene& scene) {
  for (int i = 0; i < 5; ++i) {
    Object& c = scene.CreateObject("Runner");
    auto& anim = c.AddComponent<Animator>(CharacterRig::StandardController());
    c.AddComponent<CharacterRig>(CharacterLook{.body = Color(0.2f * i, 0.5f, 1 - 0.2f * i, 1)});
    auto& body = c.AddComponent<RigidBody>();
    // Circler writes the transform each update, so the body is kinematic and the simulation does
    // not push it off its path.
    body.SetKinematic(true);
    c.AddComponent<CapsuleCollider>(0.4f, 1.6f).SetCenter(Vec3(0, 0.8f, 0));
    auto& circle = c.AddComponent<Circler>();
    // Radius, speed and phase all differ per runner, from 1.0, 0.8 and 0 up to 3.0, 1.2 and 4 for
    // the last, so the five do not move in step.
    circle.radius = 1.0f + 0.5f * i;
    circle.speed = 0.8f + 0.1f * i;
    circle.phase = static_cast<float>(i);
    anim.SetTrigger("Run");
  }
  // One mesh and one material are shared by all 300 dumbbells.
  const auto dumbbell = Meshes::RoundedBox(Vec3(0.5f, 0.25f, 0.25f), 0.08f, 1);
  auto material = std::make_shared<Material>("Dumbbell", Color(1, 0.3f, 0.4f, 1));
  for (int i = 0; i < 300; ++i) {
    Object& d = scene.CreateObject("Dumbbell");
    // A grid of 18 columns: i = 299 lands in column 11 of row 16, at x = 0.9, z = 6.8. Columns are
    // 0.4 apart and the triggers have radius 0.3, so neighbours in a row overlap.
    d.GetTransform().SetPosition(Vec3(-3.5f + 0.4f * (i % 18), 0.15f, -6 + 0.8f * (i / 18)));
    d.AddComponent<MeshRenderer>(dumbbell, material);
    d.AddComponent<SphereCollider>(0.3f).SetTrigger(true);
  }
  Object& fountain = scene.CreateObject("Fountain");
  auto& ps = fountain.AddComponent<ParticleSystem>();
  ps.loop = true;
  ps.emissionRate = 200;  // 1 s lifetime: about 200 alive
  ps.startLifetime = 1;
  // Twice the expected live count, so the cap does not cut the emission.
  ps.maxParticles = 400;
  ps.Play();
  Ui::Canvas& canvas = Ui::CreateCanvas(scene, "Bench Canvas");
  for (int i = 0; i < 25; ++i)
    Ui::CreateImage(canvas.GetTransform(), "Chip",
                    {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .position = {60.0f + 40 * i, -1500}, .size = {36, 36}},
                    {.color = {1, 1, 1, 0.5f}, .cornerRadius = 18});
}

// The frame after Load gives the scene its turn to come up before Find is dereferenced. The 60
// frames after scaling up let the emitter start filling and keep first-use work out of the timed
// loop.
void Prepare(Engine& engine) {
  Content::RegisterShowcaseScene();
  engine.Scenes().Load("showcase");
  engine.Frame();
  ScaleUp(*engine.Scenes().Find("showcase"));
  for (int i = 0; i < 60; ++i) engine.Frame();
}

// Reads /proc/self/status word by word up to the VmRSS: key, whose value is in kB: 204800 gives
// 200. Returns 0 when the file cannot be read or lacks the key.
double ResidentMegabytes() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key)
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb / 1024;
    }
  return 0;
}

void BM_ShowcaseFrame(benchmark::State& state) {
  Engine engine(EngineOptions{.headless = true});
  PhysicsWorld physics(engine);
  NullRenderer renderer;
  InputSystem input;
  Ui::UiSystem ui;
  engine.AddSystem(physics);
  engine.AddSystem(renderer);
  engine.AddSystem(input);
  engine.AddSystem(ui);
  Prepare(engine);
  RenderQueue queue;
  size_t draws = 0;
  for (auto _ : state) {
    engine.Frame();
    CameraPose pose;
    const ViewState view = ViewOfMainCamera(540, 960, &pose);
    // The queue is built by hand here so that the cost of submission is part of the timed frame.
    queue.Build(view, pose);
    draws = queue.opaque.size() + queue.transparent.size();
    // Keeps the compiler from treating the built vertices as unused.
    benchmark::DoNotOptimize(queue.unlit.data());
  }
  state.counters["draws"] = static_cast<double>(draws);
  state.counters["unlit_vertices"] = static_cast<double>(queue.unlit.size());
  engine.Shutdown();
}
BENCHMARK(BM_ShowcaseFrame)->Unit(benchmark::kMicrosecond);

void BM_ShowcaseFrameGl(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    // SkipWithError only marks the run as failed, so the return is needed to stop before a window
    // is opened.
    state.SkipWithError("no display");
    return;
  }
  Engine engine(EngineOptions{.headless = false});
  // With vsync on, the loop would time the wait for the display instead of the frame.
  Window window(WindowOptions{.vsync = false});
  GlRenderer renderer(window);
  PhysicsWorld physics(engine);
  InputSystem input;
  auto ui = std::make_unique<Ui::UiSystem>();
  engine.AddSystem(physics);
  engine.AddSystem(renderer);
  engine.AddSystem(input);
  engine.AddSystem(*ui);
  Prepare(engine);
  for (auto _ : state) engine.Frame();
  state.counters["rss_mb"] = ResidentMegabytes();
  // The UI system is taken out of the engine before it is destroyed, so Shutdown does not touch a
  // dead system. It lives in a unique_ptr to allow this early end, while the window and renderer
  // still exist.
  engine.RemoveSystem(*ui);
  ui.reset();
  engine.Shutdown();
}
BENCHMARK(BM_ShowcaseFrameGl)->Unit(benchmark::kMicrosecond);

}  // namespace
