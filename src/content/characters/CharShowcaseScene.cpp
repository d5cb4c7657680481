// Scene "charshowcase": the player and a crowd of opponents in different heads, colours, stickers
// and sizes, lined up on a stage facing the camera.
#include <array>

#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "content/characters/CharacterTemplates.h"
#include "persistence/MainDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ProceduralTextures.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Selvarin::Game::Character;

// One place in the line-up. A negative head marks the player, for whom neither head nor color is
// read; fat goes to SetFattiness and motion is the name of an animator trigger.
struct Pose {
  int head;
  int color;
  float fat;
  Vec3 at;
  const char* motion;
};

// Back row first, so the front row is created last and drawn over it.
constexpr std::array<Pose, 9> kLineUp = {{
    {25, 1, 10, {-1.95f, 0, 2.2f}, "Cheering"},
    {5, 2, 40, {-0.65f, 0, 2.2f}, "Idle"},
    {21, 5, 30, {0.65f, 0, 2.2f}, "Idle"},
    {18, 3, 0, {1.95f, 0, 2.2f}, "Cheering"},
    {8, 4, 20, {-2.3f, 0, 0.3f}, "Idle"},
    {22, 6, 70, {-1.2f, 0, 0}, "Idle"},
    {-1, 0, 15, {0, 0, -0.4f}, "Cheering"},  // the player
    {26, 0, 50, {1.2f, 0, 0}, "Idle"},
    {3, 1, 0, {2.3f, 0, 0.3f}, "Idle"},
}};

// Creates the characters when the scene starts and then overrides where the creator put them.
// OnStart dereferences creator without a test, so it has to be assigned before the component
// starts.
class LineUp final : public Component {
 public:
  Ref<CharacterCreator> creator;

 protected:
  void OnStart() override {
    CharacterCreator& c = *creator;
    auto& db = Selvarin::Database::MainDataService::GetInstance(0);
    db.RefreshCache();  // the current level's theme gives the colours
    c.Initialize(db.GetGameData().moveSpeed);
    int id = 1;
    for (const Pose& pose : kLineUp) {
      CharacterGameLogic* hub = nullptr;
      if (pose.head < 0) {
        hub = &c.CreateRealPlayer({});
      } else {
        // The head is a field of the shared creator, not an argument, so it is set just before
        // each opponent is created.
        c.headLocation = pose.head;
        // Opponents get the ids 1 to 8 in line-up order; the player's row uses none.
        hub = &c.CreateABlender(id++, true, 1, pose.color);
      }
      Object& body = *hub->Character;
      // A kinematic body is not moved by gravity or pushes, so the characters stay where they are
      // posed.
      body.GetComponent<RigidBody>()->SetKinematic(true);
      body.GetTransform().SetPosition(pose.at);
      // 180 faces the camera on the negative z side. The turn grows with the distance from the
      // centre and is mirrored: x = -2.3 gives 193.8 and x = 2.3 gives 166.2.
      body.GetTransform().SetRotation(HeadingRotation(180 + pose.at.x * -6));
      hub->SetFattiness(pose.fat);
      hub->ToggleHeadCanvas(false);
      if (auto* animator = hub->CharacterModel->GetComponent<Animator>()) animator->SetTrigger(pose.motion);
    }
  }
};

void Build(Scene& scene) {
  Lighting& light = Lighting::Current();
  // The lighting object is shared, so it is reset to its defaults first and nothing set for
  // another scene carries over.
  light = Lighting{};
  light.skyTop = Vec3(0.45f, 0.7f, 1.0f);
  light.skyHorizon = Vec3(1.0f, 0.88f, 0.95f);
  // Fog in the horizon's colour lets distant surfaces fade into the sky without a visible edge.
  light.fogColor = light.skyHorizon;

  Object& floor = scene.CreateObject("Stage");
  // The slab is 0.5 thick, so a centre at -0.25 puts its top at y = 0, the height at which the
  // poses stand.
  floor.GetTransform().SetPosition(Vec3(0, -0.25f, 1));
  auto& stage = floor.AddComponent<MeshRenderer>(Meshes::RoundedBox(Vec3(9, 0.5f, 5.5f), 0.2f, 2),
                                                 std::make_shared<Material>("Stage", Color(1, 0.86f, 0.92f, 1)));
  stage.receiveShadows = true;
  stage.castShadows = false;
  stage.GetMaterialInstance().mainTexture =
      Textures::Checker(Color(1, 1, 1, 1), Color(0.93f, 0.9f, 1, 1), 10, 128);
  floor.AddComponent<BoxCollider>(Vec3(9, 0.5f, 5.5f));

  Object& players = scene.CreateObject("Players");
  players.SetTag("Players");
  Object& spawn = scene.CreateObject("SpawnBox");
  spawn.GetTransform().SetPosition(Vec3(0, 0.5f, 1));
  // As a trigger the box marks an area without blocking the bodies inside it.
  spawn.AddComponent<BoxCollider>(Vec3(6, 1, 3)).SetTrigger(true);

  Object& camera = scene.CreateObject("Main Camera");
  camera.SetTag("MainCamera");
  camera.GetTransform().SetPosition(Vec3(0, 4.2f, -13.0f));
  camera.GetTransform().LookAt(Vec3(0, 0.9f, 1.0f));
  camera.AddComponent<Camera>().fieldOfView = 40;

  Object& director = scene.CreateObject("CharacterCreator");
  auto& creator = director.AddComponent<CharacterCreator>();
  // Both templates come from RegisterCharacterTemplates, which therefore has to run before this
  // scene is built.
  creator.playerTemplate = Templates::Find(kPlayerTemplate);
  creator.aiTemplate = Templates::Find(kAiTemplate);
  creator.blenderSpawnLocations = {spawn};
  director.AddComponent<LineUp>().creator = creator;
}

}  // namespace

void RegisterCharShowcaseScene() { SceneManager::Register("charshowcase", Build); }

}  // namespace Content
