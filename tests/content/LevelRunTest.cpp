// A player's first level, headless: the menu, a tap that starts the run, and a drag that steers.
#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "analytics/AnalyticsData.h"
#include "platform/core/DiskWriter.h"
#include "characters/CharacterGameLogic.h"
#include "characters/InputController.h"
#include "content/GameSession.h"
#include "managers/EndDialogManagers.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "managers/GameTimeManager.h"
#include "core/LevelData.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ConsentDialogCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/RectTransform.h"
#include "ui/CurrentCoinsController.h"
#include "ui/GameCanvasManager.h"
#include "world/CollectibleItemController.h"
#include "world/CollectibleItemGenerator.h"

namespace {

using Platform::PointerAction;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;

// Waits for the pending writes, then reads the metrics file one JSON object per line and keeps the
// names of the records of kind "event". They stay in the order they were written, so a caller can
// check which event directly follows another. A file that cannot be opened gives an empty list,
// since the first read already fails; a line that is not JSON throws out of the parser and fails
// the test.
std::vector<std::string> MetricsEvents(const std::filesystem::path& dataDir) {
  std::vector<std::string> events;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dataDir / "analytics" / "metrics.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto json = nlohmann::json::parse(line);
    if (json["kind"] == "event") events.push_back(json["event"]);
  }
  return events;
}

// Where the player stands on the floor (height left out: characters drop onto it at the start).
Platform::Vec3 PlayerPosition(Testing::GameSession& game) {
  // p is a copy, so clearing its height does not move the character.
  Platform::Vec3 p = game.Game()->RealPlayer->Character->GetTransform().Position();
  p.y = 0;
  return p;
}

// One session goes through menu, tap, drag up, drag right and release. Each stage is measured
// against a position kept from the stage before, so the steps cannot be reordered on their own.
TEST(LevelRunTest, ATapStartsTheRunAndADragSteersThePlayerUpTheFloor) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  auto* manager = game.Game();
  ASSERT_NE(manager->RealPlayer, nullptr);
  EXPECT_EQ(manager->RealPlayer->CharacterInGameData().Level, 1) << "a race starts at level 1";
  EXPECT_FALSE(manager->isGameStarted);
  EXPECT_EQ(Platform::FollowCamera::Active(), manager->virtualCameraMenu.Get());

  // Serves twice: as the spot the player must keep while the menu is open, and as the zero point
  // for the distance run up the floor later.
  const Platform::Vec3 start = PlayerPosition(game);
  game.RunFrames(60);
  EXPECT_NEAR(glm::distance(PlayerPosition(game), start), 0, 0.05) << "nobody moves in the menu";

  // Tap in the middle of the screen and drag towards its top: the run starts and the player
  // runs up the floor (+z), turned by the drag.
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  EXPECT_TRUE(manager->isGameStarted);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InGame);
  EXPECT_EQ(Platform::FollowCamera::Active(), manager->gameCamera.Get());
  // Touch fractions count from the top of the screen, so a falling y moves the finger up: ten
  // steps of 0.02 take it from 0.6 to 0.4. A frame runs after each step, so the game meets a
  // moving finger and not a single jump.
  for (int i = 1; i <= 10; ++i) {
    game.Touch(PointerAction::Move, {0.5f, 0.6f - 0.02f * i});
    game.RunFrames(1);
  }
  game.RunFrames(90);
  const Platform::Vec3 afterUp = PlayerPosition(game);
  EXPECT_GT(afterUp.z - start.z, 3) << "runs up the floor";

  // Dragging to the right turns the run towards +x.
  game.Touch(PointerAction::Move, {0.75f, 0.4f});
  // The gain in x is taken from afterUp and not from start, so sideways drift during the first
  // stretch does not count towards the turn.
  game.RunFrames(90);
  EXPECT_GT(PlayerPosition(game).x - afterUp.x, 1) << "turns right";
  game.Touch(PointerAction::Up, {0.75f, 0.4f});
  // A second is left for the run to die down before the resting place is noted; the next half
  // second may then move the player by no more than 0.3.
  game.RunFrames(60);
  const Platform::Vec3 stopped = PlayerPosition(game);
  game.RunFrames(30);
  EXPECT_NEAR(glm::distance(PlayerPosition(game), stopped), 0, 0.3) << "stops when the finger lifts";

  // What the player's record and the analytics saw.
  const auto figures = Selvarin::Database::AnalyticsDataService::GetInstance(0).GetPlayerAnalytics();
  EXPECT_EQ(figures.totalGamesCount, 1);
  EXPECT_EQ(figures.totalStagesCount, 1);
  EXPECT_GE(manager->AiGameLogics().size(), 2u) << "the player and the opponents";
  const auto events = MetricsEvents(dir.Path());
  const auto levelStart = std::find(events.begin(), events.end(), "level_start");
  // Asserted before the iterator is read. The check after it wants stage_start as the very next
  // event, so another event logged between the two would fail the test.
  ASSERT_NE(levelStart, events.end());
  EXPECT_EQ(*(levelStart + 1), "stage_start");
}


using Selvarin::Database::LevelDataService;
using Selvarin::Database::PlayerDataService;

// The id of the first designed level whose stage is a gem level.
int FirstGemLevel() {
  // Looks at stage 1 of the ids 1 to 34 in rising order and gives -1 when none of them is a gem
  // level. It reads the level data service, so the callers here call it while a session is up.
  auto& levels = LevelDataService::GetInstance(0);
  for (int id = 1; id <= 34; ++id)
    if (levels.GetStage(id, 1).stageType == Selvarin::Database::Tables::StageType::GemLevel) return id;
  return -1;
}

