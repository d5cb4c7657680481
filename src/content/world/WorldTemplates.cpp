#include "content/world/WorldTemplates.h"

#include <array>
#include <memory>
#include <string>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "ads/RewardVideoAdController.h"
#include "content/world/ColorMarkArt.h"
#include "obstacles/BodyGuard.h"
#include "obstacles/MuscleWayEntrance.h"
#include "obstacles/SeeThrough.h"
#include "obstacles/TrapsAndWalls.h"
#include "platform/audio/SoundSource.h"
#include "platform/anim/Animator.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsTuning.h"
#include "platform/ui/Text.h"
#include "ui/Loading.h"
#include "core/LevelData.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TrailRenderer.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"
#include "platform/ui/UiBuilder.h"
#include "world/BridgeCube.h"
#include "world/CoinBoxController.h"
#include "world/CollectibleItemController.h"
#include "world/CollectibleItemGenerator.h"
#include "world/MessyGenerator.h"
#include "world/MultiplierGateController.h"
#include "world/FinishStageController.h"
#include "world/MapGenerator.h"
#include "world/PlatformController.h"
#include "platform/core/Texts.h"

namespace Content {

void RegisterMapShowcaseScene();  // MapShowcaseScene.cpp

namespace {

using namespace Platform;
using Selvarin::Game::World::BridgeCube;
using Selvarin::Game::World::CoinBoxController;
using Selvarin::Game::World::CoinBoxGenerator;
using Selvarin::Game::World::MultiplierGateController;
using Selvarin::Game::World::CollectibleItemController;
using Selvarin::Game::World::CollectibleItemGenerator;
using Selvarin::Game::World::CollectibleItemPart;
using Selvarin::Game::World::MessyGenerator;
using Selvarin::Game::World::FinishStageController;
using Selvarin::Game::World::PlatformController;

// Floors are 40 wide and 60 deep at size 1; their walkable top is at the floor object's y.
constexpr float kFloorWidth = 40;
constexpr float kFloorDepth = 60;

struct WorldTemplateIds {
  TemplateId inRangePlatform, messyPlatform, finishStage, bodyGuardCube, coinCube, spawnLocations, normalEntrance,
      rewardEntrance, exit, aroundCube, stack, burst, droppedDumbbell, coinBox, coinBurst, gate, punchTrap,
      brickingWall;
};
WorldTemplateIds g_ids;

Color Rgb(int r, int g, int b) { return {r / 255.0f, g / 255.0f, b / 255.0f, 1}; }

Mat4 At(const Vec3& p) { return glm::translate(Mat4(1), p); }

// A box whose bottom face rests at `base` (centre x and z).
Mat4 Standing(const Vec3& base, const Vec3& size) { return glm::translate(glm::scale(At(base), size), Vec3(0, 0.5f, 0)); }

std::shared_ptr<Material> Paint(const char* name, const Color& color) { return std::make_shared<Material>(name, color); }

MeshRenderer& Draw(Object& o, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material, bool shadows = true) {
  auto& r = o.AddComponent<MeshRenderer>(std::move(mesh), std::move(material));
  r.castShadows = shadows;
  return r;
}

Object& Child(Object& parent, const char* name, const Vec3& localPosition = Vec3(0)) {
  Object& o = parent.GetScene().CreateObject(name, &parent.GetTransform());
  o.GetTransform().SetLocalPosition(localPosition);
  return o;
}

// Compound meshes painted per vertex; the material stays white unless a theme paints it.
class Shape {
 public:
  explicit Shape(const char* name) : mesh_(std::make_shared<Mesh>(name)) {}
  Shape& Box(const Mat4& m, const Color& tint) { return Add(*Meshes::Box(), m, tint); }
  Shape& Round(const Vec3& size, const Mat4& m, const Color& tint, float radius = 0.12f) {
    return Add(*Meshes::RoundedBox(size, radius, 2), m, tint);
  }
  Shape& Ball(float radius, const Mat4& m, const Color& tint) { return Add(*Meshes::Sphere(radius, 12, 8), m, tint); }
  Shape& Tube(float radius, float height, const Mat4& m, const Color& tint, int segments = 10) {
    return Add(*Meshes::Cylinder(radius, height, segments), m, tint);
  }
  Shape& Add(const Mesh& part, const Mat4& m, const Color& tint) {
    mesh_->Append(part, m, tint);
    return *this;
  }
  /// Ends the current material slot; later parts draw with the next material.
  Shape& NextSlot() {
    const auto end = static_cast<uint32_t>(mesh_->indices.size());
    mesh_->submeshes.push_back({slotStart_, end - slotStart_});
    slotStart_ = end;
    return *this;
  }
  std::shared_ptr<Mesh> Done() {
    if (!mesh_->submeshes.empty()) NextSlot();
    mesh_->MarkChanged();
    return mesh_;
  }

