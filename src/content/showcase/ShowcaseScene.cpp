/*
 * Builds a small stage that shows off the engine's rendering, animation, particles and cameras
 * without any player input. The builder creates lighting, set, character, effects and cameras,
 * then hands references to them to a director component. From there the director runs two things
 * side by side: a per-frame update that swells the character and moves the orbiting light ball,
 * and a coroutine that plays a fixed list of moves, switching the camera at the start of each
 * pass. The director reads its references when it starts, so they have to be filled in by then.
 */
#include "content/showcase/ShowcaseScene.h"

#include <array>
#include <cmath>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/CharacterRig.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/render/Resources.h"
#include "platform/render/TrailRenderer.h"
#ifdef DD_SHOWCASE_PANEL
#include "content/showcase/ShowcasePanel.h"
#endif

namespace Content {

namespace {

using namespace Platform;

// Takes channels from 0 to 255 and doesn't clamp them; 102 becomes 0.4. Alpha is fixed at 1.
Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

std::shared_ptr<Mesh> DumbbellMesh() {
  auto m = std::make_shared<Mesh>("Dumbbell");
  const auto bar = Meshes::Cylinder(0.05f, 0.5f, 8);
  const auto weight = Meshes::Cylinder(0.14f, 0.12f, 10);
  const Mat4 sideways = glm::rotate(Mat4(1), glm::half_pi<float>(), Vec3(0, 0, 1));
  m->Append(*bar, sideways);
  // The right-hand matrix acts first: the weight is turned onto its side, then moved along x. With
  // the factors swapped, the shift of 0.22 would be turned too and end up along y.
  m->Append(*weight, glm::translate(Mat4(1), Vec3(-0.22f, 0, 0)) * sideways);
  m->Append(*weight, glm::translate(Mat4(1), Vec3(0.22f, 0, 0)) * sideways);
  return m;
}

Object& AddBox(Scene& scene, const char* name, const Vec3& position, const Vec3& size, const Color& color,
               float round = 0.12f) {
  Object& o = scene.CreateObject(name);
  o.GetTransform().SetPosition(position);
  auto& r = o.AddComponent<MeshRenderer>(Meshes::RoundedBox(size, round, 2),
                                         std::make_shared<Material>(name, color));
  r.castShadows = false;
  return o;
}

ParticleSystem& AddConfetti(Scene& scene, const Vec3& at, const Color& color) {
  Object& o = scene.CreateObject("Confetti");
  o.GetTransform().SetPosition(at);
  auto& ps = o.AddComponent<ParticleSystem>();
  ps.startColor = color;
  ps.endColor = Color(1, 1, 1, 0.2f);
  ps.startSize = 0.22f;
  ps.endSizeFactor = 0.6f;
  ps.startSpeed = 6.5f;
  ps.coneAngle = 22;
  ps.startLifetime = 1.6f;
  ps.gravity = Vec3(0, -7, 0);
  ps.drag = 1.2f;
  ps.bursts = {{0, 40}, {0.25f, 25}};
  return ps;
}

// Runs the stage: the character's moves, its fatness, the camera cuts and the effects.
class ShowcaseDirector final : public Component {
 public:
  Ref<Object> character;
  Ref<Object> orbiter;
  std::array<Ref<Object>, 2> cameras;
  // Plain pointers to components owned by their scene objects, which must live as long as the
  // director. Null entries are skipped when the effects are played.
  std::array<ParticleSystem*, 2> confetti{};
  ParticleSystem* hitSparks = nullptr;

 protected:
  void OnStart() override {
    if (Object* c = character.Get()) rig_ = c->GetComponent<CharacterRig>();
    // The sequence runs as a coroutine beside OnUpdate, so its waits don't hold up the fatness or
    // the orbiter.
    StartSequence(Direct());
  }

  void OnUpdate() override {
    const auto t = static_cast<float>(Time::Now());
    // Swings between 0 and 100, starting thin at time 0, reaching 100 after about 3.5 seconds and
    // thin again after about 7. It ignores the beats, so each move is seen at changing body sizes.
    if (auto* rig = rig_.Get()) rig->SetFatness(50 - 50 * std::cos(t * 0.9f));
    // Circles the world origin, where the character stands, at a constant distance of 1.6, once in
    // about 2.9 seconds. The height swings between 0.85 and 1.75 at another rate, so the path
    // keeps changing.
    if (Object* o = orbiter.Get())
      o->GetTransform().SetPosition(Vec3(1.6f * std::sin(t * 2.2f), 1.3f + 0.45f * std::sin(t * 3.1f),
                                         1.6f * std::cos(t * 2.2f)));
  }

 private:
  Ref<CharacterRig> rig_;

  Animator* Anim() {
    Object* c = character.Get();
    return c ? c->GetComponent<Animator>() : nullptr;
  }

  // Switches one camera on and the other off. An index other than 0 or 1 would switch both off.
  void Cut(int camera) {
    for (int i = 0; i < 2; ++i)
      if (Object* o = cameras[i].Get()) o->SetActive(i == camera);
  }