// Puts the player on the first gem level, saved for the next start.
int MovePlayerToGemLevel(const std::filesystem::path& dir) {
  // The session is local and closes on return, before the caller opens its own on the same
  // directory. What reaches the next start is therefore what was saved there. The check below is
  // an EXPECT because gtest's ASSERT macros return void and do not compile in a function that
  // returns a value.
  Testing::GameSession first(dir);
  EXPECT_TRUE(first.WaitForMenu());
  const int gem = FirstGemLevel();
  // player is a copy of the record; the new level and stage count once UpdatePlayer is called with
  // it.
  auto player = PlayerDataService::GetInstance(0).GetPlayer();
  player.level = gem;
  player.stage = 1;
  PlayerDataService::GetInstance(0).UpdatePlayer(player);
  return gem;
}

// A race, then the first bonus stage opened as the end dialogs open the next stage: a bonus
// stage after a race is played rather than skipped.
bool OpenGemLevelAfterARace(Testing::GameSession& game) {
  // Returns false at the first step that fails, so a test can stop with ASSERT_TRUE. The order
  // matters: the run has to start before the record is moved to the gem level, and the scene is
  // loaded after that so that it opens on the new level.
  if (!game.WaitForMenu()) return false;
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  // The finger is lifted before the scene changes, because one held down from the last race does
  // not start the next; callers begin with a new Down.
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  game.RunFrames(2);
  if (!game.Game()->isGameStarted) return false;
  auto player = PlayerDataService::GetInstance(0).GetPlayer();
  player.level = FirstGemLevel();
  player.stage = 1;
  PlayerDataService::GetInstance(0).UpdatePlayer(player);
  Selvarin::Game::Managers::SceneLoader::LoadMenu();
  // LoadMenu switches the state to InMenu at once, while the old scene takes frames to go. Running
  // two frames first keeps the wait below from being met by the level that is being left.
  game.RunFrames(2);
  if (!game.WaitForMenu()) return false;
  game.RunFrames(2);
  // The last check tells a bonus stage that is really open from one that was skipped in favour of
  // the next level.
  return game.Game()->IsGemLevel();
}

// Follows the countdown from the tap to the end of the run by collecting the label's texts, then
// checks the clock, the win and the hand-over from the run's coin counter to the dialog's.
TEST(LevelRunTest, TheGemLevelCountdownEndsTheRunAsAWinThirtySecondsAfterTheTap) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(OpenGemLevelAfterARace(game));
  auto* manager = game.Game();
  auto* timer = Selvarin::Game::Managers::GameTimeManager::GetInstance();
  auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  ASSERT_NE(timer, nullptr);
  ASSERT_NE(end, nullptr);
  EXPECT_FALSE(timer->timerText->GetObject().ActiveSelf()) << "no countdown in the menu";

  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(1);
  ASSERT_TRUE(manager->isGameStarted);
  // Read after the frame that started the run, so the measured time can differ from 30 s by a
  // frame or so; the tolerance of 2.0 / 60 allows two frames, about 0.033 s.
  const double started = Platform::Time::Now();
  std::vector<std::string> labels;
  bool plateUnderEveryLabel = true;  // the crates pass under the countdown; its plate keeps it readable
  // The label is sampled before the end of the game is asked for, and a text is added at each poll
  // while the label is active, so the list holds many repeats. The limit of 60 * 40 frames is 40
  // s, ten more than the countdown needs.
  ASSERT_TRUE(game.RunUntil([&] {
    if (timer->timerText->GetObject().ActiveSelf()) {
      labels.push_back(timer->timerText->GetText());
      plateUnderEveryLabel = plateUnderEveryLabel && timer->timerPlate->ActiveInHierarchy();
    }
    return end->IsGameFinished();
  }, 60 * 40));
  EXPECT_TRUE(plateUnderEveryLabel);
  // ActiveSelf asks for the plate's own flag, so the plate itself has to be switched off; hiding a
  // parent would not satisfy this.
  EXPECT_FALSE(timer->timerPlate->ActiveSelf()) << "an empty plate goes with its label";
  EXPECT_NEAR(Platform::Time::Now() - started, 30, 2.0 / 60);
  EXPECT_TRUE(end->IsWin());
  EXPECT_TRUE(manager->RealPlayer->CharacterInGameData().IsWin);
  EXPECT_FALSE(timer->timerText->GetObject().ActiveSelf()) << "the label goes when time is up";
  ASSERT_FALSE(labels.empty());
  // The texts run from "00:30 s" down to "00:1 s": seconds below ten have no leading zero, and no
  // zero is shown as the last text. The search for "00:9 s" pins the change from two digits to
  // one.
  EXPECT_EQ(labels.front(), "00:30 s");
  EXPECT_EQ(labels.back(), "00:1 s");
  EXPECT_NE(std::find(labels.begin(), labels.end(), "00:9 s"), labels.end());

  // The bonus dialog's coin counter stands where the run's did: the run's no longer shows through it.
  auto* canvases = Selvarin::Game::UI::GameCanvasManager::GetInstance();
  EXPECT_TRUE(canvases->gemLevelCanvas->ActiveInHierarchy()) << "the run's counter stays for the confetti";
  // The dialog's manager does not exist until the dialog has opened, which may take up to five
  // seconds after the run ends. The two frames after it let the counters change hands before they
  // are compared.
  ASSERT_TRUE(game.RunUntil([] { return Selvarin::Game::Managers::LevelCompleteManager::GetInstance() != nullptr; }, 60 * 5));
  game.RunFrames(2);
  auto* dialog = Selvarin::Game::Managers::LevelCompleteManager::GetInstance();
  EXPECT_TRUE(dialog->currentCoinsController->GetObject().ActiveInHierarchy());
  EXPECT_FALSE(canvases->gemLevelCanvas->ActiveInHierarchy());
  EXPECT_FALSE(canvases->normalMapCanvas->ActiveInHierarchy());
}