 private:
  std::shared_ptr<Mesh> mesh_;
  uint32_t slotStart_ = 0;
};

// The level is built again for every race, and most of its pieces many times over: a shape that
// depends on nothing but its builder is built once and shared (drawn meshes are never edited).

// ---------------------------------------------------------------------------------------------
// Floors

std::shared_ptr<Mesh> BuildingMesh(float height) {
  Shape s("Building");
  s.Round(Vec3(9, height, 24), At(Vec3(0, height / 2, 0)), Color(1), 0.4f);
  s.Round(Vec3(10, 0.8f, 25), At(Vec3(0, height + 0.4f, 0)), Color(0.92f, 0.92f, 0.95f, 1), 0.3f);
  return s.Done();
}

std::shared_ptr<Mesh> WindowsMesh(float height) {
  Shape s("Windows");
  const Color glass = Rgb(150, 220, 255);
  for (float y = 2.5f; y < height - 1.5f; y += 3.2f)
    for (float z = -9; z <= 9.1f; z += 4.5f) s.Round(Vec3(0.3f, 1.8f, 2.6f), At(Vec3(-4.55f, y, z)), glass, 0.1f);
  return s.Done();
}

// A bigger box is raised by 3 x (its scale - 1): its pivot stands this far above its base, so
// boxes of every size stand on the floor, within a punch's reach.
constexpr float kCoinBoxPivotHeight = 3;

// The gem level's box places: a 6 x 5 grid over the near half of the floor, where the player
// starts, found row by row; the first wave (places 16 to 18) stands in the middle of it.
void BuildBoxPlaces(Object& root) {
  Object& generator = Child(root, "Coin Box Generator");
  generator.SetTag("StackGenerator");
  auto& boxes = generator.AddComponent<CoinBoxGenerator>();
  boxes.boxTemplate = g_ids.coinBox;
  constexpr int columns = 6, rows = 5;
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      const float x = -13 + 5.2f * static_cast<float>(column) + (row % 2 ? 1.3f : -1.3f);
      const float z = -18 + 4.2f * static_cast<float>(row);
      Object& place = Child(generator, "Box Place", Vec3(x, kCoinBoxPivotHeight, z));
      auto& box = place.AddComponent<BoxCollider>(Vec3(1));
      box.SetTrigger(true);
      box.SetEnabled(false);  // only a place: it meets nothing
    }
}

void BuildFloor(Object& root, bool messy) {
  auto& platform = root.AddComponent<PlatformController>();
  platform.aroundCube = g_ids.aroundCube;

  // The walkable plane comes first: the map keeps its height and lines the floor up by it.
  Object& plane = Child(root, "Plane");
  static const std::shared_ptr<const Mesh> planeMesh = [] {
    Shape top("Floor Plane");
    top.Box(Standing(Vec3(0, -1, 0), Vec3(kFloorWidth, 1, kFloorDepth)), Color(1));
    auto mesh = top.Done();
    for (Vertex& v : mesh->vertices) v.uv = Vec2(v.position.x, v.position.z) / 10.0f;
    mesh->MarkChanged();
    return mesh;
  }();
  auto planeMaterial = Paint("Floor", Color(1));
  planeMaterial->mainTexture = messy ? Textures::Checker(Color(1), Color(0.86f, 0.86f, 0.9f, 1), 8, 64)
                                     : Textures::Checker(Color(1), Color(0.93f, 0.93f, 0.96f, 1), 2, 32);
  auto& planeRenderer = Draw(plane, planeMesh, planeMaterial, false);
  planeRenderer.receiveShadows = true;
  plane.AddComponent<BoxCollider>(Vec3(kFloorWidth, 1, kFloorDepth)).SetCenter(Vec3(0, -0.5f, 0));
  platform.plane = plane;

  // A deep base under the plane so the floor reads as a block floating in the sky.
  Object& base = Child(root, "Base");
  static const std::shared_ptr<const Mesh> baseMesh = [] {
    Shape slab("Floor Base");
    slab.Round(Vec3(kFloorWidth - 0.6f, 4, kFloorDepth - 0.6f), At(Vec3(0, -3, 0)), Rgb(120, 132, 170), 0.5f);
    slab.Round(Vec3(kFloorWidth - 6, 3, kFloorDepth - 6), At(Vec3(0, -6, 0)), Rgb(96, 104, 140), 0.6f);
    return slab.Done();
  }();
  Draw(base, baseMesh, Paint("Floor Base", Color(1)), false);

  // A messy floor has the low building, a tidy one the tall one.
  static const std::shared_ptr<const Mesh> buildings[2] = {BuildingMesh(16), BuildingMesh(12)};
  static const std::shared_ptr<const Mesh> windows[2] = {WindowsMesh(16), WindowsMesh(12)};
  Object& building = Child(root, "Building", Vec3(kFloorWidth / 2 + 6, -1, messy ? 8 : -6));
  Draw(building, buildings[messy], Paint("Building", Color(1)));
  Draw(Child(building, "Windows"), windows[messy], Paint("Windows", Color(1)), false);
  platform.building = building;

  if (messy) {
    // Planters along the open side break the floor up.
    Object& planters = Child(root, "Planters");
    static const std::shared_ptr<const Mesh> plantersMesh = [] {
      Shape p("Planters");
      for (int i = 0; i < 5; ++i) {
        const float z = -22 + 11.0f * static_cast<float>(i);
        p.Round(Vec3(2.4f, 1.2f, 2.4f), At(Vec3(-kFloorWidth / 2 + 2, 0.6f, z)), Rgb(210, 150, 100), 0.25f);
        p.Ball(1.3f, At(Vec3(-kFloorWidth / 2 + 2, 1.9f, z)), Rgb(90, 200, 110));
      }
      return p.Done();
    }();
    Draw(planters, plantersMesh, Paint("Planters", Color(1)));
  }

  // Unseen rails along the open sides, so nobody runs off into the sky.
  for (const float side : {-1.0f, 1.0f})
    Child(root, side < 0 ? "Side Rail Left" : "Side Rail Right", Vec3(side * (kFloorWidth / 2 + 0.5f), 0, 0))
        .AddComponent<BoxCollider>(Vec3(1, 3, kFloorDepth))
        .SetCenter(Vec3(0, 1.5f, 0));

  platform.exitWallStart = Child(root, "Exit Wall Start", Vec3(-kFloorWidth / 2, 0, kFloorDepth / 2));
  platform.entranceWallStart = Child(root, "Entrance Wall Start", Vec3(-kFloorWidth / 2, 0, -kFloorDepth / 2));

  Object& generator = Child(root, "Collectible Item Generator");
  generator.SetTag("StackGenerator");
  auto& stacks = generator.AddComponent<CollectibleItemGenerator>();
  platform.collectibleItemGenerator = stacks;
  stacks.stackTemplate = g_ids.stack;
  Object& area = Child(generator, "Place To Create", Vec3(0, 0.5f, 0));
  auto& areaBox = area.AddComponent<BoxCollider>(Vec3(kFloorWidth - 4, 1, kFloorDepth - 8));
  areaBox.SetTrigger(true);
  areaBox.SetEnabled(false);  // only its bounds are read; in the world it would meet every racer
  stacks.placeToCreate = areaBox;
  stacks.multiplierGateTemplate = g_ids.gate;
  BuildBoxPlaces(root);
  if (messy) {
    Object& mess = Child(root, "Messy Generator");
    mess.SetTag("MessyGenerator");
    auto& messy = mess.AddComponent<MessyGenerator>();
    messy.collectibleItem = g_ids.stack;
    messy.whereToGenerateCollider = areaBox;
  }
}

// ---------------------------------------------------------------------------------------------
// Dumbbells

// A chunky dumbbell lying along x, about 1.1 long: dark grip, weight plates that take the colour.
std::shared_ptr<Mesh> DumbbellMesh() {
  Shape s("Dumbbell");
  const Mat4 alongX = glm::rotate(Mat4(1), glm::half_pi<float>(), Vec3(0, 0, 1));
  s.Tube(0.07f, 0.8f, alongX, Color(0.42f, 0.42f, 0.46f, 1));
  for (float x : {-0.38f, 0.38f}) {
    s.Tube(0.3f, 0.16f, glm::rotate(At(Vec3(x, 0, 0)), glm::half_pi<float>(), Vec3(0, 0, 1)), Color(1), 16);
    s.Tube(0.22f, 0.1f, glm::rotate(At(Vec3(x * 1.32f, 0, 0)), glm::half_pi<float>(), Vec3(0, 0, 1)),
           Color(0.85f, 0.85f, 0.85f, 1), 16);
  }
  return s.Done();
}

// Three dumbbells piled up: two side by side and one across them.
std::shared_ptr<Mesh> StackMesh() {
  const auto one = DumbbellMesh();
  auto pile = std::make_shared<Mesh>("Dumbbell Stack");
  pile->Append(*one, At(Vec3(0, 0, -0.31f)));
  pile->Append(*one, At(Vec3(0, 0, 0.31f)));
  pile->Append(*one, glm::rotate(At(Vec3(0, 0.5f, 0)), glm::half_pi<float>() * 0.85f, Vec3(0, 1, 0)));
  pile->MarkChanged();
  return pile;
}

// The dumbbell of a stack or of a drop: the holder's dust, the dumbbell, its colour mark.
CollectibleItemController& BuildDumbbell(Object& root, bool pile) {
  static const auto single = DumbbellMesh();
  static const auto stack = StackMesh();
  const auto& mesh = pile ? stack : single;
  Object& placement = Child(root, "Placement");
  (void)placement;
  Object& holder = Child(root, "Dumbbell Holder");
  auto& dust = holder.AddComponent<ParticleSystem>();
  dust.startSize = 0.28f;
  dust.endSizeFactor = 0.1f;
  dust.startSpeed = 3.5f;
  dust.coneAngle = 70;
  dust.startLifetime = 0.45f;
  dust.gravity = Vec3(0, -4, 0);
  dust.bursts = {{0, 14}};
  dust.maxParticles = 20;
  dust.Emit(dust.maxParticles);  // room for a full burst now, none at the first collection
  dust.Clear();
  Object& bell = Child(holder, "Dumbbell", Vec3(0, pile ? -0.22f : -0.3f, 0));
  bell.SetLayer(Selvarin::Game::World::kOtherColorLayer);
  auto& renderer = Draw(bell, mesh, Paint("Dumbbell", Color(1)));
  renderer.shadowScale = 0.8f;
  auto& box = bell.AddComponent<BoxCollider>(pile ? Vec3(1.2f, 1.0f, 1.2f) : Vec3(1.2f, 0.6f, 0.6f));
  box.SetCenter(Vec3(0, pile ? 0.2f : 0, 0));
  box.SetTrigger(true);
  auto& item = bell.AddComponent<CollectibleItemController>();
  item.meshRenderer = renderer;
  item.partTemplate = g_ids.burst;
  static const auto markMaterial = [] {
    auto m = Paint("Colour Mark", Color(1));
    m->lit = false;
    return m;
  }();
  item.markMaterial = markMaterial;
  item.markMeshes = ColorMarkMeshes();
  item.markPosition = Vec3(0, pile ? 0.84f : 0.34f, 0);
  item.markScale = pile ? 0.62f : 0.42f;
  return item;
}

void BuildStack(Object& root) {
  root.SetName("Dumbbell Stack");
  root.GetTransform().SetLocalScale(Vec3(1.15f));
  BuildDumbbell(root, true);
}

// A dumbbell thrown out of a knocked-over character: it falls, with a trail, and rests.
void BuildDroppedDumbbell(Object& root) {
  root.SetName("Dropped Dumbbell");
  auto& item = BuildDumbbell(root, false);
  root.AddComponent<RigidBody>(0.25f).SetFreezeRotation(true, false, true);
  root.AddComponent<BoxCollider>(Vec3(1.1f, 0.55f, 0.55f)).SetCenter(Vec3(0, -0.3f, 0));
  auto& trail = item.GetObject().AddComponent<TrailRenderer>();
  trail.time = 0.35f;
  trail.startWidth = 0.35f;
  item.dropBallTrailRenderer = trail;
}

// The burst of a collected dumbbell: six chunks that fly into the collector.
void BuildBurst(Object& root) {
  static const auto chunk = Meshes::RoundedBox(Vec3(0.22f), 0.07f, 1);
  root.SetName("Dumbbell Burst");
  for (int i = 0; i < 6; ++i) {
    const float a = glm::two_pi<float>() * static_cast<float>(i) / 6;
    Object& part = Child(root, "Part", Vec3(0.45f * std::cos(a), 0.25f + 0.15f * static_cast<float>(i % 2), 0.45f * std::sin(a)));
    Draw(part, chunk, Paint("Burst Part", Color(1)), false).SetEnabled(false);
    auto& trail = part.AddComponent<TrailRenderer>();
    trail.time = 0.3f;
    trail.startWidth = 0.16f;
    trail.SetEnabled(false);
    part.AddComponent<CollectibleItemPart>().trailRenderer = trail;
  }
}

void BuildAroundCube(Object& root) {
  // One unit wide, so the wall rows stretch it to each gap's width.
  static const std::shared_ptr<const Mesh> segmentMesh = [] {
    Shape s("Wall Segment");
    s.Box(Standing(Vec3(0), Vec3(1, 2, 1)), Color(1));
    return s.Done();
  }();
  Draw(root, segmentMesh, Paint("Wall", Color(1)), false);  // a blob under a stretched wall would darken the floor
  // Fades, with its cap, when it stands between the camera and the player; the volume only meets
  // the camera's look.
  root.SetLayer(Selvarin::Game::Obstacles::kSeeThroughLayer);
  root.AddComponent<BoxCollider>(Vec3(1, 2, 1)).SetCenter(Vec3(0, 1, 0));
  root.GetComponent<BoxCollider>()->SetTrigger(true);
  root.AddComponent<Selvarin::Game::Obstacles::AutoTransparent>();
  // The wall itself stops racers: a floor is left through its bridges only.
  Child(root, "Wall Body").AddComponent<BoxCollider>(Vec3(1, 2, 1)).SetCenter(Vec3(0, 1, 0));
  Object& cap = Child(root, "Cap");
  static const std::shared_ptr<const Mesh> capMesh = [] {
    Shape c("Wall Cap");
    c.Box(Standing(Vec3(0, 2, 0), Vec3(1, 0.3f, 1.3f)), Color(1, 1, 1, 1));
    return c.Done();
  }();
  Draw(cap, capMesh, Paint("Wall Cap", Rgb(255, 250, 235)), false);
}

// ---------------------------------------------------------------------------------------------
// Two-state props (bridge cubes, punch traps)

struct UpDownGraph {
  const char* name;
  const char* upTrigger;
  float upFade;
  const char* downTrigger;
  float downFade;
  bool startsUp;
};

// "Down" and "Up", each entered from anywhere by its own trigger; the poses read them by index.
constexpr int kDownState = 0, kUpState = 1;
bool InState(const Animator& a, int state) { return a.Controller() && a.Playback().state == state; }

std::shared_ptr<const AnimatorController> UpDownController(const UpDownGraph& g) {
  auto c = std::make_shared<AnimatorController>();
  c->name = g.name;
  c->parameters = {{.name = g.upTrigger}, {.name = g.downTrigger}};
  c->states = {{.name = "Down"}, {.name = "Up"}};
  c->transitions = {{.to = "Up", .conditions = {{.parameter = g.upTrigger}}, .duration = g.upFade},
                    {.to = "Down", .conditions = {{.parameter = g.downTrigger}}, .duration = g.downFade}};
  c->defaultState = g.startsUp ? "Up" : "Down";
  c->Compile();
  return c;
}

// ---------------------------------------------------------------------------------------------
// Bridge cubes

// Down until the run starts, then up; "GoDown" sinks it for a while (a guard stepping aside).
std::shared_ptr<const AnimatorController> CubeController() {
  static const auto controller = UpDownController({.name = "BridgeCube", .upTrigger = "GoUp", .upFade = 0.3f,
                                                   .downTrigger = "GoDown", .downFade = 0.3f, .startsUp = true});
  return controller;
}

// Sinks the middle object (the guard) into the deck while the cube's animator is down.
class CubeLift final : public Component {
 public:
  Ref<Animator> animator;
  Ref<Object> middle;
  float restY = 0.5f;

