// The end of a run and its rewards, headless through the real scenes: the finish, the end
// dialogs and their widgets, coin boxes and multiplier gates.
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "analytics/AnalyticsData.h"
#include "platform/core/DiskWriter.h"
#include "characters/ActionController.h"
#include "characters/AiController.h"
#include "characters/CharacterGameLogic.h"
#include "content/GameSession.h"
#include "content/scenes/EndDialogScenes.h"
#include "content/world/WorldTemplates.h"
#include "managers/EndDialogManagers.h"
#include "core/EndGameManager.h"
#include "ads/AdMediationObjectScript.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "core/SceneLoader.h"
#include "platform/core/Engine.h"
#include "world/CoinBoxController.h"
#include "world/CollectibleItemGenerator.h"
#include "world/PlatformController.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/Sqlite.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Templates.h"
#include "platform/anim/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "platform/ui/Canvas.h"
#include "ui/RankingBox.h"
#include "ui/RewardWidgets.h"
#include "world/MultiplierGateController.h"

namespace {

using Platform::PointerAction;
using Selvarin::Analytics::AnalyticsData;
using Selvarin::Database::AnalyticsDataService;
using Selvarin::Database::PlayerDataService;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::LevelCompleteManager;
using Selvarin::Game::Managers::LooseDialogManager;
using Selvarin::Game::Managers::SelvarinGameManager;
using Selvarin::Game::Managers::WinState;
using Selvarin::Game::World::MultiplierGateController;
using Selvarin::Game::World::MultiplierGateType;

// A gate on the level's floor, as the floor's generator would place it.
// A finger on the middle of a widget, down and up, as a player taps it.
void Tap(Testing::GameSession& game, const Platform::Component& widget) {
  // The centre comes from the widget's ScreenRect, so the widget's object must carry a
  // RectTransform; without one the result of GetComponent could not be used here.
  const Platform::Vec2 c = widget.GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect().Center();
  const auto& facts = Platform::Device::Facts();
  // Touch takes fractions of the screen with y running the other way from ScreenRect. On a screen
  // 1000 high, a centre at y 250 becomes 0.75.
  const Platform::Vec2 at{c.x / facts.screenWidth, 1 - c.y / facts.screenHeight};
  game.Touch(PointerAction::Down, at);
  // Frames run between down and up so that the press and the release reach the widget as two
  // separate steps, and two more let the tap take effect before the caller looks.
  game.RunFrames(2);
  game.Touch(PointerAction::Up, at);
  game.RunFrames(2);
}

// The balance is read from the player service on each call, so two calls around a tap give what
// that tap paid.
int Coins() { return PlayerDataService::GetInstance(0).GetPlayerCoin(); }

// The events come back in the order of the log, so back() is the latest one. Without a log file no
// line is read and the list is empty. The ordered JSON type keeps the parameters in the order they
// were written, which one test below compares.
std::vector<nlohmann::ordered_json> Events(const std::filesystem::path& dir, const std::string& name) {
  std::vector<nlohmann::ordered_json> found;
  Platform::DiskWriter::Shared().Drain();  // the lines are written off the frame thread
  std::ifstream in(dir / "analytics" / "metrics.jsonl");
  for (std::string line; std::getline(in, line);) {
    auto json = nlohmann::ordered_json::parse(line);
    // A line of the kind "event" that lacks an "event" key gets a null there, which equals no
    // name, so it is passed over rather than throwing.
    if (json["kind"] == "event" && json["event"] == name) found.push_back(json);
  }
  return found;
}

// A race that ends with the first finisher; the run counted 30 pickups and 2 landed punches.
bool FinishRace(Testing::GameSession& game, WinState first) {
  // False means either that the run did not start or that the dialog for this result did not open
  // in time, so callers assert on it before they touch the dialog.
  if (!game.StartRun()) return false;
  game.RunFrames(60);
  // The counters are set after the second of running and right before the finish, so whatever the
  // run really collected is overwritten. The rewards are then fixed: 30 + 10 x 2 + 100 = 150 for a
  // win and 30 + 10 x 2 + 25 = 75 for a loss.
  AnalyticsData::EatCount = 30;
  AnalyticsData::HitOtherCount = 2;
  AnalyticsData::HitByOtherCount = 1;
  game.Game()->GameFinished(first);
  // The wait is for the dialog that belongs to the result: the level complete manager for a win,
  // the loose dialog manager for a loss.
  const bool open = game.RunUntil([&] { return first == WinState::Win ? LevelCompleteManager::GetInstance() != nullptr
                                                                      : LooseDialogManager::GetInstance() != nullptr; },
                                  60 * 5);
  game.RunFrames(2);  // the dialog's scene has started
  return open;
}

// The next level scene in menu mode, after an end dialog has led back to it.
bool BackInTheMenu(Testing::GameSession& game, const Platform::Ref<SelvarinGameManager>& old) {
  // The old manager has to be gone before the new one counts, otherwise the finished race would
  // pass for the next level. That is why callers take their Ref to the manager before they tap the
  // button that leaves the dialog.
  return game.RunUntil([&] { return !old && game.Game(); }, 60 * 10) && game.WaitForMenu();
}

// Two plain numbers are copied out, so the result still tells the old place after a win has moved
// the player on.
std::pair<int, int> LevelAndStage() {
  const auto& player = PlayerDataService::GetInstance(0).GetPlayer();
  return {player.level, player.stage};
}

// The stage after `where`: the next stage of the level, or the next level's first.
std::pair<int, int> NextStage(std::pair<int, int> where, int stages) {
  // With 3 stages in a level, (4, 2) leads to (4, 3), and (4, 3) leads to (5, 1).
  return where.second < stages ? std::pair(where.first, where.second + 1) : std::pair(where.first + 1, 1);
}

// The shipped database as the player's save with seven dumbbells per level: the counts below
// are written in sevens, whatever the shipped content uses.
void SevenPerLevel(const std::filesystem::path& dir) {
  const std::filesystem::path file = dir / "database.db";
  // This has to run on a fresh folder and before a session is opened on it: copy_file throws when
  // the save is already there.
  std::filesystem::copy_file(std::filesystem::path(DD_PACKAGED_DIR) / "database_release.db", file);
  // The connection is a temporary, so it is gone at the end of this statement, before a session
  // opens the same file.
  Selvarin::Database::Sqlite::Database(file).Exec("UPDATE GameData SET DumbbellPerLevel = 7");
}

// A race scene must be running, since the gate is put into the scene of the current game manager.
// The floor's generator is bypassed, which matters to the tests that read its gate count.
MultiplierGateController& GateAt(Platform::Vec3 at, MultiplierGateType type, int count, bool video) {
  auto& level = SelvarinGameManager::GetInstance()->GetObject().GetScene();
  auto& gate = *Platform::Templates::Instantiate(Platform::Templates::Find(Content::kMultiplierGateTemplate), level, at)
                    .GetComponent<MultiplierGateController>();
  // Initialize takes these three in the reverse order of GateAt's own parameters.
  gate.Initialize(video, count, type);
  return gate;
}

// Each kind of gate run into at level 2 (seven dumbbells a level): the change lands 0.3 s after
// the touch, never below zero, and the gate is gone a second later.
TEST(EndGameTest, APlayerRunningIntoAGateGetsItsEffectAfterAMoment) {
  struct Case {
    MultiplierGateType type;
    // The player enters the gate with 14 dumbbells; `after` is what must be left.
    int count, after;
  };
  // From 14, x3 adds two more times 14 and gives 42, and ÷2 leaves 7. Minus 3 takes three levels
  // of 7, which is 21 and more than the player has, so the count stops at 0.
  for (const Case c : {Case{MultiplierGateType::Multiply, 3, 14 + 28}, Case{MultiplierGateType::Divide, 2, 14 - 7},
                       Case{MultiplierGateType::Minus, 3, 0}}) {
    SCOPED_TRACE(MultiplierGateController::Label(c.type, c.count));
    Testing::TempDir dir;
    SevenPerLevel(dir.Path());
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    game.RunFrames(30);  // a dumbbell within reach of the start spot is picked up first
    auto* player = game.Game()->RealPlayer;
    // The change is the difference to 14, so the count is exactly 14 however many dumbbells were
    // picked up in the frames before.
    player->ActionController->ChangeCharacterMuscle(14 - player->CharacterInGameData().CollectedItemCount);
    game.RunFrames(2);
    // Right where the player's punch trigger is, in front of it.
    const Platform::Vec3 p = player->ActionController->punchCollider->GetTransform().Position();
    auto& gate = GateAt({p.x, 0.5f, p.z}, c.type, c.count, false);
    // The gate's object is destroyed during the test. This Ref turns empty then and can still be
    // asked, while the plain reference must not be used after that point.
    const Platform::Ref<MultiplierGateController> standing(gate);
    ASSERT_TRUE(game.RunUntil([&] { return gate.IsExploding(); }, 30));
    const double touched = Platform::Time::Now();
    // All three cases end on a number other than 14, so a changed count is proof that the effect
    // has landed.
    ASSERT_TRUE(game.RunUntil([&] { return player->CharacterInGameData().CollectedItemCount != 14; }, 60));
    EXPECT_NEAR(Platform::Time::Now() - touched, 0.3, 0.05);
    EXPECT_EQ(player->CharacterInGameData().CollectedItemCount, c.after);
    EXPECT_GT(gate.destroyParticles->ParticleCount(), 0u) << "the gate bursts";
    const double burst = Platform::Time::Now();
    ASSERT_TRUE(game.RunUntil([&] { return !standing; }, 120));
    EXPECT_NEAR(Platform::Time::Now() - burst, 1, 0.05);
  }
}

}  // namespace