// The opposite of OpenGemLevelAfterARace: the gem level is already in the saved record when the
// app starts, with no race played in this session, so the player is moved on to the level after
// it.
TEST(LevelRunTest, AGemLevelRightAfterLaunchIsSkipped) {
  Testing::TempDir dir;
  const int gem = MovePlayerToGemLevel(dir.Path());
  ASSERT_GT(gem, 0);
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(5);  // the skip loads the next stage's scene over the gem level's
  ASSERT_TRUE(game.WaitForMenu());
  EXPECT_FALSE(game.Game()->IsGemLevel());
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayer().level, gem + 1);
  // The default given here is 1, so reading 2 shows that the skip itself stored a new running
  // number. It advances by one, as the player's level does.
  EXPECT_EQ(Platform::Settings::GetInt("Analytics_Level_Number", 1), 2);
}

TEST(LevelRunTest, EachNewPlayerOnAGemLevelMovesTheMenuCameraSixUnitsBack) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  const float scene = game.Game()->virtualCameraMenu->offset.z;  // a race leaves it as the scene set it
  // The scene's own offset has to be read before this call, since opening the gem level already
  // moves the camera once.
  ASSERT_TRUE(OpenGemLevelAfterARace(game));
  auto* manager = game.Game();
  EXPECT_FLOAT_EQ(manager->virtualCameraMenu->offset.z, scene - 6);
  manager->CreateRealPlayer();  // as the shop does after a change of looks
  game.RunFrames(1);
  // The shift adds up: with a scene offset of -10, the first player leaves the camera at -16 and
  // the second at -22. Creating the player again does not go back to the scene's value first.
  EXPECT_FLOAT_EQ(manager->virtualCameraMenu->offset.z, scene - 12);
  EXPECT_NE(manager->RealPlayer, nullptr);
  EXPECT_EQ(manager->RealPlayer->CharacterInGameData().ID, 0);
  game.RunFrames(30);  // the character's own start must not read its level back down
  EXPECT_EQ(manager->RealPlayer->CharacterInGameData().Level, 5) << "the bonus run starts at level 5";
}

TEST(LevelRunTest, TheTapThatStartsTheRunSwapsTheMenuForTheCanvasOfTheLevelsKind) {
  // Each kind gets its own directory and session, so the record saved for the gem level cannot
  // reach the normal pass.
  for (const bool gem : {false, true}) {
    SCOPED_TRACE(gem ? "gem level" : "normal level");
    Testing::TempDir dir;
    if (gem) MovePlayerToGemLevel(dir.Path());
    Testing::GameSession game(dir.Path());
    Selvarin::Analytics::SelvarinAnalyticsData::NumberOfGamesSoFar = 1;  // so the gem level is not skipped
    ASSERT_TRUE(game.WaitForMenu());
    // Confirms the kind before the canvases are looked at; a skipped gem level would otherwise
    // fail further down with a misleading message.
    ASSERT_EQ(game.Game()->IsGemLevel(), gem);
    Platform::Scene& level = *game.Engine().Scenes().Find("Level");
    // Reads each canvas's own flag by name. The result of the search is used unchecked, so a
    // canvas renamed in the scene has to be renamed here too. The reference to the scene holds
    // through the tap, because starting the run does not load a new one.
    const auto shown = [&](const char* name) { return level.FindByName(name)->ActiveSelf(); };
    EXPECT_TRUE(shown("MainMenuCanvas"));
    EXPECT_FALSE(shown("NormalMapCanvas"));
    EXPECT_FALSE(shown("GemLevelCanvas"));

    game.Touch(PointerAction::Down, {0.5f, 0.6f});
    game.RunFrames(2);
    ASSERT_TRUE(game.Game()->isGameStarted);
    EXPECT_FALSE(shown("MainMenuCanvas"));
    EXPECT_EQ(shown("NormalMapCanvas"), !gem);
    EXPECT_EQ(shown("GemLevelCanvas"), gem);
  }
}


TEST(LevelRunTest, LoadMenuOpensAFreshLevelSceneInMenuMode) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  // A Ref turns false once its object is destroyed, so it can be asked after the reload whether
  // the old manager is gone. A plain pointer would dangle there.
  Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> first(game.Game());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  ASSERT_EQ(GameState::GetCurrentState(), GameStateType::InGame);

  Selvarin::Game::Managers::SceneLoader::LoadMenu();
  // Checked before a frame has run: the state changes inside LoadMenu itself, while the new scene
  // needs the frames below.
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  game.RunFrames(2);
  EXPECT_FALSE(first) << "the run's scene is gone";
  ASSERT_NE(game.Game(), nullptr);
  EXPECT_FALSE(game.Game()->isGameStarted);
  // Overlay scenes this build does not have yet are reported, never fatal.
  Selvarin::Game::Managers::SceneLoader::HideRewardVideoLoading();
  Selvarin::Game::Managers::SceneLoader::LoadShop();
  game.RunFrames(1);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
}