 protected:
  void OnLateUpdate() override {
    Animator* a = animator.Get();
    Object* m = middle.Get();
    if (!a || !m) return;
    const float target = InState(*a, kDownState) ? restY - 0.9f : restY;
    Vec3 p = m->GetTransform().LocalPosition();
    p.y += (target - p.y) * std::min(1.0f, Time::DeltaTime() * 8);
    m->GetTransform().SetLocalPosition(p);
  }
};

void BuildCubeBody(Object& root, BridgeCube& cube) {
  // A unit cube whose top is the bridge deck; the map scales it to the bridge's width.
  static const std::shared_ptr<const Mesh> deckMesh = [] {
    Shape deck("Bridge Cube");
    deck.Box(Mat4(1), Color(1));
    deck.Box(glm::scale(At(Vec3(0, 0.494f, 0)), Vec3(0.98f, 0.01f, 0.98f)), Rgb(255, 246, 220));
    return deck.Done();
  }();
  auto& r = Draw(root, deckMesh, Paint("Bridge Deck", Rgb(235, 228, 214)), false);
  r.receiveShadows = true;

  Object& around = Child(root, "Around Wall");
  static const std::shared_ptr<const Mesh> aroundMesh = [] {
    Shape a("Around Wall");
    a.Box(glm::scale(At(Vec3(-0.49f, 0, 0)), Vec3(0.025f, 1.0f, 1.0f)), Color(1));  // side trims
    a.Box(glm::scale(At(Vec3(0.49f, 0, 0)), Vec3(0.025f, 1.0f, 1.0f)), Color(1));
    a.NextSlot();
    a.Box(Standing(Vec3(-0.48f, 0.5f, 0), Vec3(0.04f, 0.09f, 1.0f)), Color(1));  // rails
    a.Box(Standing(Vec3(0.48f, 0.5f, 0), Vec3(0.04f, 0.09f, 1.0f)), Color(1));
    return a.Done();
  }();
  auto& ar = Draw(around, aroundMesh, Paint("Trim", Rgb(70, 80, 110)), false);
  ar.Materials().push_back(Paint("Around Wall", Color(1)));
  cube.aroundWall = around;

  Object& upper = Child(root, "Upper Wall");
  static const std::shared_ptr<const Mesh> upperMesh = [] {
    Shape u("Upper Wall");
    for (float x : {-0.48f, 0.48f}) {
      u.Box(Standing(Vec3(x, 0.59f, 0), Vec3(0.06f, 0.015f, 1.0f)), Color(1));
      u.Box(Standing(Vec3(x, 0.5f, 0.47f), Vec3(0.06f, 0.16f, 0.06f)), Color(1));  // posts at the far corners
    }
    return u.Done();
  }();
  Draw(upper, upperMesh, Paint("Upper Wall", Color(1)), false);
  cube.upperWall = upper;
}

Ui::Text& AddLabel(Object& parent, const Vec3& at, const Color& color) {
  Ui::Canvas& canvas = Ui::CreateCanvas(parent.GetScene(), "Canvas",
                                        {.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.001f},
                                        {.size = {300, 160}}, &parent.GetTransform());
  canvas.GetTransform().SetLocalPosition(at);
  return Ui::CreateText(canvas.GetTransform(), "Label", Ui::kStretch,
                        {.fontSize = 130, .color = color, .wrap = false});
}

// A guard's or a wall's number, on a dark plate like the racers' level badges, so it reads over
// a light floor or the sky at phone size. Returns the text; its canvas is the plate's parent.
Ui::Text& AddNumberBadge(Object& parent, const Vec3& at, const Color& color) {
  Ui::Canvas& canvas = Ui::CreateCanvas(parent.GetScene(), "Canvas",
                                        {.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.001f},
                                        {.size = {300, 160}}, &parent.GetTransform());
  canvas.GetTransform().SetLocalPosition(at);
  Ui::Image& plate = Ui::CreateImage(canvas.GetTransform(), "Plate", {.size = {210, 140}},
                                     {.color = {0.12f, 0.14f, 0.24f, 0.9f}, .cornerRadius = 70, .raycastTarget = false});
  return Ui::CreateText(plate.GetTransform(), "Label", Ui::kStretch,
                        {.fontSize = 110, .color = color, .wrap = false, .bestFit = true, .minFontSize = 60});
}

std::shared_ptr<Mesh> DrawBodyGuard() {
  // Chunky low-poly guard in shades, about 2.6 units tall. The first slot keeps its own colours;
  // the second, the suit, is drawn white and takes the guard's colour.
  const Color shirt = Rgb(250, 250, 250), tie = Rgb(230, 40, 60), skin = Rgb(255, 205, 160), shoe = Rgb(20, 20, 26),
              shades = Rgb(15, 15, 20), suit = Color(1);
  Shape s("Body Guard");
  for (float x : {-0.28f, 0.28f}) s.Round(Vec3(0.46f, 0.2f, 0.66f), At(Vec3(x, 0.1f, 0.06f)), shoe, 0.08f);
  s.Box(glm::scale(At(Vec3(0, 1.72f, -0.4f)), Vec3(0.34f, 0.8f, 0.02f)), shirt);
  s.Box(glm::scale(At(Vec3(0, 1.7f, -0.415f)), Vec3(0.11f, 0.62f, 0.02f)), tie);
  for (float x : {-0.78f, 0.78f}) s.Ball(0.2f, At(Vec3(x, 0.98f, 0)), skin);
  s.Ball(0.42f, At(Vec3(0, 2.42f, 0)), skin);
  s.Round(Vec3(0.74f, 0.16f, 0.1f), At(Vec3(0, 2.48f, -0.38f)), shades, 0.05f);
  s.Round(Vec3(0.86f, 0.2f, 0.86f), At(Vec3(0, 2.78f, 0)), Rgb(30, 24, 20), 0.1f);  // hair
  s.NextSlot();
  for (float x : {-0.28f, 0.28f}) s.Round(Vec3(0.42f, 1.0f, 0.5f), At(Vec3(x, 0.62f, 0)), suit, 0.12f);
  s.Round(Vec3(1.25f, 1.05f, 0.78f), At(Vec3(0, 1.62f, 0)), suit, 0.25f);
  for (float x : {-0.78f, 0.78f}) s.Round(Vec3(0.36f, 0.95f, 0.42f), At(Vec3(x, 1.5f, 0)), suit, 0.14f);
  return s.Done();
}

const std::shared_ptr<const Mesh>& BodyGuardMesh() {
  static const std::shared_ptr<const Mesh> mesh = DrawBodyGuard();
  return mesh;
}

// A guard's model: both of the mesh's slots, or he stands as a head, hands and shoes.
MeshRenderer& DrawGuard(Object& o, const char* name) {
  auto& mesh = Draw(o, BodyGuardMesh(), Paint(name, Color(1)));
  mesh.Materials().push_back(Paint("Guard Suit", Rgb(70, 74, 92)));
  return mesh;
}

// Idle at its post; "Punch" and "Kick" play once and go back to idle.
constexpr int kGuardPunch = 1, kGuardKick = 2;
std::shared_ptr<const AnimatorController> BodyGuardController() {
  static const auto controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "BodyGuard";
    c->parameters = {{.name = "Punch"}, {.name = "Kick"}};
    c->states = {{.name = "Idle"}, {.name = "Punch", .length = 0.45f, .loop = false}, {.name = "Kick", .length = 0.6f, .loop = false}};
    static_assert(kGuardPunch == 1 && kGuardKick == 2, "the pose reads the states by these indices");
    c->transitions = {{.to = "Punch", .conditions = {{.parameter = "Punch"}}, .duration = 0.05f},
                      {.to = "Kick", .conditions = {{.parameter = "Kick"}}, .duration = 0.05f},
                      {.from = "Punch", .to = "Idle", .exitTime = 1, .duration = 0.15f},
                      {.from = "Kick", .to = "Idle", .exitTime = 1, .duration = 0.15f}};
    c->defaultState = "Idle";
    c->Compile();
    return c;
  }();
  return controller;
}

