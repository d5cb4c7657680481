/*
 * Builds and tears down the stage that each character test runs on. The constructor writes the
 * content database, starts the engine systems on it and fills one scene, ending with the creator
 * that the tests spawn racers from. The data services and GameState outlive a single test, so both
 * constructor and destructor reset them to keep one test's state out of the next.
 */
#include "CharacterFixture.h"

#include "content/characters/CharacterTemplates.h"
#include "core/GameState.h"
#include "persistence/AuthoredContent.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"

namespace Testing {

using namespace Selvarin::Database;

CharacterTest::CharacterTest() {
  BuildPackagedDatabase(DD_CONTENT_DIR, packaged_.Path() / "database_release.db");
  MainDataService::ResetInstances();
  PlayerDataService::ResetInstance();
  ShopDataService::ResetInstances();
  Selvarin::Game::Managers::GameState::Reset();
  // A fixed screen makes the fractions given to Screen land on the same pixels in each run: (0.5,
  // 0.25) becomes (270, 240).
  Platform::Device::MutableFacts().screenWidth = 540;
  Platform::Device::MutableFacts().screenHeight = 960;
  engine_ = std::make_unique<TestEngine>(data_.Path(), 1, packaged_.Path());
  physics_ = std::make_unique<Platform::PhysicsWorld>(engine_->Engine());
  audio_ = std::make_unique<Platform::AudioSystem>(engine_->Engine());
  input_ = std::make_unique<Platform::InputSystem>();
  engine_->Engine().AddSystem(*input_);
  MainDataService::GetInstance(0).RefreshCache();
  Content::RegisterCharacterTemplates();

  Platform::Scene& scene = engine_->EmptyScene("Level");
  Platform::Object& floor = scene.CreateObject("Floor");
  // The box is 1 high, so a centre at -0.5 puts the walking surface at y = 0, where the spawn
  // box's lower face also lies.
  floor.GetTransform().SetPosition(Platform::Vec3(0, -0.5f, 0));
  floor.AddComponent<Platform::BoxCollider>(Platform::Vec3(60, 1, 60));
  Platform::Object& players = scene.CreateObject("Players");
  players.SetTag("Players");
  Platform::Object& spawn = scene.CreateObject("SpawnBox");
  spawn.GetTransform().SetPosition(Platform::Vec3(0, 0.5f, 0));
  spawn.AddComponent<Platform::BoxCollider>(Platform::Vec3(4, 1, 2)).SetTrigger(true);
  Platform::Object& manager = scene.CreateObject("GameManager");
  creator_ = &manager.AddComponent<Selvarin::Game::Character::CharacterCreator>();
  // Find looks the templates up by name, so RegisterCharacterTemplates has to run earlier.
  creator_->playerTemplate = Platform::Templates::Find(Content::kPlayerTemplate);
  creator_->aiTemplate = Platform::Templates::Find(Content::kAiTemplate);
  creator_->blenderSpawnLocations = {spawn};
  creator_->Initialize(MainDataService::GetInstance(0).GetGameData().moveSpeed);
}

CharacterTest::~CharacterTest() {
  // The engine was handed a plain reference to the input system, so it must let go before input_
  // is destroyed. Physics and audio were built on the engine and go before it.
  engine_->Engine().RemoveSystem(*input_);
  physics_.reset();
  audio_.reset();
  engine_.reset();
  input_.reset();
  MainDataService::ResetInstances();
  PlayerDataService::ResetInstance();
  ShopDataService::ResetInstances();
  Selvarin::Game::Managers::GameState::Reset();
}

Platform::Vec2 CharacterTest::Screen(float x, float y) {
  const auto& facts = Platform::Device::Facts();
  return {x * facts.screenWidth, y * facts.screenHeight};
}

}  // namespace Testing