// The dumbbell generators of the open level, by floor.
std::vector<Selvarin::Game::World::CollectibleItemGenerator*> StackGenerators(Platform::Engine& engine) {
  // Tagged objects without the component are dropped and the rest are sorted by floorNumber, so
  // the tests can take index 0 as the lowest floor whatever order the engine finds them in.
  std::vector<Platform::Object*> found;
  engine.FindAllWithTag("StackGenerator", found);
  std::vector<Selvarin::Game::World::CollectibleItemGenerator*> out;
  for (auto* o : found)
    if (auto* g = o->GetComponent<Selvarin::Game::World::CollectibleItemGenerator>()) out.push_back(g);
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->floorNumber < b->floorNumber; });
  return out;
}

// Stacks under a generator's placement area that take part in the game.
int LiveStacks(const Selvarin::Game::World::CollectibleItemGenerator& g) {
  // Counts the direct children of the placement area. ActiveInHierarchy also takes a stack under
  // an inactive parent as asleep, which the stack's own flag would not show.
  int live = 0;
  for (const Platform::Transform* stack : g.placeToCreate->GetTransform().Children())
    if (stack->GetObject().ActiveInHierarchy()) ++live;
  return live;
}

// Runs the whole cycle twice in one session: stacks asleep after load, floor 0 woken by the run, a
// gate woken, some items collected, back to the menu. The second pass shows that a used level
// leaves nothing behind in the next.
TEST(LevelRunTest, EachLoadOfTheLevelBuildsItsFloorsAsleepAndTheRunWakesThemUntouched) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  std::vector<size_t> asleepAtLoad;
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(1);  // the level's components start
    // Fetched anew in each pass, because the LoadMenu at the end of the pass destroys the scene
    // these pointers lead into.
    auto generators = StackGenerators(game.Engine());
    // Indices 0 and 1 are both read below: floor 0 as the one that wakes, floor 1 as the one that
    // has to stay asleep.
    ASSERT_GE(generators.size(), 2u);
    std::vector<size_t> asleep;
    for (auto* g : generators) {
      EXPECT_FALSE(g->IsGenerated());
      EXPECT_EQ(LiveStacks(*g), 0) << "floor " << g->floorNumber << ": nothing of a floor plays before it is reached";
      asleep.push_back(g->PrebuiltCount());
    }
    EXPECT_GT(asleep[0], 0u);
    // The first load sets the reference counts, floor by floor, and the second has to match them.
    if (load == 0) asleepAtLoad = asleep;
    else EXPECT_EQ(asleep, asleepAtLoad) << "the reloaded level builds the same floors again";

    ASSERT_TRUE(game.StartRun());
    game.RunFrames(2);
    auto& floor0 = *generators[0];
    ASSERT_TRUE(floor0.IsGenerated());
    // Read together with the next check: the store of sleeping stacks is empty, and as many items
    // are in play as it held before. One stack left over or one built extra would break one of the
    // two.
    EXPECT_EQ(floor0.PrebuiltCount(), 0u);
    ASSERT_EQ(floor0.Items().size(), asleep[0]) << "every stack built at load is in play, none built anew";
    for (const auto& item : floor0.Items()) {
      ASSERT_TRUE(item);
      EXPECT_TRUE(item->IsActivated()) << "a woken dumbbell stands ready, as a new one would";
      EXPECT_FALSE(item->IsBursting());
    }
    EXPECT_GT(LiveStacks(floor0), 0);
    EXPECT_EQ(generators[1]->PrebuiltCount(), asleep[1]) << "floor 1 waits for its first racer";
    EXPECT_EQ(LiveStacks(*generators[1]), 0);

    // The floor's first multiplier gate is one built at load, woken where the draw put it.
    const size_t gatesAsleep = floor0.PrebuiltGateCount();
    // One gate more than maxMultiplierGate is kept ready; with a maximum of 3, four would be
    // asleep.
    EXPECT_EQ(gatesAsleep, static_cast<size_t>(floor0.maxMultiplierGate + 1));
    // The first gate appears at some point during play, so up to 90 s of frames are allowed. After
    // it exactly one sleeping gate is missing, which shows that it came from the prebuilt ones.
    ASSERT_TRUE(game.RunUntil([&] { return floor0.multiplierGateCount > 0; }, 60 * 90));
    EXPECT_EQ(floor0.PrebuiltGateCount(), gatesAsleep - 1);

    // Some dumbbells are collected before the level is left for the menu.
    for (int i = 1; i <= 20; ++i) {
      // Twenty steps of 0.015 take the finger from 0.6 to 0.3; at six frames a step the player
      // runs for 120 frames, or two seconds.
      game.Touch(PointerAction::Move, {0.5f, 0.6f - 0.015f * i});
      game.RunFrames(6);
    }
    // Lifted where the drag ended and before the reload, as a finger still held would not start
    // the run of the next pass.
    game.Touch(PointerAction::Up, {0.5f, 0.3f});
    game.RunFrames(1);
    Selvarin::Game::Managers::SceneLoader::LoadMenu();
    game.RunFrames(2);
  }
}

// Where every character stands after the same scripted start, and what the metrics wrote.
struct RunOutcome {
  // positions and colors are filled side by side, so the same index means the same character in
  // both.
  std::vector<Platform::Vec3> positions;
  std::vector<int> colors;
  std::vector<std::string> events;
};