// Poses the guard's model from its animator: a front kick, a jab, a slight sway at rest. The
// model carries no collider, so a game that draws nothing leaves it unposed; the animator runs on,
// for the guard's blows.
class GuardPose final : public Component {
 public:
  Ref<Animator> animator;
  Ref<Object> model;

 protected:
  void OnStart() override {
    if (Engine::Current().IsHeadless()) SetEnabled(false);
  }
  void OnLateUpdate() override {
    Animator* a = animator.Get();
    Object* m = model.Get();
    if (!a || !m || !a->Enabled()) return;
    const float t = std::clamp(a->NormalizedTime(), 0.0f, 1.0f);
    const float swing = std::sin(t * glm::pi<float>());
    Vec3 lean(0);
    Vec3 shift(0);
    if (InState(*a, kGuardKick)) {
      lean.x = -28 * swing;  // leans back to swing a leg at the racer
      shift.z = 0.35f * swing;
    } else if (InState(*a, kGuardPunch)) {
      lean.x = 14 * swing;
      shift.z = 0.25f * swing;
    } else {
      lean.z = 2.5f * std::sin(static_cast<float>(Time::Now()) * 2.2f);
    }
    m->GetTransform().SetLocalPosition(shift);
    m->GetTransform().SetLocalEulerAngles(lean);
  }
};

void BuildBodyGuardCube(Object& root) {
  root.SetName("BodyGuard Cube");
  auto& cube = root.AddComponent<BridgeCube>();
  BuildCubeBody(root, cube);
  cube.animatorController = root.AddComponent<Animator>(CubeController());
  // The middle object sits on the deck; its world scale follows the bodyguard's level.
  Object& middle = Child(root, "Middle Object", Vec3(0, 0.5f, 0));
  Object& guard = Child(middle, "Body Guard");
  guard.GetTransform().SetLocalEulerAngles(Vec3(0, 180, 0));  // facing the runners
  auto& animator = guard.AddComponent<Animator>(BodyGuardController());
  // A racer is met a few strides before the guard, so a kick lands about as it arrives.
  auto& reach = guard.AddComponent<BoxCollider>(Vec3(2.4f, 3, 2.6f));
  reach.SetCenter(Vec3(0, 1.4f, 2.2f));
  reach.SetTrigger(true);
  Object& hips = Child(guard, "rig:Hips", Vec3(0, 0, 0));
  auto& body = hips.AddComponent<RigidBody>(PhysicsTuning::kBodyguardPartMass);
  body.SetKinematic(true);
  hips.AddComponent<BoxCollider>(Vec3(1.5f, 2.8f, 0.9f)).SetCenter(Vec3(0, 1.4f, 0));
  Object& model = Child(hips, "Guard Model");
  auto& mesh = DrawGuard(model, "Body Guard");
  auto& pose = guard.AddComponent<GuardPose>();
  pose.animator = animator;
  pose.model = model;
  auto& bodyGuard = guard.AddComponent<Selvarin::Game::Obstacles::BodyGuard>();
  bodyGuard.guardMesh = mesh;
  bodyGuard.hitPoint = Child(model, "Hit Point", Vec3(0, 1.7f, -0.3f));
  middle.SetActive(false);
  cube.middleObject = middle;
  auto& lift = root.AddComponent<CubeLift>();
  lift.animator = cube.animatorController;
  lift.middle = middle;
  // Above the tallest guard's head, so the level to beat reads before the guard is reached.
  Object& label = AddNumberBadge(root, Vec3(0, 0.98f, 0), Color(1)).GetObject().GetTransform().Parent()->Parent()->GetObject();
  cube.canvas = label;
  label.SetActive(false);
}

std::shared_ptr<Mesh> DrawCrate() {
  // A wooden crate with darker planks and a gold coin on its lid, 0.32 cube units across.
  const Color wood = Rgb(214, 150, 82), plank = Rgb(150, 92, 44), gold = Rgb(255, 205, 40);
  Shape s("Coin Crate");
  s.Round(Vec3(0.32f), At(Vec3(0, 0.16f, 0)), wood, 0.025f);
  for (float y : {0.04f, 0.28f}) s.Box(glm::scale(At(Vec3(0, y, 0)), Vec3(0.335f, 0.035f, 0.335f)), plank);
  s.Box(glm::rotate(glm::scale(At(Vec3(0, 0.16f, -0.162f)), Vec3(0.03f, 0.42f, 0.01f)), glm::quarter_pi<float>(),
                    Vec3(0, 0, 1)),
        plank);
  s.Tube(0.08f, 0.025f, At(Vec3(0, 0.335f, 0)), gold, 16);
  return s.Done();
}

const std::shared_ptr<const Mesh>& CrateMesh() {
  static const std::shared_ptr<const Mesh> mesh = DrawCrate();
  return mesh;
}

void BuildCoinCube(Object& root) {
  root.SetName("Coin Cube");
  auto& cube = root.AddComponent<BridgeCube>();
  BuildCubeBody(root, cube);
  Object& middle = Child(root, "Middle Object", Vec3(0, 0.5f, 0));
  Object& box = Child(middle, "Coin Box");
  box.SetTag("ItemsBox");
  box.SetLayer(11);
  Draw(box, CrateMesh(), Paint("Coin Crate", Color(1)));
  box.AddComponent<BoxCollider>(Vec3(0.32f)).SetCenter(Vec3(0, 0.16f, 0));
  box.GetComponent<BoxCollider>()->SetTrigger(true);
  auto& coins = box.AddComponent<CoinBoxController>();
  coins.labels.emplace_back(AddLabel(box, Vec3(0, 0.5f, 0), Rgb(255, 220, 60)));
  middle.SetActive(false);
  cube.middleObject = middle;
}

// A gem level's coin box: a big crate with its coins on a label, that pops in and bursts.
void BuildCoinBox(Object& root) {
  root.SetName("Coin Box");
  root.SetTag("ItemsBox");
  root.AddComponent<BoxCollider>(Vec3(2.2f)).SetCenter(Vec3(0, 1.1f - kCoinBoxPivotHeight, 0));
  root.GetComponent<BoxCollider>()->SetTrigger(true);
  Object& crate = Child(root, "Crate", Vec3(0, -kCoinBoxPivotHeight, 0));
  crate.GetTransform().SetLocalScale(Vec3(6.5f));
  Draw(crate, CrateMesh(), Paint("Coin Crate", Color(1)));
  // A crate between the camera and the player fades as the walls do; its volume only meets the look.
  crate.SetLayer(Selvarin::Game::Obstacles::kSeeThroughLayer);
  crate.AddComponent<BoxCollider>(Vec3(0.32f)).SetCenter(Vec3(0, 0.16f, 0));
  crate.GetComponent<BoxCollider>()->SetTrigger(true);
  crate.AddComponent<Selvarin::Game::Obstacles::AutoTransparent>();
  Object& label = Child(root, "Label", Vec3(0, -kCoinBoxPivotHeight, 0));
  auto& box = root.AddComponent<CoinBoxController>();
  // Small enough that a field of boxes keeps its labels apart and clear of the timer above.
  Ui::Canvas& canvas = Ui::CreateCanvas(root.GetScene(), "Canvas", {.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.0065f},
                                        {.size = {320, 150}}, &label.GetTransform());
  canvas.GetTransform().SetLocalPosition(Vec3(0, 3.0f, 0));
  Ui::Image& pill = Ui::CreateImage(canvas.GetTransform(), "Pill", Ui::kStretch, {.color = {0.1f, 0.12f, 0.2f, 0.8f}, .cornerRadius = 75, .raycastTarget = false});
  box.labels.emplace_back(Ui::CreateText(pill.GetTransform(), "Label", Ui::kStretch,
                                         {.fontSize = 110, .color = Rgb(255, 220, 60), .wrap = false}));
  box.objsToHideWhenExploding = {crate, label};
  box.objsToShowAfterSpawn = {crate, label};
  box.explodeEffectTemplate = g_ids.coinBurst;
  Object& puff = Child(root, "Spawn Puff", Vec3(0, 0.5f - kCoinBoxPivotHeight, 0));
  auto& spawn = puff.AddComponent<ParticleSystem>();
  spawn.startColor = Rgb(255, 255, 255);
  spawn.startSize = 0.6f;
  spawn.startSpeed = 3;
  spawn.coneAngle = 90;
  spawn.startLifetime = 0.5f;
  spawn.bursts = {{0, 16}};
  box.spawnParticleSystem = spawn;
  puff.SetActive(false);
}