namespace {

// Three wins make a band: eight wins' worth of thirds added as floats, then the ninth. The band
// after it is the next whole one, and a loss and a win come back to exactly that number.
TEST(EndGameTest, TheDifficultyMovesByExactThirdsPastTheFirstBands) {
  Testing::TempDir dir;
  // The sum is built by repeated float addition, so it carries the rounding of eight separate wins
  // instead of being the nearest float to 8/3.
  float eightWins = 0;
  for (int i = 0; i < 8; ++i) eightWins += 1.0f / 3;
  {
    const std::filesystem::path file = dir.Path() / "database.db";
    std::filesystem::copy_file(std::filesystem::path(DD_PACKAGED_DIR) / "database_release.db", file);
    // Nine significant digits are enough to bring a float back unchanged from text, so the save
    // holds this very sum with its rounding.
    Selvarin::Database::Sqlite::Database(file).Exec("UPDATE PlayerAnalytics SET LevelDifficulty = " +
                                                    fmt::format("{:.9g}", eightWins));
  }
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  auto& analytics = AnalyticsDataService::GetInstance(0);
  // About 2.67 reads as band 2: the band is the whole part of the difficulty.
  ASSERT_EQ(analytics.GetLevelDifficulty(), 2);
  struct Race {
    WinState result;
    // The event names the band the race was run in, while bandAfter is the number once the result
    // has counted. Here "easy" goes with band 2 and "medium" with band 3.
    const char* bandBefore;
    int bandAfter;
  };
  int races = 0;
  // The difficulty goes from about 2.67 to 3, back to about 2.67 and to 3 again, so the bands
  // after the races are 3, 2 and 3.
  for (const Race race : {Race{WinState::Win, "easy", 3}, Race{WinState::Loose, "medium", 2}, Race{WinState::Win, "easy", 3}}) {
    SCOPED_TRACE(++races);
    ASSERT_TRUE(FinishRace(game, race.result));
    const Platform::Ref<SelvarinGameManager> old(game.Game());
    // All three races log to the same folder, so the latest finish is the one that belongs to this
    // race.
    EXPECT_EQ(Events(dir.Path(), "level_finish").back()["params"]["level_diff"], race.bandBefore);
    EXPECT_EQ(analytics.GetLevelDifficulty(), race.bandAfter);
    if (race.result == WinState::Win) {
      // No tolerance is allowed, because a sum that ended just below 3 would still read as band 2.
      EXPECT_EQ(analytics.GetPlayerAnalytics().levelDifficulty, 3.0f) << "exactly";
    }
    // The continue button leads back to the menu, from where the next turn of the loop starts its
    // race.
    Tap(game, race.result == WinState::Win ? *LevelCompleteManager::GetInstance()->levelCompleteContinueController
                                           : *LooseDialogManager::GetInstance()->continueController);
    ASSERT_TRUE(BackInTheMenu(game, old));
  }
}

TEST(EndGameTest, AWinPaysTheRaceFormulaThroughContinueAndMovesThePlayerOn) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  // The place and the stage count are noted before the race, since the win itself moves the player
  // on.
  const auto where = LevelAndStage();
  const int stages = Selvarin::Database::LevelDataService::GetInstance(0).GetLastLevel().stageCount;
  ASSERT_TRUE(FinishRace(game, WinState::Win));
  const Platform::Ref<SelvarinGameManager> race(game.Game());
  // This is read with the dialog already open, so the differences below show what the button pays.
  const int before = Coins();
  auto* dialog = LevelCompleteManager::GetInstance();
  EXPECT_TRUE(dialog->ordinaryLevelCompleteDialog->ActiveSelf());
  EXPECT_FALSE(dialog->gemLevelCompleteDialog->ActiveSelf());
  EXPECT_EQ(dialog->levelCompleteContinueController->text->GetText(), "150 coins") << "30 + 10 x 2 + 100";
  EXPECT_EQ(GameState::GetCurrentState(), Selvarin::Game::Managers::GameStateType::InEndGame);