// Each call has its own empty directory, so nothing saved by an earlier call can steer it; between
// two calls with one seed there is no input that differs.
RunOutcome PlayScriptedStart(uint64_t seed) {
  Testing::TempDir dir;
  RunOutcome outcome;
  Testing::GameSession game(dir.Path(), seed);
  EXPECT_TRUE(game.WaitForMenu());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  for (int i = 1; i <= 20; ++i) {
    // Drags diagonally, from (0.5, 0.6) to (0.7, 0.3) over 60 frames, so that steering to the side
    // is replayed as well as running ahead.
    game.Touch(PointerAction::Move, {0.5f + 0.01f * i, 0.6f - 0.015f * i});
    game.RunFrames(3);
  }
  game.RunFrames(60);
  for (const auto& [id, character] : game.Game()->AiGameLogics()) {
    outcome.positions.push_back(character->Character->GetTransform().Position());
    outcome.colors.push_back(character->CharacterInGameData().ColorId);
  }
  // Read while the session is still open, so events written on closing are not part of the
  // comparison.
  outcome.events = MetricsEvents(dir.Path());
  return outcome;
}

// Positions are compared for exact equality, with no tolerance: one unseeded draw or a step that
// depends on real time would show up here as a difference.
TEST(LevelRunTest, TheSameSeedAndTouchesGiveTheSameRun) {
  const RunOutcome a = PlayScriptedStart(7);
  const RunOutcome b = PlayScriptedStart(7);
  ASSERT_EQ(a.positions.size(), b.positions.size());
  for (size_t i = 0; i < a.positions.size(); ++i) {
    EXPECT_EQ(a.positions[i], b.positions[i]) << "character " << i;
    EXPECT_EQ(a.colors[i], b.colors[i]) << "character " << i;
  }
  EXPECT_EQ(a.events, b.events);
  // Two empty outcomes would be equal too, so at least two characters have to have been compared.
  EXPECT_GE(a.positions.size(), 2u);
}


// What the player's character does, frame by frame, under one tap and drag of finger 0.
struct TouchTrace {
  // Both lists get one entry per recorded frame: 40 during the drag and 30 after the finger lifts,
  // 70 in all.
  std::vector<Platform::Vec3> positions;
  std::vector<float> headings;
  bool started = false;
};

// The game boots as a desktop build (phones read the packaged files from inside the app, which
// this machine has not got); the level scene is then opened afresh on `platform`.
TouchTrace PlayTouchesOn(Platform::DevicePlatform platform) {
  Testing::TempDir dir;
  // A reference to facts the whole process shares. A platform left changed would reach the tests
  // that run after this one, hence the saved value.
  auto& facts = Platform::Device::MutableFacts();
  const Platform::DevicePlatform saved = facts.platform;
  TouchTrace trace;
  {
    // The inner block closes this session before the saved platform is put back, so the session
    // does not see the value change under it while it runs.
    Testing::GameSession game(dir.Path(), 5);
    EXPECT_TRUE(game.WaitForMenu());
    // Set before the reload, so that everything in the new level scene starts with this platform
    // in force.
    facts.platform = platform;
    Selvarin::Game::Managers::SceneLoader::LoadMenu();
    game.RunFrames(2);
    EXPECT_TRUE(game.WaitForMenu());
    // Taken after the reload; a pointer from the first menu would lead to the destroyed scene.
    auto* manager = game.Game();
    auto record = [&] {
      trace.positions.push_back(manager->RealPlayer->Character->GetTransform().Position());
      trace.headings.push_back(manager->RealPlayer->InputController->Rotation());
    };
    game.Touch(PointerAction::Down, {0.5f, 0.625f});
    game.RunFrames(2);
    trace.started = manager->isGameStarted;
    for (int i = 1; i <= 40; ++i) {
      // The first 20 steps go straight up, the next 20 also to the right. Steps of 1/128 and 1/64
      // are exact in binary floating point, so no rounding enters the path: at i = 40 the finger
      // is at x = 0.5 + 20/64 = 0.8125 and y = 0.625 - 40/128 = 0.3125, where the Up below lifts
      // it.
      game.Touch(PointerAction::Move, {0.5f + (i > 20 ? (i - 20) / 64.0f : 0), 0.625f - i / 128.0f});
      game.RunFrames(1);
      record();
    }
    game.Touch(PointerAction::Up, {0.8125f, 0.3125f});
    // Recording goes on for half a second after the lift, so the way the player comes to a stop is
    // compared as well.
    for (int i = 0; i < 30; ++i) {
      game.RunFrames(1);
      record();
    }
  }
  facts.platform = saved;
  return trace;
}

TEST(LevelRunTest, OnPhonesAFingerSteersExactlyAsTheMouseDoesOnDesktop) {
  const TouchTrace desktop = PlayTouchesOn(Platform::DevicePlatform::Desktop);
  ASSERT_TRUE(desktop.started);
  ASSERT_FALSE(desktop.positions.empty());
  // Two traces in which nobody moves would also be equal; this makes sure that there was a run to
  // compare.
  EXPECT_GT(glm::distance(desktop.positions.front(), desktop.positions.back()), 2) << "the drag ran the player";
  for (auto platform : {Platform::DevicePlatform::Android, Platform::DevicePlatform::IPhone}) {
    SCOPED_TRACE(static_cast<int>(platform));
    const TouchTrace phone = PlayTouchesOn(platform);
    EXPECT_TRUE(phone.started);
    EXPECT_EQ(phone.positions, desktop.positions);
    EXPECT_EQ(phone.headings, desktop.headings);
  }
}