// Gold coins thrown out of a burst box; the box sets the count by its size.
void BuildCoinBurst(Object& root) {
  root.SetName("Coin Burst");
  root.GetTransform().SetPosition(Vec3(0, 1.2f, 0));
  auto& burst = root.AddComponent<ParticleSystem>();
  burst.startColor = Rgb(255, 205, 40);
  burst.endColor = Color(1, 0.9f, 0.5f, 0.2f);
  burst.startSize = 0.45f;
  burst.endSizeFactor = 0.6f;
  burst.startSpeed = 9;
  burst.coneAngle = 70;
  burst.startLifetime = 1.2f;
  burst.gravity = Vec3(0, -14, 0);
  burst.bursts = {{0, 50}};
  burst.maxParticles = 200;
}

// A multiplier gate: a tinted panel between two posts with its kind and count in big letters,
// and a video badge over it when the player must watch a video for it.
void BuildMultiplierGate(Object& root) {
  root.SetName("Multiplier Gate");
  root.SetTag("MultiplierGate");
  constexpr float width = 6, height = 3.2f;
  root.AddComponent<BoxCollider>(Vec3(width, height, 0.6f)).SetCenter(Vec3(0, height / 2 - 0.5f, 0));
  root.GetComponent<BoxCollider>()->SetTrigger(true);
  auto& gate = root.AddComponent<MultiplierGateController>();
  gate.rewardVideoAdController = root.AddComponent<Selvarin::Advertising::RewardVideoAdController>("multiplier_gate");
  // Gates come and go all race long: their shapes are built once and shared.
  static const std::shared_ptr<const Mesh> frameMesh = [] {
    Shape frame("Gate Frame");
    for (float x : {-width / 2, width / 2})
      frame.Round(Vec3(0.35f, height + 0.3f, 0.35f), At(Vec3(x, (height + 0.3f) / 2, 0)), Rgb(245, 245, 250), 0.12f);
    frame.Round(Vec3(width + 0.35f, 0.3f, 0.35f), At(Vec3(0, height + 0.15f, 0)), Rgb(245, 245, 250), 0.12f);
    return frame.Done();
  }();
  static const std::shared_ptr<const Mesh> panelMesh = [] {
    Shape p("Gate Panel");
    p.Box(glm::scale(Mat4(1), Vec3(width - 0.1f, height - 0.1f, 0.08f)), Color(1));
    return p.Done();
  }();
  Object& posts = Child(root, "Posts", Vec3(0, -0.5f, 0));
  Draw(posts, frameMesh, Paint("Gate Frame", Color(1)));
  Object& panel = Child(root, "Panel", Vec3(0, height / 2 - 0.5f, 0));
  gate.panel = Draw(panel, panelMesh, std::make_shared<Material>("Gate Panel", Color(0.2f, 0.7f, 1.0f, 0.55f), true), false);
  Object& label = Child(root, "Label");
  Ui::Canvas& canvas = Ui::CreateCanvas(root.GetScene(), "Canvas", {.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.01f, .faceCamera = false},
                                        {.size = {560, 260}}, &label.GetTransform());
  canvas.GetTransform().SetLocalPosition(Vec3(0, height / 2 - 0.5f, -0.1f));
  gate.text = Ui::CreateText(canvas.GetTransform(), "Text", Ui::kStretch, {.fontSize = 210, .color = Color(1), .wrap = false});
  Object& icon = Child(root, "Video Icon", Vec3(0, height + 0.9f, 0));
  Ui::Canvas& badge = Ui::CreateCanvas(root.GetScene(), "Canvas", {.mode = Ui::RenderMode::WorldSpace, .worldUnitsPerUnit = 0.01f},
                                       {.size = {240, 130}}, &icon.GetTransform());
  Ui::Image& back = Ui::CreateImage(badge.GetTransform(), "Badge", Ui::kStretch, {.color = Rgb(255, 70, 90), .cornerRadius = 40, .raycastTarget = false});
  Ui::CreateText(back.GetTransform(), "Play", Ui::kStretch, {.text = Tr(TextId::GateVideo), .fontSize = 80, .color = Color(1), .wrap = false});
  gate.advIcon = icon;
  Object& sparks = Child(root, "Burst", Vec3(0, height / 2, 0));
  auto& burst = sparks.AddComponent<ParticleSystem>();
  burst.startColor = Rgb(90, 200, 255);
  burst.endColor = Color(1, 1, 1, 0.3f);
  burst.startSize = 0.75f;
  burst.endSizeFactor = 0.4f;
  burst.startSpeed = 7;
  burst.coneAngle = 180;
  burst.shapeRadius = 1.8f;
  burst.startLifetime = 0.9f;
  burst.gravity = Vec3(0, -4, 0);
  burst.drag = 1.5f;
  burst.bursts = {{0, 140}};
  gate.destroyParticles = burst;
  gate.objectsToDisableWhenExplode = {posts, panel, label, icon};
}

// ---------------------------------------------------------------------------------------------
// Entrances and exits

// A bridge is crossed only when the entrance takes a racer across, its body's collider off; a
// racer it refuses (no dumbbells) would otherwise walk onto the deck and sink through the cubes.
void AddNoEntryOnFoot(Object& entrance, float width) {
  Child(entrance, "No Entry On Foot", Vec3(0, 1.5f, 0.5f)).AddComponent<BoxCollider>(Vec3(width, 3, 0.2f));
}

void BuildNormalEntrance(Object& root) {
  root.SetName("Normal Entrance");
  // An arch one unit wide; the map stretches it across the bridge.
  const Color frame = Rgb(255, 150, 30), beam = Rgb(255, 90, 70);
  static const std::shared_ptr<const Mesh> archMesh = [&] {
    Shape s("Entrance Arch");
    for (float x : {-0.46f, 0.46f}) s.Box(Standing(Vec3(x, 0, 0), Vec3(0.08f, 3.0f, 0.5f)), frame);
    s.Box(Standing(Vec3(0, 3.0f, 0), Vec3(1.0f, 0.4f, 0.6f)), beam);
    return s.Done();
  }();
  Draw(root, archMesh, Paint("Entrance", Color(1)));
  Object& mat = Child(root, "Start Mat");
  static const std::shared_ptr<const Mesh> matMesh = [] {
    Shape m("Start Mat");
    for (int i = 0; i < 3; ++i)
      m.Box(Standing(Vec3(0, 0, -0.15f + 0.15f * static_cast<float>(i)), Vec3(0.85f, 0.03f, 0.08f)), Rgb(80, 230, 120));
    return m.Done();
  }();
  Draw(mat, matMesh, Paint("Start Mat", Color(1)), false);
  auto& trigger = root.AddComponent<BoxCollider>(Vec3(1, 3, 0.6f));
  trigger.SetCenter(Vec3(0, 1.5f, 0));
  trigger.SetTrigger(true);
  AddNoEntryOnFoot(root, 1);
  root.AddComponent<Selvarin::Game::Obstacles::MuscleWayEntrance>();
}

void BuildRewardEntrance(Object& root) {
  root.SetName("Reward Entrance");
  // Drawn at a quarter of the bridge's width and scaled uniformly: a small gate under a video sign.
  const Color frame = Rgb(170, 90, 255), gold = Rgb(255, 210, 60);
  static const std::shared_ptr<const Mesh> gateMesh = [&] {
    Shape s("Reward Gate");
    for (float x : {-0.44f, 0.44f}) s.Round(Vec3(0.12f, 1.3f, 0.2f), At(Vec3(x, 0.65f, 0)), frame, 0.04f);
    s.Round(Vec3(1.0f, 0.16f, 0.24f), At(Vec3(0, 1.34f, 0)), gold, 0.05f);
    return s.Done();
  }();
  Draw(root, gateMesh, Paint("Reward Gate", Color(1)));
  Object& sign = Child(root, "Video Sign", Vec3(0, 1.85f, 0));
  static const std::shared_ptr<const Mesh> signMesh = [] {
    Shape v("Video Sign");
    v.Round(Vec3(0.8f, 0.52f, 0.08f), Mat4(1), Rgb(240, 50, 70), 0.08f);
    Mesh play("Play");
    play.vertices = {{.position = {0.1f, 0, 0}}, {.position = {-0.07f, 0.12f, 0}}, {.position = {-0.07f, -0.12f, 0}}};
    play.indices = {0, 1, 2, 0, 2, 1};
    v.Add(play, At(Vec3(0, 0, -0.05f)), Color(1));
    return v.Done();
  }();
  Draw(sign, signMesh, Paint("Video Sign", Color(1)));
  Object& posts = Child(sign, "Sign Posts");
  static const std::shared_ptr<const Mesh> postsMesh = [] {
    Shape p("Sign Posts");
    for (float x : {-0.25f, 0.25f}) p.Box(glm::scale(At(Vec3(x, -0.35f, 0.02f)), Vec3(0.04f, 0.25f, 0.04f)), Rgb(90, 90, 110));
    return p.Done();
  }();
  Draw(posts, postsMesh, Paint("Sign Posts", Color(1)), false);
  // The gate is a quarter of the bridge wide: the trigger and the bar span the whole bridge.
  auto& trigger = root.AddComponent<BoxCollider>(Vec3(4, 1.4f, 0.4f));
  trigger.SetCenter(Vec3(0, 0.7f, 0));
  trigger.SetTrigger(true);
  Object& bar = Child(root, "Video Not Ready", Vec3(0, 0.7f, 0.45f));
  auto& blocker = bar.AddComponent<BoxCollider>(Vec3(4, 1.4f, 0.2f));
  blocker.SetEnabled(false);
  AddNoEntryOnFoot(root, 4);
  Object& spinner = Child(root, "Loading", Vec3(0, 1.85f, 0));
  static const std::shared_ptr<const Mesh> spinnerMesh = [] {
    Shape sp("Spinner");
    for (int i = 0; i < 8; ++i) {
      const float a = glm::two_pi<float>() * static_cast<float>(i) / 8;
      sp.Ball(0.045f, At(Vec3(0.18f * std::cos(a), 0.18f * std::sin(a), -0.06f)), Color(1, 1, 1, 1));
    }
    return sp.Done();
  }();
  Draw(spinner, spinnerMesh, Paint("Spinner", Rgb(200, 200, 220)), false);
  auto& loading = spinner.AddComponent<SelvarinKit::Menu::Loading>();
  spinner.SetActive(false);
  Object& offline = AddLabel(root, Vec3(0, 2.35f, 0), Rgb(255, 90, 90)).GetObject();
  offline.GetComponent<Ui::Text>()->SetText(Tr(TextId::NoInternet));
  Object& offlineCanvas = offline.GetTransform().Parent()->GetObject();
  offlineCanvas.SetActive(false);
  root.AddComponent<Selvarin::Advertising::RewardVideoAdController>("MuscleWay", &spinner);
  auto& entrance = root.AddComponent<Selvarin::Game::Obstacles::MuscleWayEntrance>();
  entrance.bridgeEntranceType = Selvarin::Game::Managers::BridgeEntranceType::VideoRewardBridge;
  entrance.loading = loading;
  entrance.advIcon = sign;
  entrance.noInternetText = offlineCanvas;
  entrance.videoNotReadyCollider = blocker;
  sign.SetActive(false);
}

