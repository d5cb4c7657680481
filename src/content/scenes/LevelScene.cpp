#include "content/scenes/LevelScene.h"

#include "audio/GameAudioManager.h"
#include "characters/ActionController.h"
#include "characters/CharacterCreator.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "characters/JoyStickController.h"
#include "content/characters/CharacterTemplates.h"
#include "content/menus/MainMenu.h"
#include "content/world/WorldTemplates.h"
#include "core/EndGameManager.h"
#include "managers/FirstRaceHints.h"
#include "managers/LabelsOffPlayer.h"
#include "platform/ui/LabelKeepOut.h"
#include "managers/GameTimeManager.h"
#include "managers/RaceStanding.h"
#include "managers/SelvarinGameManager.h"
#include "obstacles/SeeThrough.h"
#include "persistence/PlayerDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UiBuilder.h"
#include "ui/CharacterRewardController.h"
#include "ui/CurrentCoinsController.h"
#include "ui/GameCanvasManager.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using Selvarin::Game::Managers::SelvarinGameManager;

const Vec4 kWhite{1, 1, 1, 1};

// The menu is the game's shop window: the player large in the lower half, the floor and its
// gate, guards and buildings above. The runners start 6 to 10 units from floor 0's near edge; a
// gem level moves the camera 6 further back, so it looks down steeply enough that the bottom of
// the screen still lands on the floor, never past its edge.
const Vec3 kMenuCameraOffset{0, 3, -4};
const Vec3 kMenuCameraLookAbove{0, 1.6f, 0};
// The run looks ahead of the player, who stands in the lower third with the floor in front
// filling the screen; from the start spot the bottom of the screen still lands on floor 0.
const Vec3 kRunCameraOffset{0, 15, -11};
const Vec3 kRunCameraLookAhead{0, 0, 3.5f};

// What the menu needs from the run, which only the game manager knows.
void ConnectMenuToGame(Selvarin::Game::UI::GameCanvasManager& canvases) {
  canvases.isGemLevel = [] {
    auto* game = SelvarinGameManager::GetInstance();
    return game && game->IsGemLevel();
  };
  canvases.startRunStronger = [] {
    auto* game = SelvarinGameManager::GetInstance();
    if (!game || !game->RealPlayer) return;
    // Through the strength rule, so the level, its label and the body follow at once.
    if (auto* actions = game->RealPlayer->ActionController.Get())
      actions->ChangeCharacterMuscle(Selvarin::Game::UI::GameCanvasManager::kStrongerStartItems -
                                     game->RealPlayer->CharacterInGameData().CollectedItemCount);
    if (auto* input = game->RealPlayer->InputController.Get()) input->StartTheGame();
  };
  canvases.leaveShopPose = [] {
    auto* game = SelvarinGameManager::GetInstance();
    if (game && game->RealPlayer)
      if (auto* pose = game->RealPlayer->ShopAnimator.Get()) pose->SetEnabled(false);
  };
  canvases.isShopOpen = [] { return Engine::Current().Scenes().Find("Shop") != nullptr; };
  if (auto* reward = canvases.characterRewardController.Get())
    reward->rebuildPlayer = [] {
      if (auto* game = SelvarinGameManager::GetInstance()) game->CreateRealPlayer();
    };
}

// The run's counters are opaque: crates, their labels and racers pass under them.
void MakeOpaque(Component& counter) {
  if (auto* pill = counter.GetObject().GetComponent<Image>()) pill->SetColor(Vec4(Vec3(pill->Color()), 1));
}

FollowCamera& MakeFollowCamera(Scene& scene, const char* name, Vec3 offset, float fieldOfView, bool active) {
  Object& o = scene.CreateObject(name);
  auto& camera = o.AddComponent<FollowCamera>();
  camera.offset = offset;
  camera.fieldOfView = fieldOfView;
  o.SetActive(active);
  return camera;
}