  // A second racer reaching the finish now changes nothing.
  race->GameFinished(WinState::Loose);
  // These frames give a second dialog the time to open, if the late finisher were to cause one.
  game.RunFrames(90);
  EXPECT_EQ(LooseDialogManager::GetInstance(), nullptr);

  Tap(game, *dialog->levelCompleteContinueController);
  Tap(game, *dialog->levelCompleteContinueController);  // a second tap pays nothing more
  // The balance is compared right after the taps and once more in the menu, so a payment repeated
  // on the way back would show as well.
  EXPECT_EQ(Coins(), before + 150);
  ASSERT_TRUE(BackInTheMenu(game, race));
  EXPECT_EQ(Coins(), before + 150);
  EXPECT_EQ(NextStage(where, stages), LevelAndStage()) << "one stage on";

  // The figures match the counters that FinishRace set, which shows that the race's counts were
  // added to the stored analytics.
  const auto figures = AnalyticsDataService::GetInstance(0).GetPlayerAnalytics();
  EXPECT_EQ(figures.winStreak, 1);
  EXPECT_EQ(figures.eatCount, 30);
  EXPECT_EQ(figures.hitOtherCount, 2);
  EXPECT_EQ(figures.hitByOtherCount, 1);
  EXPECT_EQ(AnalyticsDataService::GetInstance(0).GetLevelAnalytics(1).startCount, 1);
  const auto finishes = Events(dir.Path(), "level_finish");
  ASSERT_EQ(finishes.size(), 1u) << "one finish, whoever comes second";
  const auto& params = finishes[0]["params"];
  EXPECT_EQ(params["result"], "win");
  EXPECT_EQ(params["progress"], 100);
  EXPECT_EQ(params["punch_other_count"], 2);
  EXPECT_EQ(params["punch_by_other_count"], 1);
  EXPECT_EQ(params["collected_dumbbell_count"], 30);
  EXPECT_NEAR(params["time"].get<double>(), 4, 1) << "the tap to the win dialog";
  // Other parameters may come first, but the event has to end with these eight in this order. The
  // keys are gathered in their written order for that.
  std::vector<std::string> tail;
  for (auto it = params.begin(); it != params.end(); ++it) tail.push_back(it.key());
  const std::vector<std::string> order{"result", "time", "progress", "continue", "interstitial_viewed",
                                       "punch_other_count", "punch_by_other_count", "collected_dumbbell_count"};
  // Without this check a shorter list would make the iterator below point before the beginning.
  ASSERT_GE(tail.size(), order.size());
  EXPECT_EQ(std::vector<std::string>(tail.end() - static_cast<long>(order.size()), tail.end()), order);
}