void BuildExit(Object& root) {
  root.SetName("Bridge Exit");
  // A landing deck one unit wide and four deep, flush with the floors.
  static const std::shared_ptr<const Mesh> exitDeckMesh = [] {
    Shape d("Exit Deck");
    d.Box(glm::scale(At(Vec3(0, -0.25f, 0)), Vec3(1, 0.5f, 4)), Color(1));
    for (int i = 0; i < 4; ++i)
      d.Box(glm::scale(At(Vec3(0, 0.005f, -1.5f + static_cast<float>(i))), Vec3(0.9f, 0.01f, 0.35f)), Rgb(120, 220, 255));
    return d.Done();
  }();
  Draw(root, exitDeckMesh, Paint("Exit Deck", Rgb(240, 236, 226)), false).receiveShadows = true;
  Object& trigger = Child(root, "Come Back Trigger", Vec3(0, -10, 0));
  trigger.AddComponent<BoxCollider>(Vec3(1.2f, 4, 8)).SetTrigger(true);
  trigger.AddComponent<Selvarin::Game::Obstacles::MuscleWayComeBackTrigger>();
}

// ---------------------------------------------------------------------------------------------
// Traps and walls before the bridges

// Down at rest; "PunchUp" pops the spring glove out of the plate, "PunchDown" pulls it back.
std::shared_ptr<const AnimatorController> TrapController() {
  static const auto controller = UpDownController({.name = "PunchTrap", .upTrigger = "PunchUp", .upFade = 0.05f,
                                                   .downTrigger = "PunchDown", .downFade = 0.2f, .startsUp = false});
  return controller;
}

class TrapPose final : public Component {
 public:
  Ref<Animator> animator;
  Ref<Object> glove;

 protected:
  // The glove is there for the eye only (the blast is the trap's trigger): a game that draws
  // nothing leaves it down.
  void OnStart() override {
    if (Engine::Current().IsHeadless()) SetEnabled(false);
  }
  void OnLateUpdate() override {
    Animator* a = animator.Get();
    Object* g = glove.Get();
    if (!a || !g) return;
    const bool up = InState(*a, kUpState);
    Vec3 p = g->GetTransform().LocalPosition();
    p.y += ((up ? 1.6f : -0.6f) - p.y) * std::min(1.0f, Time::DeltaTime() * (up ? 30.0f : 6.0f));
    g->GetTransform().SetLocalPosition(p);
    g->SetActive(p.y > -0.5f);
  }
};

void BuildPunchTrap(Object& root) {
  root.SetName("Punch Trap");
  auto& trigger = root.AddComponent<BoxCollider>(Vec3(3.4f, 1.2f, 3.4f));
  trigger.SetCenter(Vec3(0, 0.6f, 0));
  trigger.SetTrigger(true);
  static const std::shared_ptr<const Mesh> trapFrameMesh = [] {
    Shape frame("Trap Frame");
    frame.Round(Vec3(3.6f, 0.12f, 3.6f), At(Vec3(0, 0.06f, 0)), Rgb(40, 42, 58), 0.1f);
    for (int i = 0; i < 4; ++i) {
      const float a = glm::half_pi<float>() * static_cast<float>(i);
      frame.Box(glm::rotate(glm::scale(At(Vec3(1.62f * std::cos(a), 0.13f, 1.62f * std::sin(a))), Vec3(0.3f, 0.03f, 0.3f)), a,
                            Vec3(0, 1, 0)),
                Rgb(255, 205, 40));
    }
    return frame.Done();
  }();
  Draw(Child(root, "Trap Frame"), trapFrameMesh, Paint("Trap Frame", Color(1)), false).receiveShadows = true;
  Object& inside = Child(root, "Inside", Vec3(0, 0.13f, 0));
  static const std::shared_ptr<const Mesh> plateMesh = [] {
    Shape plate("Trap Plate");
    plate.Round(Vec3(2.7f, 0.06f, 2.7f), Mat4(1), Color(1), 0.08f);
    // An exclamation mark, so the plate reads as a danger from the camera's height.
    plate.Box(glm::scale(At(Vec3(0, 0.035f, 0.25f)), Vec3(0.28f, 0.02f, 1.0f)), Rgb(40, 20, 10));
    plate.Box(glm::scale(At(Vec3(0, 0.035f, -0.6f)), Vec3(0.28f, 0.02f, 0.28f)), Rgb(40, 20, 10));
    return plate.Done();
  }();
  auto& plateRenderer = Draw(inside, plateMesh, Paint("Trap Plate", Rgb(255, 170, 40)), false);
  Object& glove = Child(root, "Spring Glove", Vec3(0, -0.6f, 0));
  static const std::shared_ptr<const Mesh> gloveMesh = [] {
    Shape g("Spring Glove");
    g.Tube(0.12f, 1.2f, At(Vec3(0, -0.6f, 0)), Rgb(170, 170, 185));
    g.Round(Vec3(1.1f, 0.9f, 1.1f), At(Vec3(0, 0.25f, 0)), Rgb(235, 40, 50), 0.35f);
    return g.Done();
  }();
  Draw(glove, gloveMesh, Paint("Spring Glove", Color(1)));
  glove.SetActive(false);
  Object& blast = Child(root, "Blast", Vec3(0, 0.3f, 0));
  for (const Color& c : {Rgb(255, 220, 60), Rgb(255, 100, 30), Rgb(255, 245, 170)}) {
    Object& o = Child(blast, "Blast Burst");
    auto& ps = o.AddComponent<ParticleSystem>();
    ps.startColor = c;
    ps.startSize = 2.2f;
    ps.endSizeFactor = 0.3f;
    ps.startSpeed = 12;
    ps.coneAngle = 60;
    ps.startLifetime = 1.1f;
    ps.gravity = Vec3(0, -5, 0);
    ps.drag = 1.8f;
    ps.endColor = Color(1, 1, 1, 0.35f);
    ps.bursts = {{0, 50}};
    ps.maxParticles = 60;
  }
  blast.SetActive(false);
  Object& sound = Child(root, "Explode Sound");
  auto& audio = sound.AddComponent<SoundSource>("Burst");
  auto& animator = root.AddComponent<Animator>(TrapController());
  auto& pose = root.AddComponent<TrapPose>();
  pose.animator = animator;
  pose.glove = glove;
  auto& trap = root.AddComponent<Selvarin::Game::Obstacles::PunchTrap>();
  trap.insideMesh = plateRenderer;
  trap.particleSystemParent = blast;
  trap.explodeAudio = audio;
}

void BuildBrickingWall(Object& root) {
  root.SetName("Bricking Wall");
  // One unit wide: the map stretches it across the bridge. The trigger reaches in front of the
  // solid part, so a racer touches it before it is stopped.
  auto& trigger = root.AddComponent<BoxCollider>(Vec3(1, 3, 2.2f));
  trigger.SetCenter(Vec3(0, 1.5f, 0));
  trigger.SetTrigger(true);
  Object& solid = Child(root, "Wall Body");
  solid.AddComponent<BoxCollider>(Vec3(1, 2.8f, 0.7f)).SetCenter(Vec3(0, 1.4f, 0));
  // The mortar between the bricks is the wall's first renderer, so the map measures the whole
  // wall when it stretches it across its bridge, not a single brick (which made it span the floor).
  static const auto mortarMesh = [] {
    Shape mortar("Wall Mortar");
    mortar.Box(Standing(Vec3(0), Vec3(1, 2.8f, 0.5f)), Color(1));
    return mortar.Done();
  }();
  Draw(solid, mortarMesh, Paint("Mortar", Rgb(150, 120, 110)), false);
  constexpr int columns = 5, rows = 5;
  const float w = 1.0f / columns, h = 2.8f / rows;
  static const auto brickMesh = [&] {
    Shape b("Brick");
    b.Round(Vec3(w * 0.94f, h * 0.9f, 0.7f), Mat4(1), Color(1), 0.04f);
    return b.Done();
  }();
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      const float shift = r % 2 ? w / 2 : 0;
      const float x = -0.5f + w / 2 + w * static_cast<float>(c) + shift;
      if (x > 0.5f) continue;
      Object& brick = Child(root, "Brick", Vec3(x, h / 2 + h * static_cast<float>(r), 0));
      const int tone = (r * 7 + c * 3) % 3;
      Draw(brick, brickMesh, Paint("Brick", tone == 0 ? Rgb(214, 96, 64) : tone == 1 ? Rgb(196, 82, 56) : Rgb(228, 116, 80)));
      auto& body = brick.AddComponent<RigidBody>(0.3f);
      body.SetKinematic(true);
      brick.AddComponent<BoxCollider>(Vec3(w * 0.94f, h * 0.9f, 0.7f)).SetTrigger(true);
    }
  auto& wall = root.AddComponent<Selvarin::Game::Obstacles::BrickingWall>();
  wall.explosionForce = 3000;
  wall.explosionRadius = 5;
  wall.label = AddNumberBadge(root, Vec3(0, 3.4f, 0), Rgb(255, 240, 120));
}