// Finger 0 at a screen pixel (origin bottom-left), as GameSession::Touch takes fractions.
void TouchPixel(Testing::GameSession& game, PointerAction action, Platform::Vec2 pixel) {
  // Turns a pixel into a fraction and flips y, because Touch counts from the top: on a screen 320
  // pixels high, pixel y = 80 becomes 1 - 80/320 = 0.75.
  const auto& facts = Platform::Device::Facts();
  game.Touch(action, {pixel.x / facts.screenWidth, 1 - pixel.y / facts.screenHeight});
}

TEST(LevelRunTest, TheTapThatAcceptsTheConsentCardDoesNotStartTheRun) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "ask"}})";
  Testing::GameSession game(dir.Path());
  // Waits for both the level's manager and the card, so that there is a level behind the card
  // which the tap could wrongly start.
  ASSERT_TRUE(game.RunUntil([&] { return game.Game() && Platform::CurrentConsentDialog()->IsVisible(); }, 60 * 10));
  // Measured while the card is up and used again after it has gone: the same spot first accepts
  // the card and then, with nothing over the level, starts the run.
  const Platform::Vec2 accept = Platform::CurrentConsentDialog()->AcceptButton().GetObject()
                                    .GetComponent<Platform::Ui::RectTransform>()->ScreenRect().Center();
  TouchPixel(game, PointerAction::Down, accept);
  game.RunFrames(3);
  TouchPixel(game, PointerAction::Up, accept);
  game.RunFrames(3);
  EXPECT_FALSE(Platform::CurrentConsentDialog()->IsVisible());
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  // Half a second more, to catch a start that comes late and not in the frames of the tap itself.
  game.RunFrames(30);
  EXPECT_FALSE(game.Game()->isGameStarted) << "the player sees the menu first";

  // The next tap on the level is the tap to play.
  TouchPixel(game, PointerAction::Down, accept);
  game.RunFrames(2);
  EXPECT_TRUE(game.Game()->isGameStarted);
}


// The first designed level whose first stage is a normal race, from `from` on.
int NormalLevelFrom(int from) {
  // Like FirstGemLevel, but begins at `from` and looks for a normal race. It gives -1 when none is
  // left up to id 34, and also when `from` is already past 34.
  auto& levels = LevelDataService::GetInstance(0);
  for (int id = from; id <= 34; ++id)
    if (levels.GetStage(id, 1).stageType == Selvarin::Database::Tables::StageType::NormalLevel) return id;
  return -1;
}

TEST(LevelRunTest, AnInterstitialInterruptsARaceOnceThePlayersLevelReachesTheThreshold) {
  Testing::TempDir dir;
  int level = -1;
  {
    Testing::GameSession first(dir.Path());
    ASSERT_TRUE(first.WaitForMenu());
    // The threshold comes from the game data, so the test follows it when it is changed. The level
    // found may lie above it if the one at the threshold is no race.
    level = NormalLevelFrom(Selvarin::Database::MainDataService::GetInstance(0).GetGameData().levelToShowInterstitial);
    auto player = PlayerDataService::GetInstance(0).GetPlayer();
    player.level = level;
    player.stage = 1;
    PlayerDataService::GetInstance(0).UpdatePlayer(player);
  }
  ASSERT_GT(level, 0);
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  ASSERT_TRUE(game.Game()->isGameStarted);
  EXPECT_EQ(Selvarin::Analytics::SelvarinAnalyticsData::PlayerLevel, level);
  // The scheduler waits its interval (45 s in the shipped data) from the start of the app.
  EXPECT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 60));
  // The state has left InGame although the race was not over, which is what makes this an
  // interruption.
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
}

// Returns the whole record, parameters included, of the newest event with this name, since each
// match replaces the one before. Without a match the result is a null JSON value, which callers
// have to rule out before they index into it.
nlohmann::json LastEvent(const std::filesystem::path& dir, const std::string& name) {
  nlohmann::json last;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir / "analytics" / "metrics.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto json = nlohmann::json::parse(line);
    if (json["kind"] == "event" && json["event"] == name) last = json;
  }
  return last;
}

TEST(LevelRunTest, ARunKilledMidwayIsReportedAtTheNextStartUnderItsOwnLevel) {
  Testing::TempDir dir;
  {
    // The block ends this session in the middle of a run without reporting a finish, so the next
    // session finds the run still marked as being played.
    Testing::GameSession first(dir.Path());
    ASSERT_TRUE(first.WaitForMenu());
    // The running level number names a level of another kind than the one being played.
    Platform::Settings::SetInt("Analytics_Level_Number", FirstGemLevel());
    // The tap comes after the running number is changed, so the run starts under the changed
    // number.
    first.Touch(PointerAction::Down, {0.5f, 0.6f});
    first.RunFrames(2);
    ASSERT_TRUE(first.Game()->isGameStarted);
    first.RunFrames(60);
  }  // the app is closed mid-run
  Testing::GameSession next(dir.Path());
  ASSERT_TRUE(next.WaitForMenu());
  next.RunFrames(2);  // the scene has started
  const auto finish = LastEvent(dir.Path(), "level_finish");
  ASSERT_FALSE(finish.is_null());
  EXPECT_EQ(finish["params"]["result"], "game_closed");
  // The type follows the level really played, and the name joins that type with the running
  // number: if the first gem level were 5, the name would be "normal_5" and not a gem name.
  EXPECT_EQ(finish["params"]["level_type"], "normal") << "level 1 is a race, whatever the running number";
  EXPECT_EQ(finish["params"]["level_name"], "normal_" + std::to_string(FirstGemLevel()));
  // -1 stands for no level being played, be it stored or the default for a missing key. The report
  // has cleared the mark, so a further start finds no run to report.
  EXPECT_EQ(Platform::Settings::GetInt("Analytics_Playing_Level", -1), -1);
}