TEST(EndGameTest, ALossPaysAQuarterOfTheBonusKeepsTheStageAndLowersTheDifficultyByAThird) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  // The step of one race follows from this setting: with 3 wins to a band, a result moves the
  // difficulty by a third.
  Selvarin::Database::MainDataService::GetInstance(0).GetConnection().Exec(
      "UPDATE GameData SET RepeatedWinToIncreaseDifficulty = 3");
  auto figures = AnalyticsDataService::GetInstance(0).GetPlayerAnalytics();
  // 1.5 lies inside band 1, so a loss to about 1.17 stays clear of a band's edge. The new value
  // must be stored before the race is run.
  figures.levelDifficulty = 1.5f;
  Selvarin::Database::MainDataService::GetInstance(0).Update(figures);
  const auto where = LevelAndStage();
  ASSERT_TRUE(FinishRace(game, WinState::Loose));
  const Platform::Ref<SelvarinGameManager> race(game.Game());
  const int before = Coins();
  auto* dialog = LooseDialogManager::GetInstance();
  EXPECT_EQ(dialog->continueController->text->GetText(), "75 coins") << "30 + 10 x 2 + 25";
  // Three times the 75 coins of the plain button.
  EXPECT_EQ(dialog->x3CoinController->CoinToGet(), 225);
  // The stored value is a float and the expected one a double, hence the small tolerance.
  EXPECT_NEAR(AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().levelDifficulty, 1.5 - 1.0 / 3, 1e-4);
  EXPECT_EQ(AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().winStreak, 0);
  Tap(game, *dialog->continueController);
  ASSERT_TRUE(BackInTheMenu(game, race));
  EXPECT_EQ(Coins(), before + 75);
  EXPECT_EQ(LevelAndStage(), where) << "the same stage again";
  const auto stage = Events(dir.Path(), "stage_finish");
  const auto level = Events(dir.Path(), "level_finish");
  ASSERT_EQ(level.size(), 1u);
  ASSERT_FALSE(stage.empty());
  // The player is still on the first floor, so both the coins and the progress show a race lost
  // early.
  EXPECT_EQ(stage.back()["params"]["progress"], 0);
  EXPECT_EQ(level[0]["params"]["result"], "lose");
  EXPECT_EQ(level[0]["params"]["level_diff"], "very_easy") << "the band before the run";
  // The stage's finish must not carry a later time than the finish of the level it belongs to.
  EXPECT_LE(stage.back()["time"].get<double>(), level[0]["time"].get<double>());
}

}  // namespace

namespace {

// Taps through the end of a won race: continue, and past the offer of a coming gem level.
bool WinAndContinue(Testing::GameSession& game) {
  // False when the race did not end in a win dialog or the menu did not come back.
  if (!FinishRace(game, WinState::Win)) return false;
  const Platform::Ref<SelvarinGameManager> race(game.Game());
  auto* dialog = LevelCompleteManager::GetInstance();
  Tap(game, *dialog->levelCompleteContinueController);
  // Two things can follow the tap: the scene changes or the gem level offer opens. The instance is
  // checked first because `dialog` may no longer be read once its scene is gone.
  game.RunUntil([&] { return !LevelCompleteManager::GetInstance() || dialog->gemLevelDialog->ActiveSelf(); }, 60 * 4);
  // The wait can have ended for either reason or by running out of frames, so both conditions are
  // asked again before the offer's Skip button is tapped.
  if (LevelCompleteManager::GetInstance() && dialog->gemLevelDialog->ActiveSelf())
    Tap(game, *dialog->gemLevelDialog->GetTransform().Find("Card")->Find("Skip")->GetObject().GetComponent<Platform::Ui::Button>());
  return BackInTheMenu(game, race);
}

TEST(EndGameTest, TheConfiguredRunOfWinsRaisesTheDifficultyBand) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  Selvarin::Database::MainDataService::GetInstance(0).GetConnection().Exec(
      "UPDATE GameData SET RepeatedWinToIncreaseDifficulty = 3");
  for (int win = 1; win <= 3; ++win) {
    // Asked before each win, so the band has to stay at 0 through the first two and may move only
    // with the third.
    EXPECT_EQ(AnalyticsDataService::GetInstance(0).GetLevelDifficulty(), 0) << "before win " << win;
    ASSERT_TRUE(WinAndContinue(game)) << "win " << win;
  }
  EXPECT_EQ(AnalyticsDataService::GetInstance(0).GetLevelDifficulty(), 1);
  const auto figures = AnalyticsDataService::GetInstance(0).GetPlayerAnalytics();
  // Nothing interrupts the three wins, so the running streak and the longest one are equal.
  EXPECT_EQ(figures.winStreak, 3);
  EXPECT_EQ(figures.maxWinStreak, 3);
}

// The lose dialog's x3 offer: a video closed before its end pays nothing and leaves the
// dialog usable; the continue button then pays the plain coins.
TEST(EndGameTest, ACancelledRewardedVideoPaysNothing) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(FinishRace(game, WinState::Loose));
  const Platform::Ref<SelvarinGameManager> race(game.Game());
  auto* dialog = LooseDialogManager::GetInstance();
  // Taken before the offer is tapped, so it serves both checks below: unchanged after the
  // cancelled video, 75 more after the continue button.
  const int before = Coins();
  Tap(game, *dialog->x3CoinController);
  // The flag is up from the tap on, before the video shows, and must be down again after the
  // cancelling; otherwise the dialog would still count as busy with a reward.
  EXPECT_TRUE(GameState::IsGettingReward);
  ASSERT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 10));
  game.RunFrames(30);
  // The close button belongs to the ad's overlay and not to the dialog, so it can be asked for
  // only while the ad is showing.
  Tap(game, Platform::CurrentAdOverlay()->CloseButton());
  ASSERT_TRUE(game.RunUntil([] { return !Platform::Services::LocalAds().IsShowingAd(); }, 60));
  // The wait leaves room for a payment that arrives late.
  game.RunFrames(60 * 3);
  EXPECT_EQ(Coins(), before) << "no coins for a cancelled video";
  EXPECT_FALSE(GameState::IsGettingReward);
  // The same instance means that the scene was not loaded again.
  EXPECT_EQ(LooseDialogManager::GetInstance(), dialog) << "the dialog stays";
  Tap(game, *dialog->continueController);
  ASSERT_TRUE(BackInTheMenu(game, race));
  EXPECT_EQ(Coins(), before + 75);
}