// ---------------------------------------------------------------------------------------------
// Finish stage

std::shared_ptr<Mesh> DrawFan(const Color& shirt) {
  // A cheering figure block with both arms up.
  const Color skin = Rgb(255, 205, 160);
  Shape s("Fan");
  s.Round(Vec3(0.7f, 0.9f, 0.5f), At(Vec3(0, 0.75f, 0)), shirt, 0.16f);
  s.Round(Vec3(0.6f, 0.35f, 0.45f), At(Vec3(0, 0.18f, 0)), Rgb(50, 60, 90), 0.1f);
  s.Ball(0.3f, At(Vec3(0, 1.5f, 0)), skin);
  for (float x : {-0.45f, 0.45f})
    s.Round(Vec3(0.18f, 0.7f, 0.2f), glm::rotate(At(Vec3(x, 1.35f, 0)), x * 0.8f, Vec3(0, 0, 1)), shirt, 0.07f);
  return s.Done();
}

// A fan in one of the bright shirt colours, picked by `seed`.
const std::shared_ptr<const Mesh>& FanMesh(int seed) {
  static const std::array<std::shared_ptr<const Mesh>, 6> fans = {
      DrawFan(Rgb(255, 80, 110)), DrawFan(Rgb(60, 200, 255)), DrawFan(Rgb(255, 200, 40)),
      DrawFan(Rgb(120, 230, 90)), DrawFan(Rgb(190, 110, 255)), DrawFan(Rgb(255, 140, 40))};
  return fans[static_cast<size_t>(seed) % fans.size()];
}

// The fans' and fan cubes' animation: idle, up (a cube rising into view) and two cheers.
constexpr int kFanGoUp = 1, kFanCheer1 = 2, kFanCheer2 = 3;
std::shared_ptr<const AnimatorController> FanController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Fan";
    c->parameters = {{"GoUp"}, {"Cheer1"}, {"Cheer2"}};
    c->states = {{.name = "Idle"}, {.name = "GoUp", .loop = false}, {.name = "Cheer1", .length = 0.45f},
                 {.name = "Cheer2", .length = 0.7f}};
    static_assert(kFanGoUp == 1 && kFanCheer1 == 2 && kFanCheer2 == 3, "the pose reads the states by these indices");
    for (const char* trigger : {"GoUp", "Cheer1", "Cheer2"})
      c->transitions.push_back({.to = trigger, .conditions = {{.parameter = trigger}}});
    c->defaultState = "Idle";
    c->Compile();
    return c;
  }();
  return controller;
}

// Poses a fan or a fan cube by its animator's state: a cube rises from below, fans jump.
// They are there for the eye only: a game that draws nothing leaves them, and their animators, asleep.
class FanPose final : public Component {
 protected:
  void OnCreate() override { _rest = GetTransform().LocalPosition(); }
  void OnStart() override {
    Animator* animator = GetObject().GetComponent<Animator>();
    if (Engine::Current().IsHeadless()) {
      if (animator) animator->SetEnabled(false);
      SetEnabled(false);
      return;
    }
    _animator = animator;
  }
  void OnUpdate() override {
    const auto* animator = _animator.Get();
    if (!animator) return;
    const float t = animator->NormalizedTime();
    float lift = 0;
    if (InState(*animator, kFanGoUp)) lift = -2.5f * std::max(0.0f, 1 - t);
    else if (InState(*animator, kFanCheer1) || InState(*animator, kFanCheer2))
      lift = 0.6f * std::abs(std::sin(glm::pi<float>() * t));
    GetTransform().SetLocalPosition(_rest + Vec3(0, lift, 0));
  }

 private:
  Vec3 _rest{0};
  Ref<Animator> _animator;
};

Animator& Animate(Object& o) {
  auto& animator = o.AddComponent<Animator>(FanController());
  o.AddComponent<FanPose>();
  return animator;
}

