// The autoplay bot playing the real game headless: from the menu tap through a race and its end
// screens to the next race, the same run for the same seed, every screen between races left by
// its own buttons, and only bridges it can pay for.
#include <cmath>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "ads/AdMediationObjectScript.h"
#include "analytics/AnalyticsData.h"
#include "platform/core/DiskWriter.h"
#include "autoplay/AutoPlayer.h"
#include "autoplay/RaceLog.h"
#include "characters/ActionController.h"
#include "characters/AiController.h"
#include "characters/CharacterGameLogic.h"
#include "content/GameSession.h"
#include "core/EndGameManager.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "platform/physics/RigidBody.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "ui/Dialogs.h"
#include "world/CoinBoxController.h"

namespace {

using Autoplay::RaceRecord;
using Selvarin::Database::PlayerDataService;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::SceneLoader;

// The game with the bot at the controls and the race log watching.
struct BotSession {
  explicit BotSession(const std::filesystem::path& dir, uint64_t seed) : game(dir, seed), bot(game.Input(), seed) {
    game.Engine().AddSystem(bot);
    game.Engine().AddSystem(log);
  }
  ~BotSession() {
    game.Engine().RemoveSystem(log);
    game.Engine().RemoveSystem(bot);
  }
  /// Plays until `races` races are finished and paid; false if that takes longer than it may.
  bool Play(size_t races) {
    return game.RunUntil([&] { return log.Races().size() >= races; }, static_cast<int>(races) * 60 * 400);
  }
  Testing::GameSession game;
  Autoplay::AutoPlayer bot;
  Autoplay::RaceLog log;
};

std::vector<nlohmann::json> Finishes(const std::filesystem::path& dir) {
  std::vector<nlohmann::json> found;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir / "analytics" / "metrics.jsonl");
  for (std::string line; std::getline(in, line);)
    if (auto json = nlohmann::json::parse(line); json["kind"] == "event" && json["event"] == "level_finish")
      found.push_back(json["params"]);
  return found;
}

TEST(AutoplayTest, TheBotRacesFromTheMenuTapThroughTheEndScreensIntoTheNextRace) {
  Testing::TempDir dir;
  BotSession s(dir.Path(), 3);
  ASSERT_TRUE(s.game.WaitForMenu());
  const int coinsBefore = PlayerDataService::GetInstance(0).GetPlayerCoin();
  const int stages = Selvarin::Database::LevelDataService::GetInstance(0).GetLastLevel().stageCount;
  ASSERT_TRUE(s.Play(1)) << "the first race never ended and paid";
  const RaceRecord& race = s.log.Races()[0];

  // It raced: steered, picked dumbbells up and crossed bridges rather than standing at the start.
  EXPECT_GT(race.raceSeconds, 20);
  EXPECT_GT(race.pickups, 5);
  EXPECT_GE(race.floorsReached, race.win ? race.floorsTotal : 1);

  // A win moves the player on a stage, a loss keeps it.
  const auto& player = PlayerDataService::GetInstance(0).GetPlayer();
  const std::pair<int, int> before{race.level, race.stage}, now{player.level, player.stage};
  const std::pair<int, int> next = race.stage < stages ? std::pair(race.level, race.stage + 1) : std::pair(race.level + 1, 1);
  EXPECT_EQ(now, race.win ? next : before) << (race.win ? "win" : "loss");

  // The coins the pressed button showed are the coins the player got.
  EXPECT_FALSE(s.bot.LastClaim().button.empty());
  EXPECT_EQ(race.coinsEarned, s.bot.LastClaim().coinsShown) << s.bot.LastClaim().button;
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayerCoin(), coinsBefore + race.coinsEarned);
  if (s.bot.LastClaim().button == "Continue") {
    EXPECT_EQ(race.coinsEarned, race.pickups + 10 * race.punchesGiven + (race.win ? 100 : 25));
  }

  // The analytics row and the finish event tell the same race.
  const auto figures = Selvarin::Database::AnalyticsDataService::GetInstance(0).GetPlayerAnalytics();
  EXPECT_EQ(figures.eatCount, race.pickups);
  EXPECT_EQ(figures.hitOtherCount, race.punchesGiven);
  EXPECT_EQ(figures.hitByOtherCount, race.punchesTaken);
  EXPECT_EQ(figures.winStreak, race.win ? 1 : 0);
  const auto finishes = Finishes(dir.Path());
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0]["result"], race.win ? "win" : "lose");
  EXPECT_EQ(finishes[0]["collected_dumbbell_count"], race.pickups);
  EXPECT_NEAR(finishes[0]["time"].get<double>(), race.raceSeconds, 1);

  // And it taps into the next race, whose end screen it reads afresh.
  EXPECT_TRUE(s.game.RunUntil([&] { return s.game.Game() && s.game.Game()->isGameStarted; }, 60 * 10));
  ASSERT_TRUE(s.Play(2));
  EXPECT_EQ(s.log.Races()[1].coinsEarned, s.bot.LastClaim().coinsShown) << s.bot.LastClaim().button;
}