// Confetti of a win: bursts in four colours, thrown up over the player and raining down.
Object& BuildConfetti(Scene& scene) {
  Object& confetti = scene.CreateObject("Confetti");
  const Vec4 colours[] = {{1, 0.3f, 0.45f, 1}, {0.3f, 0.75f, 1, 1}, {1, 0.85f, 0.2f, 1}, {0.45f, 0.95f, 0.4f, 1}};
  for (const Vec4& colour : colours) {
    Object& burst = scene.CreateObject("Confetti Burst");
    burst.GetTransform().SetParent(&confetti.GetTransform(), false);
    auto& particles = burst.AddComponent<ParticleSystem>();
    particles.startColor = colour;
    particles.endColor = Color(1, 1, 1, 1);
    particles.startSize = 0.35f;
    particles.endSizeFactor = 0.8f;
    particles.startLifetime = 3.5f;
    particles.startSpeed = 11;
    particles.speedSpread = 0.5f;
    particles.coneAngle = 50;
    particles.shapeRadius = 2;
    particles.gravity = Vec3(0, -5, 0);
    particles.drag = 1.2f;
    particles.bursts = {{0, 60}, {0.6f, 40}};
    particles.duration = 1.5f;
  }
  confetti.SetActive(false);
  return confetti;
}

// The player's place at the top right, and under the top row the floors as a bar with a marker per
// racer between the start and the finish.
void BuildRaceStanding(Transform& root) {
  auto& standing = root.GetObject().AddComponent<Selvarin::Game::Managers::RaceStanding>();
  Image& plate = CreateImage(root, "Place", {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-40, -84}, .size = {300, 130}},
                             {.color = {0.1f, 0.12f, 0.2f, 0.7f}, .cornerRadius = 65, .raycastTarget = false});
  standing.placeText = CreateText(plate.GetTransform(), "PlaceText", kStretch,
                                  {.text = "", .fontSize = 80, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 48});
  Image& track = CreateImage(root, "FloorProgress",
                             {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -262}, .size = {900, 22}},
                             {.color = {0.1f, 0.12f, 0.2f, 0.6f}, .cornerRadius = 11, .raycastTarget = false});
  for (float at : {0.0f, 1.0f})
    CreateImage(track.GetTransform(), at == 0 ? "Start" : "Finish", {.anchorMin = {at, 0.5f}, .anchorMax = {at, 0.5f}, .size = {12, 56}},
                {.color = {1, 1, 1, 0.9f}, .cornerRadius = 6, .raycastTarget = false});
  standing.bar = track.GetObject().GetComponent<RectTransform>();
  // A gate's video badge or a racer's number passing under them would hide whose marker is whose.
  plate.GetObject().SetTag(Platform::Ui::kKeepLabelsOffTag);
  track.GetObject().SetTag(Platform::Ui::kKeepLabelsOffTag);
}

// The first race's hints over the run: the hand on the joystick, the line under the standing and
// the mark over the stack to collect. They stay hidden unless the hints are shown.
void BuildFirstRaceHints(Canvas& canvas) {
  Transform& root = canvas.GetTransform();
  auto& hints = canvas.GetObject().AddComponent<Selvarin::Game::Managers::FirstRaceHints>();
  hints.canvas = canvas;
  RectTransform& drag = CreateElement(root, "DragHint", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 330}, .size = {600, 400}});
  CreateImage(drag.GetTransform(), "Start", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 60}, .size = {150, 150}},
              {.color = {1, 1, 1, 0.35f}, .cornerRadius = 75, .raycastTarget = false});
  Image& finger = CreateImage(drag.GetTransform(), "Hand", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0}, .size = {110, 110}},
                              {.color = {1, 1, 1, 0.92f}, .cornerRadius = 55, .raycastTarget = false});
  CreateText(drag.GetTransform(), "Caption", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 0}, .position = {0, 10}, .size = {900, 90}},
             {.text = Tr(TextId::HintDrag), .fontSize = 60, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 48});
  Image& banner = CreateImage(root, "HintBanner",
                              {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -320}, .size = {1000, 160}},
                              {.color = {0.1f, 0.12f, 0.2f, 0.8f}, .cornerRadius = 50, .raycastTarget = false});
  hints.bannerText = CreateText(banner.GetTransform(), "HintText", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-50, -20}},
                                {.text = "", .fontSize = 52, .color = kWhite, .bestFit = true, .minFontSize = 48});
  Image& mark = CreateImage(root, "CollectPointer", {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0.5f, 0}, .size = {90, 90}},
                            {.color = {1.0f, 0.8f, 0.22f, 0.95f}, .cornerRadius = 45, .raycastTarget = false});
  CreateText(mark.GetTransform(), "Arrow", kStretch, {.text = "▼", .fontSize = 56, .color = {0.1f, 0.12f, 0.2f, 1}, .wrap = false});
  hints.dragHint = drag.GetObject();
  hints.hand = finger.GetObject();
  hints.banner = banner.GetObject();
  hints.pointer = mark.GetObject();
  drag.GetObject().SetActive(false);
  banner.GetObject().SetActive(false);
  mark.GetObject().SetActive(false);
}