using Selvarin::Game::Managers::WinState;

TEST(LevelRunTest, TheFirstFinisherDecidesTheRunAndASecondChangesNothing) {
  struct Case {
    WinState first, second;
    bool win;
  };
  // The same two results in both orders. If the later one won, or if a win beat a loss whatever
  // the order, one of the cases would fail.
  for (const Case& c : {Case{WinState::Win, WinState::Loose, true}, Case{WinState::Loose, WinState::Win, false}}) {
    Testing::TempDir dir;
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.Touch(PointerAction::Down, {0.5f, 0.6f});
    game.RunFrames(2);
    ASSERT_TRUE(game.Game()->isGameStarted);
    auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
    // NotFinished goes through the same call as a real result and must not end the run.
    game.Game()->GameFinished(WinState::NotFinished);
    EXPECT_FALSE(end->IsGameFinished()) << "nobody has finished yet";
    game.Game()->GameFinished(c.first);
    game.RunFrames(1);
    // Comes a frame after the first result, when the run is already decided, so it meets the
    // finished state and not a tie within one frame.
    game.Game()->GameFinished(c.second);
    game.RunFrames(1);
    EXPECT_TRUE(end->IsGameFinished());
    EXPECT_EQ(end->IsWin(), c.win) << "first " << static_cast<int>(c.first);
  }
}


// The menu is the game's shop window: the screen shows the level, never past floor 0's near edge.
void ExpectShopWindowFraming(Testing::GameSession& game, const std::string& what) {
  // Gives the camera ten frames before it is measured. An ASSERT in here leaves this helper and
  // not the calling test, which goes on to its next step.
  game.RunFrames(10);
  const Platform::Camera* camera = Platform::Camera::Main();
  ASSERT_NE(camera, nullptr);
  const Platform::Bounds floor =
      Selvarin::Game::Managers::LevelData::GetInstance()->platformDetails.at(0).floor->Bounds();
  const float top = floor.Max().y;
  const auto& view = Platform::CurrentView();
  const Platform::Vec3 eye = camera->GetTransform().Position();
  // Left, middle and right of the screen's bottom edge, where pixel y is 0. With perspective the
  // corners can see past the floor while the middle does not.
  for (float x : {0.0f, 0.5f, 1.0f}) {
    const Platform::Vec3 ray = camera->ScreenPointToRayDirection({x * view.width, 0});
    // Needed for the step below: a level ray would divide by zero, and one that looks up would
    // meet the floor's plane behind the camera.
    ASSERT_LT(ray.y, 0) << what << ": the bottom of the screen looks down";
    // Scales the ray until it reaches the height of the floor's top: with the eye at 10, the top
    // at 0 and ray.y = -0.5 the factor is (0 - 10) / -0.5 = 20.
    const Platform::Vec3 hit = eye + ray * ((top - eye.y) / ray.y);
    EXPECT_GE(hit.z, floor.Min().z + 0.25f) << what << ": the bottom of the screen shows floor 0, x " << x;
    EXPECT_LE(std::abs(hit.x), floor.Max().x) << what << ", x " << x;
  }
  // Screen points count from the bottom, so on a view 1000 pixels high the player's feet have to
  // lie between 200 and 450.
  const Platform::Vec3 feet = camera->WorldToScreenPoint(game.Game()->RealPlayer->Character->GetTransform().Position());
  EXPECT_LT(feet.y, 0.45f * view.height) << what << ": the player stands in the lower half";
  EXPECT_GT(feet.y, 0.2f * view.height) << what << ": above the tap-to-play hint";
  // The middle of the floor's far edge. On the same view it belongs between 550 and 800, which
  // leaves the player and the whole length of the floor between the two bands.
  const Platform::Vec3 floorEnd = camera->WorldToScreenPoint({floor.center.x, top, floor.Max().z});
  EXPECT_GT(floorEnd.y, 0.55f * view.height) << what << ": the floor's end in the upper half";
  EXPECT_LT(floorEnd.y, 0.8f * view.height) << what << ": below the level label, with scenery above";
}

TEST(LevelRunTest, TheMenuFramesThePlayerLowOverFloorZeroWithTheFloorsEndInView) {
  // Each seed gets a fresh directory and checks both menus in one session: the race's first, then
  // the bonus stage's, whose camera stands further back.
  for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {  // the spawn point is drawn at random
    Testing::TempDir dir;
    Testing::GameSession game(dir.Path(), seed);
    ASSERT_TRUE(game.WaitForMenu());
    ExpectShopWindowFraming(game, "race, seed " + std::to_string(seed));
    ASSERT_TRUE(OpenGemLevelAfterARace(game));
    ExpectShopWindowFraming(game, "bonus stage, seed " + std::to_string(seed));
  }
}


// A slot without a material is never drawn: a guard at the finish stood as a head, hands and
// shoes with his suit missing. Every part of the level, shown now or later, draws all of its mesh.
TEST(LevelRunTest, EveryModelInTheLevelHasAMaterialForEachOfItsSlots) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  int checked = 0;
  for (const auto& o : game.Game()->GetObject().GetScene().Objects()) {
    const auto* renderer = o->GetComponent<Platform::MeshRenderer>();
    // Objects without a renderer, or with a renderer that has no mesh to draw, are passed over and
    // not counted.
    const Platform::Mesh* mesh = renderer ? renderer->DrawMesh() : nullptr;
    if (!mesh) continue;
    ++checked;
    // A material more than the mesh has submeshes is accepted; one fewer would leave a slot
    // undrawn.
    EXPECT_GE(renderer->Materials().size(), mesh->SubmeshCount()) << o->Name() << " draws " << mesh->Name();
  }
  EXPECT_GT(checked, 100) << "the level's models were found";
}