TEST(AutoplayTest, TheSameSeedPlaysTheSameRace) {
  auto play = [](uint64_t seed) {
    Testing::TempDir dir;
    BotSession s(dir.Path(), seed);
    EXPECT_TRUE(s.Play(1));
    return std::pair(s.log.Races().empty() ? RaceRecord{} : s.log.Races()[0], s.bot.LastClaim());
  };
  const auto [first, firstClaim] = play(11);
  const auto [again, againClaim] = play(11);
  EXPECT_EQ(first.win, again.win);
  EXPECT_DOUBLE_EQ(first.raceSeconds, again.raceSeconds);
  EXPECT_EQ(first.pickups, again.pickups);
  EXPECT_EQ(first.punchesGiven, again.punchesGiven);
  EXPECT_EQ(first.punchesTaken, again.punchesTaken);
  EXPECT_EQ(first.coinsEarned, again.coinsEarned);
  EXPECT_EQ(first.playerLevel, again.playerLevel);
  EXPECT_EQ(firstClaim.button, againClaim.button);
}

// Each screen that can come up between races, opened over the menu: the bot leaves it by its
// buttons and gets back to racing.
TEST(AutoplayTest, TheBotLeavesEveryScreenBetweenRacesByItsButtons) {
  namespace UI = Selvarin::Game::UI;
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<bool()> shows;
    double seconds = 30;  // the bot has closed it by then
  };
  auto scene = [](const char* name) { return [name] { return Platform::Engine::Current().Scenes().Find(name) != nullptr; }; };
  const Case cases[] = {
      {"rate us", [] { SceneLoader::AddOverlayScene(UI::kRateUsDialogScene); }, scene(UI::kRateUsDialogScene)},
      {"weekly gift", [] { SceneLoader::LoadWeeklyAchievement(); }, scene(UI::kWeeklyAchievementScene)},
      {"shop", [] { SceneLoader::LoadShop(); }, scene("Shop")},
      {"warning", [] { UI::WarningDialogController::Show("Ad is not available", "please check your internet connection", nullptr); },
       scene(UI::kWarningDialogScene)},
      {"interstitial", [] { Selvarin::Advertising::AdMediationObjectScript::GetInstance()->ShowInterstitials("autoplay"); },
       [] { return Platform::Services::LocalAds().IsShowingAd(); }, 4.5},  // it would close itself after 5 s
  };
  for (const auto& c : cases) {
    Testing::TempDir dir;
    BotSession s(dir.Path(), 5);
    ASSERT_TRUE(s.game.WaitForMenu()) << c.name;
    ASSERT_TRUE(s.game.RunUntil([] { return Selvarin::Advertising::AdMediationObjectScript::GetInstance()->IsInterstitialReady(); }));
    c.open();
    s.game.RunFrames(3);
    ASSERT_TRUE(c.shows()) << c.name;
    EXPECT_TRUE(s.game.RunUntil([&] { return !c.shows(); }, static_cast<int>(60 * c.seconds))) << c.name << " stays open";
    EXPECT_TRUE(s.game.RunUntil([&] { return s.game.Game() && s.game.Game()->isGameStarted; }, 60 * 30))
        << c.name << ": no race after it";
  }
}