constexpr float kGroundDepth = -14;  // under floor 0, out of the racers' reach
constexpr float kGroundSize = 3000;

void BuildLevelScene(Scene& scene) {
  ApplyLevelLighting();
  ApplyDumbbellLayerSettings();

  CreateLevelMap(scene, true);
  // Land far below the floors: a camera by a floor's edge looks down on ground, never on sky.
  Object& ground = scene.CreateObject("Ground");
  ground.GetTransform().SetPosition({0, kGroundDepth, 0});
  ground.AddComponent<MeshRenderer>(Platform::Meshes::Plane(kGroundSize, kGroundSize),
                                    std::make_shared<Material>("Ground", Color(0.46f, 0.52f, 0.64f, 1)))
      .castShadows = false;

  Object& players = scene.CreateObject("Players");
  players.SetTag("Players");

  Object& mainCamera = scene.CreateObject("Main Camera");
  mainCamera.SetTag("MainCamera");
  auto& lens = mainCamera.AddComponent<Camera>();
  lens.farClip = 400;
  // Looks as far as the player: walls in between fade.
  mainCamera.AddComponent<Selvarin::Game::Obstacles::ClearSight>().distanceToPlayer = 22;
  // Menu: low and in front of the player, who faces the camera. Run: behind and above.
  FollowCamera& menuCamera = MakeFollowCamera(scene, "Menu Camera", kMenuCameraOffset, 60, true);
  menuCamera.lookAtOffset = kMenuCameraLookAbove;
  FollowCamera& gameCamera = MakeFollowCamera(scene, "Game Camera", kRunCameraOffset, 60, false);
  gameCamera.lookAtOffset = kRunCameraLookAhead;
  // Close and low: the feet sit at the screen centre, so the shop panel below leaves the whole body in
  // view, and far enough back that the tallest head (the chef's hat) stays under the coin counter.
  FollowCamera& shopCamera = MakeFollowCamera(scene, "Shop Front Camera", {0, 2, -5.8f}, 45, false);
  FollowCamera& bridgeCamera = MakeFollowCamera(scene, "Muscle Way Camera", {-10, 14, -12}, 60, false);
  // The end cameras: in front of the winner, high over the gem floor, over the loser's shoulder,
  // and close on the player arriving at the finish's end position.
  FollowCamera& winCamera = MakeFollowCamera(scene, "Win Camera", {0, 3.5f, 9}, 55, false);
  winCamera.lookAtOffset = Vec3(0, 1, 0);
  FollowCamera& gemEndCamera = MakeFollowCamera(scene, "Gem Level End Camera", {0, 16, -14}, 60, false);
  FollowCamera& looseCamera = MakeFollowCamera(scene, "Loose Camera", {3, 6, -8}, 55, false);
  // The end cameras follow the crown on top of the head: looking below it keeps the whole winner,
  // from the slimmest to the strongest, between the banner and the race's standing.
  FollowCamera& starCamera = MakeFollowCamera(scene, "Star Getting Camera", {0, 3, 8}, 50, false);
  starCamera.lookAtOffset = Vec3(0, -1.8f, 0);

  Canvas& inGame = CreateCanvas(scene, "InGameCanvas");
  auto& joystick = CreateJoyStickWidget(inGame.GetTransform());
  BuildFirstRaceHints(inGame);
  Canvas& normalMap = CreateCanvas(scene, "NormalMapCanvas", {.sortOrder = 1});
  auto& normalCoins = CreateCoinCounter(normalMap.GetTransform(), "NormalMapCoins");
  BuildRaceStanding(normalMap.GetTransform());
  normalMap.GetObject().SetActive(false);
  Canvas& gemLevel = CreateCanvas(scene, "GemLevelCanvas", {.sortOrder = 1});
  auto& gemCoins = CreateCoinCounter(gemLevel.GetTransform(), "GemLevelCoins");
  MakeOpaque(normalCoins);
  MakeOpaque(gemCoins);
  // On a dark plate: the crates and their labels pass under it as the player runs up the floor.
  Image& timerPlate = CreateImage(gemLevel.GetTransform(), "TimerPlate",
                                  {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -200}, .size = {440, 140}},
                                  {.color = {0.1f, 0.12f, 0.2f, 1}, .cornerRadius = 70, .raycastTarget = false});
  Text& timer = CreateText(timerPlate.GetTransform(), "TimerText", kStretch, {.text = TrF(TextId::RaceTimer, 30), .fontSize = 96, .color = kWhite, .wrap = false});
  gemLevel.GetObject().SetActive(false);

  // The game manager's object carries the run's other managers; it comes last so the map and
  // the registry exist when it starts the player.
  Object& manager = scene.CreateObject("Game Manager");
  auto& canvases = manager.AddComponent<Selvarin::Game::UI::GameCanvasManager>();
  manager.AddComponent<Selvarin::Game::Audio::GameAudioManager>();
  manager.AddComponent<Selvarin::Game::Managers::LabelsOffPlayer>();
  BuildMainMenu(scene, canvases);
  ConnectMenuToGame(canvases);
  canvases.inGameCanvas = inGame.GetObject();
  canvases.normalMapCanvas = normalMap.GetObject();
  canvases.gemLevelCanvas = gemLevel.GetObject();
  canvases.normalMapCurrentCoinController = normalCoins.GetObject();
  canvases.gemLevelCurrentCoinsController = gemCoins;
  canvases.joyStickController = joystick.GetObject();
  auto& creator = manager.AddComponent<Selvarin::Game::Character::CharacterCreator>();
  creator.playerTemplate = Templates::Find(kPlayerTemplate);
  creator.aiTemplate = Templates::Find(kAiTemplate);
  auto& countdown = manager.AddComponent<Selvarin::Game::Managers::GameTimeManager>();
  countdown.timerText = timer;
  countdown.timerPlate = timerPlate.GetObject();
  auto& end = manager.AddComponent<Selvarin::Game::Managers::EndGameManager>();
  end.cameraMain = gameCamera;
  end.cameraWin = winCamera;
  end.cameraGemLevel = gemEndCamera;
  end.cameraLoose = looseCamera;
  end.cameraStarGetting = starCamera;
  end.confettiObject = BuildConfetti(scene);
  auto& game = manager.AddComponent<SelvarinGameManager>();
  game.gameCamera = gameCamera;
  game.virtualCameraMenu = menuCamera;
  game.virtualCameraShopFront = shopCamera;
  game.muscleWayCamera = bridgeCamera;
}

}  // namespace

void ApplyLevelLighting() {
  Lighting& light = Lighting::Current();
  light = Lighting{};
  light.lightColor = Vec3(0.78f, 0.75f, 0.7f);
  light.ambientSky = Vec3(0.4f, 0.44f, 0.52f);
  light.ambientGround = Vec3(0.28f, 0.25f, 0.25f);
  light.fogStart = 60;
  light.fogEnd = 220;
}

void RegisterLevelScene() {
  SceneManager::Register(kLevelScene, BuildLevelScene);
  // Objects every level scene shares; the level opens it over itself.
  SceneManager::Register("Shared", [](Scene& scene) { scene.CreateObject("Shared"); });
}

}  // namespace Content