TEST(EndGameTest, TheWheelPaysTheSegmentUnderItsPointerOnce) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(FinishRace(game, WinState::Win));
  const Platform::Ref<SelvarinGameManager> race(game.Game());
  auto* dialog = LevelCompleteManager::GetInstance();
  auto& wheel = *dialog->spinWheelEol;
  auto& spinning = *wheel.GetObject().GetComponent<SelvarinKit::Menu::WheelAnimation>();
  // The angle is compared over 20 frames to show that the wheel is moving before the claim; a
  // wheel at rest would make the later check on the stopped angle worthless.
  const float a0 = spinning.Angle();
  game.RunFrames(20);
  EXPECT_NE(spinning.Angle(), a0) << "the wheel spins";
  const int before = Coins();
  // The claim button is not part of the wheel but sits beside it under the same parent, where it
  // is found by its name.
  Platform::Component* claim = wheel.GetObject().GetTransform().Parent()->Find("Claim")->GetObject().GetComponent<Platform::Ui::Button>();
  Tap(game, *claim);
  Tap(game, *claim);  // the second tap starts no second video
  const float stopped = spinning.Angle();
  // The expected multiplier is worked out from the angle the wheel stopped at, apart from the
  // wheel's own answer, so the two can be compared.
  const int multiplier = Content::kWheelSegments[spinning.SegmentAt(stopped)];
  EXPECT_EQ(wheel.Multiplier(), multiplier);
  // The base is the 150 coins of the won race; a segment of 3 would pay 450.
  EXPECT_EQ(wheel.Reward(), 150 * multiplier);
  // The continue button is tapped while the claim is under way. If it paid too, the balance below
  // would be 150 coins too high.
  Tap(game, *dialog->levelCompleteContinueController);  // one reward flow at a time
  ASSERT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 10));
  EXPECT_EQ(spinning.Angle(), stopped) << "the pointer stays on its segment";
  ASSERT_TRUE(game.RunUntil([] { return !Platform::Services::LocalAds().IsShowingAd(); }, 60 * 10));  // watched to the end
  game.RunFrames(5);
  EXPECT_EQ(Coins(), before + 150 * multiplier);
  // No further tap is needed: the claimed reward itself leads on to the next level's menu.
  ASSERT_TRUE(BackInTheMenu(game, race));
  // Some seconds pass in the menu so that a second payment or a second video would have time to
  // appear.
  game.RunFrames(60 * 4);
  EXPECT_EQ(Coins(), before + 150 * multiplier) << "paid once";
  EXPECT_FALSE(Platform::Services::LocalAds().IsShowingAd()) << "no second video";
}

// A win climbs the world ranking by the level's floors (100 m each), counted up on the fixed
// row; the continue button's coins then fly to the dialog's coin counter.
TEST(EndGameTest, AWinClimbsTheRankingByItsFloorsAndTheContinueCoinsFlyToTheCounter) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(FinishRace(game, WinState::Win));
  // The floors are counted from the loaded level, so the expected height and rank follow the
  // content: 3 floors would give 300 m and rank 4,999,997.
  const int floors = static_cast<int>(Selvarin::Game::Managers::LevelData::GetInstance()->platformDetails.size());
  ASSERT_GT(floors, 1);
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayer().highScore, floors * Selvarin::Game::Managers::kMetresPerFloor);
  auto* dialog = LevelCompleteManager::GetInstance();
  auto& ranking = *dialog->rankingBox;
  // The fixed row begins with the old rank and height and counts up, while the player's row in the
  // list already holds the new rank.
  auto& fixed = *ranking.realPlayerRankingItem;
  EXPECT_TRUE(fixed.GetObject().ActiveInHierarchy());
  EXPECT_EQ(fixed.rankText->GetText(), "#5000000");
  EXPECT_EQ(fixed.scoreText->GetText(), "0 m");
  EXPECT_EQ(ranking.PlayerRow()->Rank(), 5'000'000 - floors);
  // Once the counting has settled, the fixed row is hidden and the row in the list shows the
  // result in its place.
  ASSERT_TRUE(game.RunUntil([&] { return ranking.IsSettled(); }, 60 * 6));
  EXPECT_FALSE(fixed.GetObject().ActiveInHierarchy()) << "landed in its place";
  EXPECT_EQ(ranking.PlayerRow()->scoreText->GetText(), std::to_string(floors * 100) + " m");

  auto& next = *dialog->levelCompleteContinueController;
  auto& coins = *next.uiParticleSystem;
  const auto* icon = dialog->currentCoinsController->coinImage->GetComponent<Platform::Ui::RectTransform>();
  Tap(game, next);
  EXPECT_TRUE(coins.IsPlaying());
  // The 150 coins of the button divided by ten.
  EXPECT_EQ(coins.LerpParticleCount, 15) << "a coin for every ten";
  EXPECT_EQ(coins.Destination, dialog->currentCoinsController->coinImage);
  // Gives the distance from one flying coin to the counter's icon in screen pixels. Particle
  // positions are in canvas units from the middle of the particle system, so they are scaled
  // before they are taken off the vector between the two centres.
  const auto ToIcon = [&](int particle) {
    const auto* own = coins.GetObject().GetComponent<Platform::Ui::RectTransform>();
    const float pixelsPerUnit = own->OwningCanvas()->ScaleFactor();
    return glm::length(icon->ScreenRect().Center() - own->ScreenRect().Center() - coins.ParticlePosition(particle) * pixelsPerUnit);
  };
  // Measured right after the tap, as the length the first coin still has to fly; 20 frames later
  // less than half of it may be left.
  const float start = ToIcon(0);
  game.RunFrames(20);
  EXPECT_GT(coins.Flying(), 1);
  EXPECT_LT(ToIcon(0), start * 0.5f) << "the first coin is well on its way to the counter";
}

TEST(EndGameTest, ALossOnTheGroundFloorKeepsTheBestHeightAndShowsTheListWithoutCounting) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(FinishRace(game, WinState::Loose));
  game.RunFrames(2);
  // No floor was climbed, so the best height stays at 0 and the rank below stays at its starting
  // value.
  EXPECT_EQ(PlayerDataService::GetInstance(0).GetPlayer().highScore, 0);
  auto& ranking = *LooseDialogManager::GetInstance()->rankingBox;
  // With no climb to show, the list is settled from the start and the fixed row stays hidden.
  EXPECT_TRUE(ranking.IsSettled());
  EXPECT_FALSE(ranking.realPlayerRankingItem->GetObject().ActiveInHierarchy());
  EXPECT_EQ(ranking.PlayerRow()->Rank(), 5'000'000);
  EXPECT_EQ(ranking.Rows().back(), ranking.PlayerRow()) << "nobody below the last place";
}

}  // namespace