  Sequence Direct() {
    // A beat with a trigger plays that animation; one with a null trigger is a win beat and sets
    // winLevel instead. The seconds are how long to wait before the next beat.
    struct Beat {
      const char* trigger;
      int winLevel;
      float seconds;
    };
    static constexpr Beat beats[] = {
        {"Idle", 0, 1.2f},       {"Run", 0, 2.4f},       {"StopRunning", 0, 0.9f}, {"PunchLeft", 0, 0.7f},
        {"PunchRight", 0, 0.7f}, {"PunchLeft", 0, 0.9f}, {"Cheering", 0, 2.0f},    {nullptr, 1, 2.0f},
        {nullptr, 2, 2.0f},      {nullptr, 3, 2.0f},     {nullptr, 4, 2.0f},      {"Fall", 0, 1.4f},
        {"StandUp", 0, 1.4f},    {"Defeat", 0, 2.2f},
    };
    // Has no end of its own: a pass takes 21.8 seconds, even ones on the front camera and odd ones
    // on the side camera.
    for (int round = 0;; ++round) {
      Cut(round % 2);
      for (const Beat& beat : beats) {
        // Looked up anew for each beat, because the character may have gone during the wait;
        // without an animator the sequence ends.
        Animator* anim = Anim();
        if (!anim) co_return;
        if (beat.trigger) {
          anim->SetInteger("WinLevel", 0);
          anim->SetTrigger(beat.trigger);
          // Matches both PunchLeft and PunchRight. The sparks' only burst is set to 0.22 seconds,
          // so they fly a moment after the punch is triggered.
          if (std::string_view(beat.trigger).starts_with("Punch") && hitSparks) hitSparks->Play();
        } else {
          anim->SetInteger("WinLevel", beat.winLevel);
          for (ParticleSystem* ps : confetti)
            if (ps) ps->Play();
        }
        co_await Seconds(beat.seconds);
        if (beat.trigger == nullptr) anim->SetInteger("WinLevel", 0);
      }
    }
  }
};

void BuildShowcase(Scene& scene) {
  Lighting& light = Lighting::Current();
  // The lighting is shared state, so it is reset to defaults first; otherwise values set by an
  // earlier scene would remain in the fields not assigned here.
  light = Lighting{};
  light.skyTop = Vec3(0.25f, 0.55f, 0.98f);
  light.skyHorizon = Vec3(0.72f, 0.88f, 1.0f);
  // Same colour as the horizon, so distant parts fade into the sky without a visible edge.
  light.fogColor = Vec3(0.72f, 0.88f, 1.0f);
  light.fogStart = 14;
  light.fogEnd = 60;

  // The stage: a tiled floor on a thick base, walls either side and behind.
  Object& floor = scene.CreateObject("Floor");
  auto floorMat = std::make_shared<Material>("Floor", Rgb(255, 214, 92));
  floorMat->mainTexture = Textures::Checker(Vec4(1), Vec4(0.9f, 0.86f, 0.8f, 1), 2, 32);
  auto floorMesh = Meshes::RoundedBox(Vec3(8, 0.6f, 24), 0.2f, 2);
  // Texture coordinates come from the position, one repeat every 2 units, so the tiles stay square
  // on a floor 8 wide and 24 long.
  for (Vertex& v : floorMesh->vertices) v.uv = Vec2(v.position.x, v.position.z) * 0.5f;
  floorMesh->MarkChanged();
  auto& floorRenderer = floor.AddComponent<MeshRenderer>(floorMesh, floorMat);
  floorRenderer.castShadows = false;
  floorRenderer.receiveShadows = true;
  // Half the floor's thickness of 0.6 below zero, which puts its top at height 0, where the
  // character stands.
  floor.GetTransform().SetPosition(Vec3(0, -0.3f, -2));

  // The side walls begin at 4 units from the middle, right at the floor's edges. The back wall is
  // 9.2 wide to reach their outer faces and ends at z 10, level with the floor's end.
  AddBox(scene, "Wall Left", Vec3(-4.3f, 0.6f, 2), Vec3(0.6f, 1.8f, 16), Rgb(255, 120, 160));
  AddBox(scene, "Wall Right", Vec3(4.3f, 0.6f, 2), Vec3(0.6f, 1.8f, 16), Rgb(110, 200, 255));
  AddBox(scene, "Wall Back", Vec3(0, 0.8f, 9.7f), Vec3(9.2f, 2.2f, 0.6f), Rgb(140, 110, 255));
  auto glass = Resources::LoadMaterial("Materials/Transparent");
  Object& pane = scene.CreateObject("Glass");
  pane.GetTransform().SetPosition(Vec3(-2.2f, 0.8f, 6.5f));
  pane.AddComponent<MeshRenderer>(Meshes::RoundedBox(Vec3(2.2f, 1.6f, 0.15f), 0.06f, 1), glass).castShadows = false;

  // Dumbbells of four colours on the floor.
  const auto dumbbell = DumbbellMesh();
  const Color colours[] = {Rgb(255, 70, 90), Rgb(60, 200, 120), Rgb(60, 140, 255), Rgb(255, 170, 40)};
  for (int i = 0; i < 12; ++i) {
    Object& d = scene.CreateObject("Dumbbell");
    // About 137.5 degrees, the golden angle, in radians: successive dumbbells spread around the
    // ring without lining up. The radius cycles through five steps from 1.9 to 2.5.
    const float a = static_cast<float>(i) * 2.39996f;
    const float r = 1.9f + 0.15f * static_cast<float>(i % 5);
    // Height 0.14 equals the radius of the weights, so they rest on the floor. The factor 1.3
    // stretches the ring along z.
    d.GetTransform().SetPosition(Vec3(std::sin(a) * r, 0.14f, 2.8f + std::cos(a) * r * 1.3f));
    d.GetTransform().SetEulerAngles(Vec3(0, glm::degrees(a), 0));
    d.AddComponent<MeshRenderer>(dumbbell, std::make_shared<Material>("Dumbbell", colours[i % 4]));
  }

  // The character faces the camera, as characters do in the menu.
  Object& hero = scene.CreateObject("Character");
  hero.SetTag("Player");
  hero.GetTransform().SetEulerAngles(Vec3(0, 180, 0));
  hero.AddComponent<Animator>(CharacterRig::StandardController());
  hero.AddComponent<CharacterRig>(CharacterLook{.body = Rgb(40, 150, 255)});
  Object& lookPoint = scene.CreateObject("Look Point", &hero.GetTransform());
  // Looking at a point below the character keeps it in the upper part of the screen, clear
  // of the UI panel.
  lookPoint.GetTransform().SetLocalPosition(Vec3(0, -0.8f, 0));

  Object& orb = scene.CreateObject("Orbiter");
  auto orbMat = std::make_shared<Material>("Orb", Rgb(255, 240, 120));
  orbMat->lit = false;
  orb.AddComponent<MeshRenderer>(Meshes::Sphere(0.12f, 10, 6), orbMat);
  auto& trail = orb.AddComponent<TrailRenderer>();
  // At one turn in about 2.9 seconds, the trail covers roughly a fifth of the circle.
  trail.time = 0.6f;
  trail.startWidth = 0.22f;
  trail.startColor = Color(1.0f, 0.9f, 0.3f, 0.9f);
  trail.endColor = Color(1.0f, 0.3f, 0.6f, 0);

  Object& sparks = scene.CreateObject("Hit Sparks", &hero.GetTransform());
  // In the hero's own space, so the sparks stay at chest height in front of the character
  // whichever way it is turned.
  sparks.GetTransform().SetLocalPosition(Vec3(0, 1.0f, 0.5f));
  auto& hit = sparks.AddComponent<ParticleSystem>();
  hit.startColor = Color(1, 0.95f, 0.5f, 1);
  hit.additive = true;
  hit.coneAngle = 180;
  hit.startSpeed = 3;
  hit.startSize = 0.16f;
  hit.startLifetime = 0.45f;
  hit.gravity = Vec3(0);
  hit.bursts = {{0.22f, 24}};

  // Cameras: the main camera eases between a front and a three-quarter follow camera.
  Object& mainCamera = scene.CreateObject("Main Camera");
  mainCamera.SetTag("MainCamera");
  mainCamera.AddComponent<Camera>().fieldOfView = 50;
  std::array<Ref<Object>, 2> rigs;
  const Vec3 offsets[] = {Vec3(0, 2.2f, -7.6f), Vec3(-5.0f, 2.4f, -7.4f)};
  for (int i = 0; i < 2; ++i) {
    Object& vc = scene.CreateObject(i == 0 ? "Camera Front" : "Camera Side");
    auto& follow = vc.AddComponent<FollowCamera>();
    follow.follow = hero;
    follow.lookAt = lookPoint;
    follow.offset = offsets[i];
    follow.fieldOfView = i == 0 ? 50 : 46;
    // The front camera starts active, matching the director's first cut in round 0.
    vc.SetActive(i == 0);
    rigs[i] = vc;
  }

  Object& director = scene.CreateObject("Director");
  auto& d = director.AddComponent<ShowcaseDirector>();
  d.character = hero;
  d.orbiter = orb;
  d.cameras = rigs;
  d.confetti = {&AddConfetti(scene, Vec3(-3.2f, 0.3f, 5.5f), Rgb(255, 90, 200)),
                &AddConfetti(scene, Vec3(3.2f, 0.3f, 5.5f), Rgb(90, 255, 180))};
  d.hitSparks = &hit;

#ifdef DD_SHOWCASE_PANEL
  BuildShowcasePanel(scene);
#endif
}

}  // namespace

void RegisterShowcaseScene() { SceneManager::Register("showcase", BuildShowcase); }

}  // namespace Content
