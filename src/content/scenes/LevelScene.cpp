#include "content/scenes/LevelScene.h"

#include "characters/CharacterCreator.h"
#include "characters/JoyStickController.h"
#include "content/characters/CharacterTemplates.h"
#include "content/world/WorldTemplates.h"
#include "core/EndGameManager.h"
#include "core/GameTimeManager.h"
#include "core/SelvarinGameManager.h"
#include "obstacles/SeeThrough.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/render/Camera.h"
#include "platform/render/Lighting.h"
#include "platform/ui/UiBuilder.h"
#include "ui/GameCanvasManager.h"
#include "util/GameUtility.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using Selvarin::Game::Managers::SelvarinGameManager;

const Vec4 kPill{0.1f, 0.12f, 0.2f, 0.7f};
const Vec4 kGold{1.0f, 0.8f, 0.22f, 1};
const Vec4 kWhite{1, 1, 1, 1};

// The menu is the game's shop window: the player large in the lower half, the floor and its
// gate, guards and buildings above. The runners start 6 to 10 units from floor 0's near edge; a
// gem level moves the camera 6 further back, so it looks down steeply enough that the bottom of
// the screen still lands on the floor, never past its edge.
const Vec3 kMenuCameraOffset{0, 3, -4};
const Vec3 kMenuCameraLookAbove{0, 1.6f, 0};

FollowCamera& MakeFollowCamera(Scene& scene, const char* name, Vec3 offset, float fieldOfView, bool active) {
  Object& o = scene.CreateObject(name);
  auto& camera = o.AddComponent<FollowCamera>();
  camera.offset = offset;
  camera.fieldOfView = fieldOfView;
  o.SetActive(active);
  return camera;
}

// A coin pill: a gold disc and the amount, top left.
Text& CoinPill(Transform& parent, const char* name, int coins) {
  Image& pill = CreateImage(parent, name, {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {40, -60}, .size = {360, 110}},
                            {.color = kPill, .cornerRadius = 55, .raycastTarget = false});
  CreateImage(pill.GetTransform(), "CoinIcon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {60, 0}, .size = {76, 76}},
              {.color = kGold, .cornerRadius = 38, .raycastTarget = false});
  return CreateText(pill.GetTransform(), "CoinText", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {50, 0}, .size = {-120, 0}},
                    {.text = std::to_string(coins) + " 金币", .fontSize = 52, .color = kWhite,
                     .alignment = TextAnchor::MiddleLeft, .wrap = false});
}

Object& BuildMainMenu(Scene& scene, int levelNumber, int coins) {
  Canvas& canvas = CreateCanvas(scene, "MainMenuCanvas", {.sortOrder = 1});
  Transform& root = canvas.GetTransform();
  CoinPill(root, "Coins", coins);
  Image& level = CreateImage(root, "Level", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -200}, .size = {520, 140}},
                             {.color = kPill, .cornerRadius = 70, .raycastTarget = false});
  CreateText(level.GetTransform(), "LevelText", kStretch,
             {.text = "关卡 " + std::to_string(levelNumber), .fontSize = 88, .color = kWhite});
  // The whole screen starts the run, so the hint must not catch the tap.
  Image& hint = CreateImage(root, "TapToPlay", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 330}, .size = {640, 130}},
                            {.color = {0.1f, 0.12f, 0.2f, 0.55f}, .cornerRadius = 65, .raycastTarget = false});
  CreateText(hint.GetTransform(), "TapText", kStretch, {.text = "Tap to play", .fontSize = 64, .color = kWhite});
  return canvas.GetObject();
}

void BuildLevelScene(Scene& scene) {
  ApplyLevelLighting();
  ApplyDumbbellLayerSettings();

  CreateLevelMap(scene, true);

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
  FollowCamera& gameCamera = MakeFollowCamera(scene, "Game Camera", {0, 17, -15}, 60, false);
  FollowCamera& shopCamera = MakeFollowCamera(scene, "Shop Front Camera", {0, 2.5f, -6}, 45, false);
  FollowCamera& bridgeCamera = MakeFollowCamera(scene, "Muscle Way Camera", {-10, 14, -12}, 60, false);

  const int levelNumber = SelvarinKit::Utility::GameUtility::GetLevelNumber();
  const int coins = Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayerCoin();
  Object& mainMenu = BuildMainMenu(scene, levelNumber, coins);

  Canvas& inGame = CreateCanvas(scene, "InGameCanvas");
  auto& joystick = CreateJoyStickWidget(inGame.GetTransform());
  Canvas& normalMap = CreateCanvas(scene, "NormalMapCanvas", {.sortOrder = 1});
  Text& normalCoins = CoinPill(normalMap.GetTransform(), "NormalMapCoins", coins);
  normalMap.GetObject().SetActive(false);
  Canvas& gemLevel = CreateCanvas(scene, "GemLevelCanvas", {.sortOrder = 1});
  CoinPill(gemLevel.GetTransform(), "GemLevelCoins", coins);
  Text& timer = CreateText(gemLevel.GetTransform(), "TimerText",
                           {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -200}, .size = {600, 130}},
                           {.text = "00:30 s", .fontSize = 100, .color = kWhite});
  gemLevel.GetObject().SetActive(false);

  // The game manager's object carries the run's other managers; it comes last so the map and
  // the registry exist when it starts the player.
  Object& manager = scene.CreateObject("Game Manager");
  auto& canvases = manager.AddComponent<Selvarin::Game::UI::GameCanvasManager>();
  canvases.mainMenuCanvas = mainMenu;
  canvases.inGameCanvas = inGame.GetObject();
  canvases.normalMapCanvas = normalMap.GetObject();
  canvases.gemLevelCanvas = gemLevel.GetObject();
  canvases.normalMapCurrentCoinController = normalCoins.GetObject().GetTransform().Parent()->GetObject();
  canvases.joyStickController = joystick.GetObject();
  auto& creator = manager.AddComponent<Selvarin::Game::Character::CharacterCreator>();
  creator.playerTemplate = Templates::Find(kPlayerTemplate);
  creator.aiTemplate = Templates::Find(kAiTemplate);
  auto& countdown = manager.AddComponent<Selvarin::Game::Managers::GameTimeManager>();
  countdown.timerText = timer;
  manager.AddComponent<Selvarin::Game::Managers::EndGameManager>();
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