namespace {

TEST(EndGameTest, GatesChangeTheDumbbellsByTheirKind) {
  struct Case {
    MultiplierGateType type;
    // The racer's holding is level times perLevel; `change` is what the gate adds to it or takes
    // from it.
    int count, level, perLevel, change;
    const char* label;
  };
  // At level 4 with 7 a level, x3 adds twice 28, which is 56. At level 7, ÷2 leaves 24 of 49 and
  // so takes 25. Plus and minus count whole levels: 5 x 7 = 35 and 3 x 7 = 21. The 21 is more than
  // the 7 held at level 1, so Reward itself does not stop at zero.
  for (const Case& c : {Case{MultiplierGateType::Multiply, 3, 4, 7, 56, "x3"}, Case{MultiplierGateType::Divide, 2, 7, 7, -25, "÷2"},
                        Case{MultiplierGateType::Minus, 3, 1, 7, -21, "-3"}, Case{MultiplierGateType::Plus, 5, 2, 7, 35, "+5"}}) {
    EXPECT_EQ(MultiplierGateController::Reward(c.type, c.count, c.level, c.perLevel), c.change) << c.label;
    EXPECT_EQ(MultiplierGateController::Label(c.type, c.count), c.label);
  }
}

// The player and an opponent run into one gate in the same step: one of them gets it, and the
// floor counts one gate fewer.
TEST(EndGameTest, OnlyOneOfTwoRacersTouchingAGateAtOnceGetsIt) {
  Testing::TempDir dir;
  SevenPerLevel(dir.Path());
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto* generator = Selvarin::Game::Managers::LevelData::GetInstance()
                        ->platformDetails.at(0).platformController->collectibleItemGenerator.Get();
  generator->maxMultiplierGate = -100;  // the floor spawns no gate of its own meanwhile
  game.RunFrames(30);
  auto* player = game.Game()->RealPlayer;
  auto& rival = *game.Game()->AiGameLogics().at(1);
  // The rival must stay where the test puts it, so its own steering is switched off first.
  rival.AiController->Deactivate();
  // Both racers' punch triggers on the same spot in front of the player, the rival beside it.
  const Platform::Vec3 p = player->ActionController->punchCollider->GetTransform().Position();
  Platform::Transform& body = rival.Character->GetTransform();
  // The rival stands 0.6 to the side with the player's rotation, which puts its punch trigger 0.6
  // beside the player's. The gate goes in at 0.3, halfway between them, so both reach it in the
  // same step.
  body.SetPositionAndRotation(player->Character->GetTransform().Position() + Platform::Vec3(0.6f, 0, 0),
                              player->Character->GetTransform().Rotation());
  game.RunFrames(1);
  // GateAt does not raise the generator's count, yet a gate that is taken lowers it. The expected
  // number at the end is therefore one below this, although it is read before the gate is placed.
  const int gates = generator->multiplierGateCount;
  const int mine = player->CharacterInGameData().CollectedItemCount, theirs = rival.CharacterInGameData().CollectedItemCount;
  GateAt({p.x + 0.3f, 0.5f, p.z}, MultiplierGateType::Plus, 100, false);
  game.RunFrames(40);
  // Plus 100 at seven a level is worth 700. The test asks for at least that much, since a racer
  // may also pick up single dumbbells in these 40 frames.
  const bool playerGot = player->CharacterInGameData().CollectedItemCount >= mine + 700;
  const bool rivalGot = rival.CharacterInGameData().CollectedItemCount >= theirs + 700;
  // Two unequal booleans rule out both failures at once: that both racers were paid and that
  // neither was.
  EXPECT_NE(playerGot, rivalGot) << "exactly one of them";
  EXPECT_EQ(generator->multiplierGateCount, gates - 1);
}

// A video gate touched, its video cancelled, touched and cancelled again, then watched: the
// floor keeps counting the gate while it stands, so it never holds more gates than it may.
TEST(EndGameTest, APlayerWhoCancelsAGatesVideoKeepsHisDumbbellsAndTheGateStandsAndCounts) {
  Testing::TempDir dir;
  // The file has to be in the folder before the session starts. The short loading time and the
  // one-second ad keep the three videos of this test brief.
  std::ofstream(dir.Path() / "services.json")
      << R"({"ads": {"consent": "not_applicable", "fill_rate": 1, "load_seconds": 0.2, "ad_seconds": 1}})";
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.StartRun());
  auto* generator = Selvarin::Game::Managers::LevelData::GetInstance()
                        ->platformDetails.at(0).platformController->collectibleItemGenerator.Get();
  ASSERT_NE(generator, nullptr);
  generator->maxMultiplierGate = -100;  // the floor spawns no gate of its own meanwhile
  auto videoReady = [] { return Selvarin::Advertising::AdMediationObjectScript::GetInstance()->IsRewardVideoReady(); };
  // A video must be ready before the gate is placed, since the badge checked below depends on it.
  ASSERT_TRUE(game.RunUntil(videoReady, 60 * 10));
  auto* player = game.Game()->RealPlayer;
  Platform::Transform& body = player->Character->GetTransform();
  const Platform::Vec3 standing = body.Position();
  const int count = player->CharacterInGameData().CollectedItemCount;
  const Platform::Vec3 p = player->ActionController->punchCollider->GetTransform().Position();
  // A gain far beyond what the racer might pick up meanwhile (the opponents drop dumbbells nearby).
  auto& gate = GateAt({p.x, 0.5f, p.z}, MultiplierGateType::Plus, 100, true);
  EXPECT_TRUE(gate.advIcon->ActiveSelf()) << "a video is ready: the badge shows";
  // Read with the gate already standing, so the count must hold this value through both cancelled
  // videos and fall by one when the gate is taken.
  const int gates = generator->multiplierGateCount;
  // Steps out of the gate and back into it, as a player running round would.
  auto touchAgain = [&] {
    // Ten frames at a distance end the contact, so that the return counts as a new touch. No
    // frames run after the return; the caller's next wait does that.
    body.SetPosition(standing + Platform::Vec3(8, 0, 0));
    game.RunFrames(10);
    body.SetPosition(standing);
  };
  for (int cancelled = 1; cancelled <= 2; ++cancelled) {
    SCOPED_TRACE(cancelled);
    // After a cancelled video the next one has to load first, otherwise the new touch would have
    // nothing to show.
    ASSERT_TRUE(game.RunUntil(videoReady, 60 * 10));
    // The first touch needs no help, because the gate was placed right on the player's punch
    // trigger.
    if (cancelled > 1) touchAgain();
    ASSERT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 10));
    // While the video runs the gate counts as taken; only the cancelling gives it back.
    EXPECT_TRUE(gate.IsExploding());
    game.RunFrames(10);
    Tap(game, Platform::CurrentAdOverlay()->CloseButton());
    ASSERT_TRUE(game.RunUntil([] { return !Platform::Services::LocalAds().IsShowingAd(); }, 60));
    game.RunFrames(30);
    EXPECT_FALSE(gate.IsExploding()) << "the gate can be taken again";
    // This save keeps the shipped number of dumbbells per level, so the bound is the smallest gain
    // that Plus 100 can bring, one dumbbell for each level.
    EXPECT_LT(player->CharacterInGameData().CollectedItemCount, count + 100) << "the cancelled gate paid nothing";
    EXPECT_EQ(generator->multiplierGateCount, gates) << "the gate still stands on its floor and counts";
  }
  // Watched to its end the third time: the gate pays and leaves its floor's count.
  ASSERT_TRUE(game.RunUntil(videoReady, 60 * 10));
  touchAgain();
  ASSERT_TRUE(game.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 10));
  ASSERT_TRUE(game.RunUntil([] { return !Platform::Services::LocalAds().IsShowingAd(); }, 60 * 3));
  // Long enough for the effect, which lands a moment after the gate is taken.
  game.RunFrames(40);
  EXPECT_GE(player->CharacterInGameData().CollectedItemCount, count + 100);
  EXPECT_EQ(generator->multiplierGateCount, gates - 1);
}

}  // namespace