// Next to the door of a bridge it cannot pay for, on its way to one it can: it goes round to the
// open door rather than along the edge through the closed one, where the guards would kick it
// and take everything it carries.
TEST(AutoplayTest, TheBotStepsOnlyOntoABridgeItCanPayFor) {
  Testing::TempDir dir;
  {
    const auto file = dir.Path() / "database.db";
    std::filesystem::copy_file(std::filesystem::path(DD_PACKAGED_DIR) / "database_release.db", file);
    Selvarin::Database::Sqlite::Database db(file);
    db.Exec("UPDATE GameData SET DumbbellPerLevel = 7");
    // Level 1: off the ground floor a bridge of three level-50 guards (1050 dumbbells) and one
    // of three level-1 guards (21).
    db.Exec("UPDATE PlatformDetail SET BridgeDetails = '10_3_50_0#10_3_1_0#', Obstacles = '' WHERE Id = 1");
    db.Exec("UPDATE PlatformDetail SET BridgeDetails = '10_1_1_0#', Obstacles = '' WHERE Id = 2");
  }
  BotSession s(dir.Path(), 7);
  auto opponentsUp = [&] {
    const auto* game = s.game.Game();
    if (!game || !game->isGameStarted || game->AiGameLogics().empty()) return false;
    for (const auto& [id, racer] : game->AiGameLogics())
      if (racer->CharacterInGameData().IsAi && !racer->AiController) return false;
    return true;
  };
  ASSERT_TRUE(s.game.RunUntil(opponentsUp, 60 * 30));
  auto& game = *s.game.Game();
  // The opponents stand still: nobody punches it off its way.
  for (const auto& [id, racer] : game.AiGameLogics())
    if (racer->CharacterInGameData().IsAi) racer->AiController->Deactivate();
  auto& player = *game.RealPlayer;
  const auto& floor = Selvarin::Game::Managers::LevelData::GetInstance()->platformDetails.at(0);
  const auto closed = floor.entrances.at(0).placement->GetComponent<Platform::Collider>()->Bounds();
  const auto open = floor.entrances.at(1).placement->GetComponent<Platform::Collider>()->Bounds();
  // At the closed door's far end from the open one, a step before its arch.
  const float start = closed.center.x < open.center.x ? closed.Min().x + 2 : closed.Max().x - 2;

  auto& record = player.CharacterInGameData();
  player.ActionController->ChangeCharacterMuscle(40 - record.CollectedItemCount);
  player.Character->GetTransform().SetPosition(Platform::Vec3(start, 0.05f, closed.Min().z - 1.0f));
  player.Character->GetComponent<Platform::RigidBody>()->SetVelocity(Platform::Vec3(0));

  float enteredAt = NAN;
  EXPECT_TRUE(s.game.RunUntil(
      [&] {
        if (player.IsInMiddle && std::isnan(enteredAt)) enteredAt = player.Character->GetTransform().Position().x;
        return record.FloorNumber == 1;
      },
      60 * 30))
      << "it never crossed the open bridge";
  EXPECT_TRUE(enteredAt > open.Min().x - 0.5f && enteredAt < open.Max().x + 0.5f)
      << "it walked onto a bridge at x " << enteredAt << "; the open door spans " << open.Min().x << " to " << open.Max().x;
  EXPECT_GE(record.CollectedItemCount, 40 - 21) << "the open bridge's guards take 21; a kick takes all";
}

// The first designed gem level with the bot at the controls: boxes of every size stand within
// reach of a punch, so it bursts big ones as well as small ones and no place stays taken.
TEST(AutoplayTest, TheBotBurstsGemLevelBoxesOfEverySize) {
  Testing::TempDir dir;
  {
    Testing::GameSession first(dir.Path());
    ASSERT_TRUE(first.WaitForMenu());
    auto& levels = Selvarin::Database::LevelDataService::GetInstance(0);
    auto player = PlayerDataService::GetInstance(0).GetPlayer();
    for (int id = 1; id <= 34 && player.level == 1; ++id)
      if (levels.GetStage(id, 1).stageType == Selvarin::Database::Tables::StageType::GemLevel) player.level = id;
    player.stage = 1;
    PlayerDataService::GetInstance(0).UpdatePlayer(player);
  }
  BotSession s(dir.Path(), 5);
  Selvarin::Analytics::SelvarinAnalyticsData::NumberOfGamesSoFar = 1;  // so the gem level is not skipped
  ASSERT_TRUE(s.game.WaitForMenu());
  ASSERT_TRUE(s.game.Game()->IsGemLevel());
  ASSERT_TRUE(s.game.RunUntil([&] { return s.game.Game()->isGameStarted; }, 60 * 10));
  std::vector<Platform::Object*> tagged;
  Platform::Engine::Current().FindAllWithTag("StackGenerator", tagged);
  Selvarin::Game::World::CoinBoxGenerator* boxes = nullptr;
  for (auto* o : tagged)
    if (auto* g = o->GetComponent<Selvarin::Game::World::CoinBoxGenerator>()) boxes = g;
  ASSERT_NE(boxes, nullptr);
  std::map<int, int> burst, made;
  const auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  ASSERT_TRUE(s.game.RunUntil([&] {
    if (end->IsGameFinished()) return true;
    burst.clear();
    made.clear();
    for (const auto& o : boxes->CreatedBoxes())
      if (auto* box = o ? o->GetComponent<Selvarin::Game::World::CoinBoxController>() : nullptr) {
        ++made[box->Size()];
        if (box->IsExploding()) ++burst[box->Size()];
      }
    return false;
  }, 60 * 35));
  for (const int size : {1, 2, 3}) {
    SCOPED_TRACE(size);
    EXPECT_GT(burst[size], 0) << made[size] << " made";
  }
  EXPECT_GT(burst[1] + burst[2] + burst[3], 20) << "the bot keeps bursting";
}

}  // namespace