TEST(LevelRunTest, ClosingAnInterstitialInTheMenuDoesNotStartTheRun) {
  Testing::TempDir dir;
  {
    Testing::GameSession first(dir.Path());
    ASSERT_TRUE(first.WaitForMenu());
    auto player = PlayerDataService::GetInstance(0).GetPlayer();
    const int threshold = Selvarin::Database::MainDataService::GetInstance(0).GetGameData().levelToShowInterstitial;
    // Puts the player at a level where interstitials are allowed, as in the test of the
    // interrupted race. The record is saved here and read by the second session on the same
    // directory.
    player.level = NormalLevelFrom(threshold);
    PlayerDataService::GetInstance(0).UpdatePlayer(player);
  }
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  game.RunFrames(2);
  Selvarin::Game::Managers::SceneLoader::LoadMenu();  // back in the menu after the race
  // The ad has to open over the menu: the run was left above, and the wait of up to 60 s goes on
  // with no finger down.
  ASSERT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 60));
  ASSERT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
  // The button's centre is taken while the overlay is open, in screen pixels as TouchPixel expects
  // them.
  const Platform::Vec2 close = Platform::CurrentAdOverlay()->CloseButton().GetObject()
                                   .GetComponent<Platform::Ui::RectTransform>()->ScreenRect().Center();
  TouchPixel(game, PointerAction::Down, close);
  game.RunFrames(3);
  TouchPixel(game, PointerAction::Up, close);
  ASSERT_TRUE(game.RunUntil([] { return !Platform::Services::LocalAds().IsShowingAd(); }, 60));
  // The frames after the ad has gone are the ones that count: the level takes input again, and the
  // closing tap must not be taken for a tap to play.
  game.RunFrames(30);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_FALSE(game.Game()->isGameStarted) << "the tap closed the ad, it was no tap to play";
}


TEST(LevelRunTest, AFingerStillDownFromTheLastRaceDoesNotStartTheNextOne) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  ASSERT_TRUE(game.Game()->isGameStarted);
  Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> race(game.Game());
  Selvarin::Game::Managers::SceneLoader::LoadMenu();  // the finger stays down through the change
  // Both halves are needed: the old manager has to be gone, and a new one has to be there. Asking
  // for a manager alone could be met by the one of the race being left.
  ASSERT_TRUE(game.RunUntil([&] { return !race && game.Game(); }, 60));
  // Neither a move of the held finger nor its lift below counts as a tap; the Down at the end is
  // the one that starts the run.
  game.Touch(PointerAction::Move, {0.55f, 0.5f});
  game.RunFrames(30);
  EXPECT_FALSE(game.Game()->isGameStarted) << "the menu waits for a new tap";
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  game.Touch(PointerAction::Up, {0.55f, 0.5f});
  game.RunFrames(5);
  EXPECT_FALSE(game.Game()->isGameStarted);
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  EXPECT_TRUE(game.Game()->isGameStarted);
}

TEST(LevelRunTest, APlayerRunningAtTheFloorsFarWallOrItsSidesStaysOnTheFloor) {
  // Up into the far wall, then left and right along it: a floor is left through its bridges only.
  struct Case {
    const char* name;
    Platform::Vec2 drag;  // the finger's way from where it went down, as fractions of the screen
  };
  // The side cases keep a small pull of 0.02 up the screen beside the 0.1 sideways, so the player
  // presses against the side wall while still moving up the floor.
  for (const Case& c : {Case{"far wall", {0, -0.1f}}, Case{"left side", {-0.1f, -0.02f}}, Case{"right side", {0.1f, -0.02f}}}) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    Testing::GameSession game(dir.Path(), 3);
    ASSERT_TRUE(game.WaitForMenu());
    const Platform::Vec2 start{0.5f, 0.6f};
    game.Touch(PointerAction::Down, start);
    game.RunFrames(2);
    ASSERT_TRUE(game.Game()->isGameStarted);
    // The drag comes in two moves, half and then whole: for the far wall the finger goes from 0.6
    // to 0.55 and then to 0.5. It stays down there, so the player keeps pushing for the whole
    // test.
    game.Touch(PointerAction::Move, start + c.drag * 0.5f);
    game.RunFrames(1);
    game.Touch(PointerAction::Move, start + c.drag);
    const Platform::Bounds floor =
        Selvarin::Game::Managers::LevelData::GetInstance()->platformDetails.at(0).floor->Bounds();
    const auto& body = game.Game()->RealPlayer->Character->GetTransform();
    // Twenty seconds of steady pushing, checked once a second, so that a slow slip through a wall
    // shows as well as a quick one.
    for (int second = 0; second < 20; ++second) {
      game.RunFrames(60);
      const Platform::Vec3 p = body.Position();
      // More than half a unit below the floor's top counts as fallen. Sideways, the limit is half
      // the floor's width plus 0.5: a floor from -10 to 10 allows 10.5 either way from its centre.
      ASSERT_GT(p.y, floor.Max().y - 0.5f) << "fell off after " << second + 1 << " s at " << p.x << ", " << p.z;
      ASSERT_LE(std::abs(p.x - floor.center.x), floor.Max().x - floor.center.x + 0.5f);
    }
  }
}

}  // namespace