namespace {

// After a race, the first designed gem level opened as the end dialogs open the next stage.
bool OpenGemLevel(Testing::GameSession& game) {
  if (!game.StartRun()) return false;
  auto& levels = Selvarin::Database::LevelDataService::GetInstance(0);
  // A copy is changed here; the stored player changes only with UpdatePlayer below, which must
  // come before the menu is loaded.
  auto player = PlayerDataService::GetInstance(0).GetPlayer();
  // The search looks at the first stage of levels 1 to 34 and stops at the first gem level. If
  // none is found, the player's level stays as it was and the check at the end returns false.
  for (int id = 1; id <= 34; ++id)
    if (levels.GetStage(id, 1).stageType == Selvarin::Database::Tables::StageType::GemLevel) {
      player.level = id;
      break;
    }
  player.stage = 1;
  PlayerDataService::GetInstance(0).UpdatePlayer(player);
  Selvarin::Game::Managers::SceneLoader::LoadMenu();
  // The load gets two frames to take hold before the wait for the menu begins.
  game.RunFrames(2);
  return game.WaitForMenu() && game.Game()->IsGemLevel();
}

Selvarin::Game::World::CoinBoxGenerator* BoxGenerator() {
  std::vector<Platform::Object*> tagged;
  Platform::Engine::Current().FindAllWithTag("StackGenerator", tagged);
  // The tag does not tell which kind of generator an object carries, so the first one with the
  // coin box component is taken; null when there is none.
  for (auto* o : tagged)
    if (auto* g = o->GetComponent<Selvarin::Game::World::CoinBoxGenerator>()) return g;
  return nullptr;
}

// Runs the gem level until the player's punch has burst a box of size 1; its coins.
int PunchABox(Testing::GameSession& game) {
  // A short touch starts the run from the menu.
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  game.Touch(PointerAction::Up, {0.5f, 0.6f});
  auto* boxes = BoxGenerator();
  if (!boxes) return 0;
  Selvarin::Game::World::CoinBoxController* box = nullptr;
  game.RunUntil([&] {
    // A created box can already be gone, so empty entries are skipped. A box must also have
    // finished spawning before it is picked as the target.
    for (const auto& o : boxes->CreatedBoxes())
      if (auto* b = o ? o->GetComponent<Selvarin::Game::World::CoinBoxController>() : nullptr; b && b->Size() == 1 && b->IsSpawnFinished())
        box = b;
    return box != nullptr;
  }, 60 * 10);
  if (!box) return 0;
  // The player steps up to the box, its fists in reach.
  auto* player = game.Game()->RealPlayer;
  // The body is moved by the distance between fist and box, so the fist ends up at the box and not
  // the body's middle. With the fist at x 0.2 and the box at 1.0 the body moves 0.8 sideways; its
  // height stays.
  const Platform::Vec3 fist = player->ActionController->punchCollider->GetTransform().Position();
  const Platform::Vec3 target = box->GetTransform().Position();
  Platform::Transform& body = player->Character->GetTransform();
  body.SetPosition(body.Position() + Platform::Vec3(target.x - fist.x, 0, target.z - fist.z));
  game.RunUntil([&] { return box->IsExploding(); }, 60 * 3);
  // 0 stands for any failure on the way: no generator, no suitable box in time, or no burst.
  return box->IsExploding() ? box->coinPackSize : 0;
}

TEST(EndGameTest, AGemLevelPaysItsBoxesAndEndsWithTheBonusDialog) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(OpenGemLevel(game));
  const int before = Coins();
  const int pack = PunchABox(game);
  ASSERT_EQ(pack, 50) << "the player's punch bursts a size-1 box";
  EXPECT_EQ(Coins(), before + 50) << "paid at once";
  EXPECT_EQ(AnalyticsData::GemLevelCoins, 50);
  // The gem level ends by its time and not by a finisher, so the wait is long enough for the whole
  // run.
  ASSERT_TRUE(game.RunUntil([] { return LevelCompleteManager::GetInstance() != nullptr; }, 60 * 40));
  game.RunFrames(2);
  EXPECT_TRUE(BoxGenerator()->CreatedBoxes().empty()) << "the boxes go when the time is up";
  // The player stood among the boxes and kept punching: every box paid as it burst.
  const int boxes = AnalyticsData::GemLevelCoins;
  EXPECT_EQ(Coins(), before + boxes);
  auto* dialog = LevelCompleteManager::GetInstance();
  EXPECT_TRUE(dialog->gemLevelCompleteDialog->ActiveSelf());
  EXPECT_FALSE(dialog->ordinaryLevelCompleteDialog->ActiveSelf());
  EXPECT_EQ(dialog->gemLevelCoinText->GetText(), std::to_string(boxes));
  EXPECT_EQ(dialog->gemLevelContinueController->text->GetText(), std::to_string(boxes) + " coins");
  EXPECT_EQ(dialog->x3CoinController->CoinToGet(), 3 * boxes);
  // No dumbbells and no punches on racers are counted here, so the race formula gives 0 + 10 x 0 +
  // 100.
  EXPECT_EQ(dialog->Reward(), 100) << "the wheel's base keeps the race formula";
  Tap(game, *dialog->gemLevelContinueController);
  game.RunFrames(5);
  // If the boxes paid 400 as they burst, the button pays another 400, and the balance ends 800
  // above the start.
  EXPECT_EQ(Coins(), before + 2 * boxes) << "the box coins once more, as the button said";
}