void BuildFinishStage(Object& root) {
  root.SetName("Finish Stage");
  auto& finish = root.AddComponent<FinishStageController>();
  constexpr float width = 44, depth = 34;
  root.AddComponent<BoxCollider>(Vec3(width, 1, depth)).SetCenter(Vec3(0, -0.5f, 0));

  Object& stage = Child(root, "Stage Floor");
  static const std::shared_ptr<const Mesh> floorMesh = [] {
    Shape f("Finish Floor");
    f.Box(Standing(Vec3(0, -1, 0), Vec3(width, 1, depth)), Color(1));
    f.Round(Vec3(width - 0.6f, 4, depth - 0.6f), At(Vec3(0, -3, 0)), Color(0.55f, 0.6f, 0.8f, 1), 0.5f);
    return f.Done();
  }();
  Draw(stage, floorMesh, Paint("Finish Floor", Color(1)), false).receiveShadows = true;
  finish.floorsToChangeColor.emplace_back(stage);

  Object& podium = Child(root, "Podium", Vec3(0, 0, 6));
  static const std::shared_ptr<const Mesh> podiumMesh = [] {
    Shape p("Podium");
    p.Round(Vec3(5, 1.8f, 5), At(Vec3(0, 0.9f, 0)), Color(1), 0.3f);
    p.Round(Vec3(5, 1.2f, 5), At(Vec3(-5.2f, 0.6f, 0)), Color(0.92f, 0.92f, 0.92f, 1), 0.3f);
    p.Round(Vec3(5, 0.7f, 5), At(Vec3(5.2f, 0.35f, 0)), Color(0.85f, 0.85f, 0.85f, 1), 0.3f);
    return p.Done();
  }();
  Draw(podium, podiumMesh, Paint("Podium", Color(1)));
  // Solid steps: the winner climbs onto the top one instead of sinking through it.
  for (const auto& [x, height] : {std::pair(0.0f, 1.8f), std::pair(-5.2f, 1.2f), std::pair(5.2f, 0.7f)})
    Child(podium, "Step", Vec3(x, 0, 0)).AddComponent<BoxCollider>(Vec3(5, height, 5)).SetCenter(Vec3(0, height / 2, 0));
  finish.floorsToChangeColor.emplace_back(podium);
  finish.endPosition = Child(root, "End Position", Vec3(0, 1.8f, 6));

  // Above the stripes of the last bridges' landing decks, which reach across it.
  Object& line = Child(root, "Finish Line", Vec3(0, 0.03f, -depth / 2 + 2));
  auto lineMaterial = Paint("Finish Line", Color(1));
  lineMaterial->mainTexture = Textures::Checker(Color(1), Rgb(30, 30, 36), 2, 16);
  auto lineMesh = Meshes::Plane(width, 3);
  for (Vertex& v : lineMesh->vertices) v.uv = Vec2((v.position.x + width / 2) / 3, (v.position.z + 1.5f) / 3);
  lineMesh->MarkChanged();
  Draw(line, lineMesh, lineMaterial, false);

  static const std::shared_ptr<const Mesh> sideWallMesh = [] {
    Shape w("Finish Side Wall");
    w.Box(Standing(Vec3(0), Vec3(1, 2.2f, depth - 4)), Color(1));
    return w.Done();
  }();
  for (float side : {-1.0f, 1.0f}) {
    Object& wall = Child(root, side < 0 ? "Wall Left" : "Wall Right", Vec3(side * (width / 2 - 0.5f), 0, 2));
    Draw(wall, sideWallMesh, Paint("Finish Wall", Color(1)));
    finish.wallsToChangeColor.emplace_back(wall);
  }

  Object& building = Child(root, "Finish Building", Vec3(0, -1, depth / 2 + 7));
  static const std::shared_ptr<const Mesh> buildingMesh = [] {
    Shape b("Finish Building");
    b.Round(Vec3(30, 22, 10), At(Vec3(0, 11, 0)), Color(1), 0.6f);
    b.Round(Vec3(10, 8, 10.4f), At(Vec3(0, 26, 0)), Color(1), 0.6f);
    return b.Done();
  }();
  Draw(building, buildingMesh, Paint("Finish Building", Color(1)));
  finish.buildingToChangeColor = building;
  Object& banner = Child(building, "Finish Banner", Vec3(0, 17, -5.3f));
  static const std::shared_ptr<const Mesh> bannerMesh = [] {
    Shape bn("Finish Banner");
    bn.Round(Vec3(20, 4, 0.4f), Mat4(1), Rgb(235, 40, 60), 0.3f);
    for (int i = 0; i < 10; ++i)
      bn.Box(glm::scale(At(Vec3(-9 + 2.0f * static_cast<float>(i), 0, -0.22f)), Vec3(1.0f, 1.0f, 0.05f)),
             i % 2 ? Rgb(30, 30, 36) : Color(1));
    return bn.Done();
  }();
  Draw(banner, bannerMesh, Paint("Finish Banner", Color(1)), false);

  // Fans cheer from stands on both sides, between flags and confetti stands.
  for (float side : {-1.0f, 1.0f}) {
    Object& stands = Child(root, side < 0 ? "Stands Left" : "Stands Right", Vec3(side * (width / 2 + 4), 0, 2));
    Shape st("Stands");
    for (int row = 0; row < 3; ++row)
      st.Round(Vec3(4, 1.0f + 1.2f * static_cast<float>(row), depth - 6),
               At(Vec3(side * (-1.3f + 1.3f * static_cast<float>(row)), 0.5f + 0.6f * static_cast<float>(row) - 1, 0)),
               Rgb(70 + 25 * row, 90 + 25 * row, 150 + 25 * row), 0.15f);
    Draw(stands, st.Done(), Paint("Stands", Color(1)));
    for (int row = 0; row < 3; ++row)
      for (int i = 0; i < 6; ++i) {
        const float x = side * (-1.3f + 1.3f * static_cast<float>(row));
        const float y = 1.2f * static_cast<float>(row);
        Object& fan = Child(stands, "Fan", Vec3(x, y, -11 + 4.4f * static_cast<float>(i) + 0.8f * static_cast<float>(row)));
        fan.GetTransform().SetLocalEulerAngles(Vec3(0, side < 0 ? 90 : 270, 0));
        Draw(fan, FanMesh(row * 7 + i + (side < 0 ? 0 : 3)), Paint("Fan", Color(1)));
        finish.fansAnimator.emplace_back(Animate(fan));
      }
    for (int i = 0; i < 3; ++i) {
      Object& flag = Child(root, "Flag", Vec3(side * (width / 2 - 0.5f), 2.2f, -12 + 12.0f * static_cast<float>(i)));
      Shape fl("Flag");
      fl.Tube(0.12f, 6, At(Vec3(0, 3, 0)), Rgb(230, 230, 240));
      fl.Box(glm::scale(At(Vec3(-side * 1.1f, 5.2f, 0)), Vec3(2.2f, 1.3f, 0.06f)),
             i == 1 ? Rgb(255, 210, 40) : Rgb(255, 70, 100));
      Draw(flag, fl.Done(), Paint("Flag", Color(1)));
    }
  }
  Object& confetti = Child(root, "End Game Confetti");
  finish.endGameConfetti = confetti;
  const Color confettiColours[] = {Rgb(255, 90, 200), Rgb(80, 200, 255), Rgb(255, 220, 60)};
  for (float x : {-14.0f, 14.0f}) {
    Object& stand = Child(root, "Confetti Stand", Vec3(x, 0, 9));
    static const std::shared_ptr<const Mesh> standMesh = [] {
      Shape cs("Confetti Stand");
      cs.Tube(0.9f, 1.4f, At(Vec3(0, 0.7f, 0)), Rgb(60, 70, 100), 14);
      cs.Tube(1.0f, 0.3f, At(Vec3(0, 1.5f, 0)), Rgb(255, 90, 200), 14);
      return cs.Done();
    }();
    Draw(stand, standMesh, Paint("Confetti Stand", Color(1)));
    // Each stand shoots the celebration's confetti up in three colours.
    for (const Color& colour : confettiColours) {
      Object& jet = Child(confetti, "Confetti Jet", Vec3(x, 1.8f, 9));
      auto& particles = jet.AddComponent<ParticleSystem>();
      particles.startColor = colour;
      particles.endColor = Color(1, 1, 1, 1);
      particles.startSize = 0.4f;
      particles.endSizeFactor = 0.8f;
      particles.startSpeed = 14;
      particles.coneAngle = 20;
      particles.startLifetime = 3;
      particles.gravity = Vec3(0, -6, 0);
      particles.drag = 1;
      particles.bursts = {{0, 50}, {0.5f, 40}, {1.0f, 30}};
      particles.duration = 1.5f;
    }
  }
  // Guards beside the podium and fan cubes behind it come up for the winner.
  for (float x : {-9.0f, 9.0f}) {
    Object& guard = Child(root, "Finish Guard", Vec3(x, 0, 6));
    guard.GetTransform().SetLocalEulerAngles(Vec3(0, 180, 0));
    DrawGuard(guard, "Finish Guard");
    guard.SetActive(false);
    finish.bodyGuards.emplace_back(guard);
  }
  for (int i = 0; i < 4; ++i) {
    Object& cube = Child(root, "Fan Cube", Vec3(-12 + 8.0f * static_cast<float>(i), 0, 13));
    Shape c("Fan Cube");
    c.Round(Vec3(3, 2, 3), At(Vec3(0, 1, 0)), Rgb(255, 120 + 30 * i, 90), 0.3f);
    Draw(cube, c.Done(), Paint("Fan Cube", Color(1)));
    Object& fan = Child(cube, "Fan", Vec3(0, 2, 0));
    fan.GetTransform().SetLocalEulerAngles(Vec3(0, 180, 0));
    Draw(fan, FanMesh(i + 20), Paint("Fan", Color(1)));
    finish.fanCubeAnimators.emplace_back(Animate(cube));
    cube.SetActive(false);
  }
}

void BuildSpawnLocations(Object& root) {
  root.SetName("Blender Spawn Locations");
  // Six boxes across the near end of the first floor, where every runner starts.
  for (int i = 0; i < 6; ++i) {
    Object& box = Child(root, "Spawn Box", Vec3(-15 + 6.0f * static_cast<float>(i), 0.5f, -kFloorDepth / 2 + 8));
    box.AddComponent<BoxCollider>(Vec3(4, 1, 4)).SetTrigger(true);
  }
}

}  // namespace

void RegisterWorldTemplates() {
  g_ids.aroundCube = Templates::Register("AroundCube", BuildAroundCube);
  g_ids.burst = Templates::Register("DumbbellBurst", BuildBurst);
  g_ids.stack = Templates::Register(kStackTemplate, BuildStack);
  g_ids.coinBurst = Templates::Register("CoinBurst", BuildCoinBurst);
  g_ids.coinBox = Templates::Register(kCoinBoxTemplate, BuildCoinBox);
  g_ids.gate = Templates::Register(kMultiplierGateTemplate, BuildMultiplierGate);
  g_ids.droppedDumbbell = Templates::Register(kDroppedDumbbellTemplate, BuildDroppedDumbbell);
  g_ids.inRangePlatform = Templates::Register("InRangePlatform", [](Object& root) {
    root.SetName("InRange Platform");
    BuildFloor(root, false);
  });
  g_ids.messyPlatform = Templates::Register("MessyPlatform", [](Object& root) {
    root.SetName("Messy Platform");
    BuildFloor(root, true);
  });
  g_ids.finishStage = Templates::Register("FinishStage", BuildFinishStage);
  g_ids.bodyGuardCube = Templates::Register("BodyGuardCube", BuildBodyGuardCube);
  g_ids.coinCube = Templates::Register("CoinCube", BuildCoinCube);
  g_ids.spawnLocations = Templates::Register("BlenderSpawnLocations", BuildSpawnLocations);
  g_ids.normalEntrance = Templates::Register("NormalEntrance", BuildNormalEntrance);
  g_ids.rewardEntrance = Templates::Register("RewardEntrance", BuildRewardEntrance);
  g_ids.exit = Templates::Register("BridgeExit", BuildExit);
  g_ids.punchTrap = Templates::Register("PunchTrap", BuildPunchTrap);
  g_ids.brickingWall = Templates::Register("BrickingWall", BuildBrickingWall);
  RegisterMapShowcaseScene();
}

void ApplyDumbbellLayerSettings() {
  if (!PhysicsWorld::Current()) return;
  using namespace Selvarin::Game::World;
  for (int layer : {kOtherColorLayer, kFreshDropLayer, kPlayerColorLayer, kNeutralLayer,
                    Selvarin::Game::Obstacles::kSeeThroughLayer})
    for (int other = 0; other < 32; ++other) Physics::IgnoreLayerCollision(layer, other);
}

void SetWorldTemplates(Selvarin::Game::World::MapGenerator& generator) {
  generator.inRangePlatformTemplate = g_ids.inRangePlatform;
  generator.messyPlatform = g_ids.messyPlatform;
  generator.finalPlatformTemplate = g_ids.finishStage;
  generator.bodyGuardCubeTemplate = g_ids.bodyGuardCube;
  generator.coinCubeTemplate = g_ids.coinCube;
  generator.blenderSpawnLocationsTemplate = g_ids.spawnLocations;
  generator.normalEntranceTemplate = g_ids.normalEntrance;
  generator.rewardEntranceTemplate = g_ids.rewardEntrance;
  generator.exitTemplate = g_ids.exit;
  generator.punchTrapTemplate = g_ids.punchTrap;
  generator.brickingWallTemplate = g_ids.brickingWall;
}

Selvarin::Game::World::MapGenerator& CreateLevelMap(Platform::Scene& scene, bool generateInRunTime) {
  Platform::Object& registry = scene.CreateObject("Level Data");
  auto& levelData = registry.AddComponent<Selvarin::Game::Managers::LevelData>();
  Platform::Object& map = scene.CreateObject("Map Generator");
  auto& generator = map.AddComponent<Selvarin::Game::World::MapGenerator>();
  SetWorldTemplates(generator);
  generator.levelData = levelData;
  generator.generateInRunTime = generateInRunTime;
  return generator;
}

}  // namespace Content