TEST(EndGameTest, AGameKilledDuringARunReportsItAtTheNextStartAndKeepsThePaidCoins) {
  Testing::TempDir dir;
  int paid = 0;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(OpenGemLevel(game));
    paid = Coins();
    ASSERT_EQ(PunchABox(game), 50);
    // The balance is taken after the box has paid, as this is the amount the next start must find.
    paid = Coins();
  }  // killed in the middle of the run
  // The second session opens the same folder after the first was destroyed with its run still
  // open, and the unfinished run is reported from what was left there.
  Testing::GameSession next(dir.Path());
  ASSERT_TRUE(next.WaitForMenu());
  next.RunFrames(2);
  const auto finishes = Events(dir.Path(), "level_finish");
  ASSERT_FALSE(finishes.empty());
  EXPECT_EQ(finishes.back()["params"]["result"], "game_closed");
  EXPECT_EQ(Coins(), paid);
}

}  // namespace

namespace {

// A real race: the player runs up floor 0 collecting its dumbbells, then an opponent finishes.
TEST(EndGameTest, ALostRaceReportsWhatThePlayerDidAndShowsTheLossAtOnce) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.Touch(PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(2);
  // The finger is dragged in ten small steps from (0.5, 0.6) to (0.6, 0.4), up the screen and a
  // little to the right, and then stays down, which keeps the player running for the frames after
  // the loop.
  for (int i = 1; i <= 10; ++i) {
    game.Touch(PointerAction::Move, {0.5f + 0.01f * i, 0.6f - 0.02f * i});
    game.RunFrames(1);
  }
  game.RunFrames(60 * 6);
  game.Touch(PointerAction::Up, {0.6f, 0.4f});
  game.RunFrames(2);
  // The number of dumbbells depends on the run, so it is noted here and the later checks compare
  // with it instead of a fixed number. The finger is lifted first so that the player stops
  // collecting.
  const int eaten = AnalyticsData::EatCount;
  ASSERT_GT(eaten, 0) << "the run collected dumbbells";
  auto* race = game.Game();
  race->GameFinished(WinState::Loose);
  game.RunFrames(2);
  auto* end = Selvarin::Game::Managers::EndGameManager::GetInstance();
  EXPECT_EQ(Platform::FollowCamera::Active(), end->cameraLoose.Get()) << "the lose camera at once";
  EXPECT_NE(LooseDialogManager::GetInstance(), nullptr) << "and the lose dialog";
  auto* animator = race->RealPlayer->CharacterModel->GetComponent<Platform::Animator>();
  // The dialog and the camera come first; the animation must not have begun yet, which makes the
  // check 70 frames later meaningful.
  EXPECT_FALSE(animator->IsInState("Defeat"));
  game.RunFrames(70);
  EXPECT_TRUE(animator->IsInState("Defeat")) << "the losing animation a second later";

  const auto finishes = Events(dir.Path(), "level_finish");
  ASSERT_EQ(finishes.size(), 1u);
  EXPECT_EQ(finishes[0]["params"]["collected_dumbbell_count"], eaten);
  EXPECT_EQ(finishes[0]["params"]["punch_other_count"], AnalyticsData::HitOtherCount);
  EXPECT_EQ(finishes[0]["params"]["result"], "lose");
  EXPECT_EQ(finishes[0]["params"]["progress"], 0) << "still on floor 1 of the level";
  EXPECT_EQ(AnalyticsDataService::GetInstance(0).GetPlayerAnalytics().eatCount, eaten);
  // The loss formula with the real counts: 12 dumbbells and 1 landed punch would give 12 + 10 + 25
  // = 47 coins.
  EXPECT_EQ(LooseDialogManager::GetInstance()->continueController->text->GetText(),
            std::to_string(eaten + 10 * AnalyticsData::HitOtherCount + 25) + " coins");
}

}  // namespace
