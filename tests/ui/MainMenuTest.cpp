// The main menu as a player meets it: switches that stay switched, the gift countdown, the
// rewarded start-stronger boost, the shop's hold on the menu and the reset-level button.
#include <cstdlib>
#include <fstream>

#include <fmt/format.h>

#include <unistd.h>

#include "analytics/AnalyticsData.h"
#include "characters/CanvasController.h"
#include "characters/CharacterGameLogic.h"
#include "core/GameState.h"
#include "core/LevelData.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/MainDataService.h"
#include "persistence/PlayerDataService.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Texts.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/CurrentCoinsController.h"
#include "ui/GameCanvasManager.h"
#include "ui/MenuIcons.h"
#include "support/ChildProcess.h"
#include "ui/MenuTaps.h"

namespace {

using Platform::Settings;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Selvarin::Game::UI::GameCanvasManager;
using Testing::FindObject;
using Testing::Tap;

// Looks the canvas up anew on each call. Loading the menu again replaces it, so a reference kept
// across a reload would point to a destroyed object. It needs an open menu, as null is not checked
// here.
GameCanvasManager& Menu() { return *GameCanvasManager::GetInstance(); }

// Unlike a check of the object's own flag, this also needs its parents to be active: a button
// under a hidden canvas is not visible. A name that is not found counts as hidden.
bool Visible(const char* name) {
  const auto* o = FindObject(name);
  return o && o->ActiveInHierarchy();
}

std::string TimerText() { return Menu().weeklyAchievementTimerText->GetText(); }

// Opens the level scene again in menu mode, as the game does after a run.
void ReloadMenu(Testing::GameSession& game) {
  // The tests change settings or the player's level first and then call this, so that the new menu
  // is built from the changed values. The assertion inside ends only this helper.
  Selvarin::Game::Managers::SceneLoader::LoadMenu();
  game.RunFrames(2);
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
}

TEST(MainMenuTest, SwitchesFlipTheirSettingAndIconAndSurviveARestart) {
  struct Case {
    const char* button;
    const char* key;
    bool iconOnAtFirst;  // sound and haptics start on, colour marks off
  };
  // The keys do not all mean the same. A 1 in the two muted keys turns something off, while a 1 in
  // colour_marks turns it on. So the first tap writes 1 in all three cases, yet two icons go off
  // and one goes on.
  const Case cases[] = {{"SoundButton", "is_muted", true}, {"VibrateButton", "is_vibrate_muted", true},
                        {"ColourMarksButton", "colour_marks", false}};
  Testing::TempDir dir;
  // Tells the state from the picture the player sees and not from the setting, so an icon that
  // does not follow its setting is noticed. Any name other than the first two is taken as the
  // colour marks button.
  auto iconIsOn = [](const char* button) {
    GameCanvasManager& m = Menu();
    const std::string name = button;
    if (name == "SoundButton") return m.soundButtonImage->GetPicture() == m.soundSprites.on;
    if (name == "VibrateButton") return m.vibrateButtonImage->GetPicture() == m.vibrateSprites.on;
    return m.colourMarksButtonImage->GetPicture() == m.colourMarksSprites.on;
  };
  {
    // The inner block ends this session before the second one opens the same folder, so what the
    // second one reads must have been saved by then.
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(1);
    EXPECT_FALSE(Platform::Audio::IsPaused());
    for (const Case& c : cases) {
      SCOPED_TRACE(c.button);
      EXPECT_EQ(iconIsOn(c.button), c.iconOnAtFirst);
      Tap(game, *FindObject(c.button));
      EXPECT_EQ(Settings::GetInt(c.key, 0), 1);
      EXPECT_EQ(iconIsOn(c.button), !c.iconOnAtFirst);
    }
    EXPECT_TRUE(Platform::Audio::IsPaused()) << "muted: every sound of the game is paused";
    EXPECT_FALSE(game.Game()->isGameStarted) << "a tap on a switch is not a tap to play";
  }
  // A new start of the app reads the switches back from the settings file.
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  EXPECT_TRUE(Platform::Audio::IsPaused());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // Checked before the tap, so this is the state the restart restored. The tap then takes each
    // setting from 1 back to 0, which shows that the switches work both ways.
    EXPECT_EQ(iconIsOn(c.button), !c.iconOnAtFirst);
    Tap(game, *FindObject(c.button));
    EXPECT_EQ(Settings::GetInt(c.key, 0), 0);
    EXPECT_EQ(iconIsOn(c.button), c.iconOnAtFirst);
  }
  EXPECT_FALSE(Platform::Audio::IsPaused());
}

TEST(MainMenuTest, SwitchTapsAreReportedAsButtonClicks) {
  Testing::TempDir dir;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(1);
    for (const char* b : {"SoundButton", "VibrateButton", "ColourMarksButton", "SoundButton"}) Tap(game, *FindObject(b));
  }
  // Read after the session has ended. Order and repeats both count: the second tap on sound, which
  // turns it on again, is reported just like the first.
  EXPECT_EQ(Testing::ButtonClicks(dir.Path()), (std::vector<std::string>{"sound", "vibrate", "colour_marks", "sound"}));
}

TEST(MainMenuTest, TheWeeklyGiftCountsDownFromFifteenMinutesThenOpens) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  EXPECT_EQ(TimerText(), "00:15:00") << "the first look starts the wait";
  EXPECT_EQ(Menu().weeklyAchievementIcon->GetTransform().LocalScale().x, 1) << "no beat while the gift is locked";
  EXPECT_TRUE(Visible("WeeklyTimerBox"));
  EXPECT_FALSE(Visible("ReadyMark"));

  // The label follows the device clock once a second; the clock may tick while the test runs.
  struct Case {
    const char* claimed;
    int64_t startedAgo;
    int64_t wait;  // what the label must show, before the clock moves on
  };
  // The first gift waits 900 s and the later ones 86400 s. Started 60 s ago with none claimed
  // leaves 840; started an hour ago with one claimed leaves 82800; with three claimed and a start
  // just now, the whole day is left.
  const Case cases[] = {{"0", 60, 840}, {"0", 899, 1}, {"1", 3600, 86400 - 3600}, {"3", 0, 86400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.claimed) + " claimed, started " + std::to_string(c.startedAgo) + " s ago");
    Settings::SetString("last_weekly_achievement", c.claimed);
    Settings::SetString("last_weekly_achievement_time", std::to_string(Platform::Device::UnixTimeSeconds() - c.startedAgo));
    // 61 frames are just over a second at 60 frames a second, so the label has been refreshed at
    // least once since the settings changed.
    game.RunFrames(61);
    const std::string text = TimerText();
    // The clock may move on by one second between writing the start time and reading the label, so
    // the next lower value is accepted too.
    EXPECT_TRUE(text == Selvarin::Game::UI::FormatCountdown(c.wait) || text == Selvarin::Game::UI::FormatCountdown(c.wait - 1)) << text;
    EXPECT_TRUE(Visible("WeeklyTimerBox"));
  }

  // Past the wait the countdown box gives way to the gift's mark.
  Settings::SetString("last_weekly_achievement", "0");
  // Two seconds past the 900 s wait of the first gift.
  Settings::SetString("last_weekly_achievement_time", std::to_string(Platform::Device::UnixTimeSeconds() - 902));
  game.RunFrames(61);
  EXPECT_FALSE(Visible("WeeklyTimerBox"));
  EXPECT_TRUE(Visible("ReadyMark"));
  // The waiting gift beats.
  float smallest = 2, largest = 0;
  // Follows the icon for a second and keeps its smallest and largest scale. The starting values 2
  // and 0 lie on the wrong sides on purpose, so the first sample replaces both, and an icon that
  // stands still ends with a difference of 0.
  for (int i = 0; i < 60; ++i) {
    game.RunFrames(1);
    const float s = Menu().weeklyAchievementIcon->GetTransform().LocalScale().x;
    smallest = std::min(smallest, s), largest = std::max(largest, s);
  }
  EXPECT_GT(largest - smallest, 0.1f);
  EXPECT_TRUE(Visible("WeeklyAchievementButton"));

  // After the seventh gift the ladder is empty: no button any more.
  Settings::SetString("last_weekly_achievement", "7");
  ReloadMenu(game);
  EXPECT_FALSE(Visible("WeeklyAchievementButton"));
}

// A damaged gift count or a start in the future (a clock set back) still gives a countdown
// within the gift's own period, and the button never shows its ready mark and a countdown together.
TEST(MainMenuTest, ADamagedGiftCountOrAClockSetBackStillCountsDownWithinTheGiftsPeriod) {
  struct Case {
    const char* name;
    const char* claimed;
    int64_t startFromNow;  // the stored start, seconds from the device clock's now; 0: none yet
    const char* shows;
  };
  const Case cases[] = {{"DamagedCount", "abc", 0, "00:15:00"},
                        {"StartAYearAhead", "0", 365 * 86400, "00:15:00"},
                        {"StartAYearAheadAfterAClaim", "2", 365 * 86400, "24:00:00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Testing::TempDir dir;
    {
      Testing::GameSession game(dir.Path());
      ASSERT_TRUE(game.WaitForMenu());
      Settings::SetString("last_weekly_achievement", c.claimed);
      Settings::SetString("last_weekly_achievement_time",
                          c.startFromNow ? std::to_string(Platform::Device::UnixTimeSeconds() + c.startFromNow) : "0");
    }
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(1);
    const std::string text = TimerText();
    EXPECT_LE(text, c.shows) << text;
    EXPECT_GE(text, Selvarin::Game::UI::FormatCountdown(0)) << text;
    EXPECT_EQ(text.size(), 8u) << text;
    EXPECT_TRUE(Visible("WeeklyTimerBox"));
    EXPECT_FALSE(Visible("ReadyMark"));
    game.RunFrames(61);
    EXPECT_LT(TimerText(), text) << "the countdown runs";
  }
}

TEST(MainMenuTest, StartStrongerShowsFromLevelThreeAndAWatchedVideoStartsTheRunWithThirtyDumbbells) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json")
      << R"({"ads": {"consent": "not_applicable", "fill_rate": 1, "load_seconds": 0.1, "ad_seconds": 1}})";
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  EXPECT_FALSE(Visible("StartStrongerButton")) << "level 1";
  Settings::SetInt("Analytics_Level_Number", 2);
  ReloadMenu(game);
  EXPECT_FALSE(Visible("StartStrongerButton")) << "level 2";
  EXPECT_TRUE(Visible("ShopButton"));
  Settings::SetInt("Analytics_Level_Number", 3);
  ReloadMenu(game);
  ASSERT_TRUE(Visible("StartStrongerButton")) << "level 3 on a normal map";

  Tap(game, *FindObject("StartStrongerButton"));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
  EXPECT_FALSE(game.Game()->isGameStarted) << "nothing before the video has been watched";
  game.RunFrames(1);
  EXPECT_NE(Platform::Engine::Current().Scenes().Find("Video Loading Dialog"), nullptr) << "the wait shows at once";
  // The shop stays shut while the video is on screen.
  Menu().ToggleShop();
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
  EXPECT_TRUE(Visible("MainMenuCanvas"));

  ASSERT_TRUE(game.RunUntil([&] { return game.Game()->isGameStarted; }, 60 * 10));
  game.RunFrames(12);  // the boost lands 0.15 s after the reward
  auto& player = *game.Game()->RealPlayer;
  const auto& record = player.CharacterInGameData();
  EXPECT_GE(record.CollectedItemCount, GameCanvasManager::kStrongerStartItems);
  // The boost is strength like any other: the level, its label and the body follow at once.
  const int per = Selvarin::Game::Managers::LevelData::GetInstance()->dumbbellPerLevel;
  EXPECT_EQ(record.Level, (record.CollectedItemCount + per - 1) / per);
  EXPECT_EQ(player.CanvasController->levelText->GetText(), std::to_string(record.Level));
  game.RunFrames(35);  // the level-up bounce
  EXPECT_NEAR(player.Character->GetTransform().LocalScale().x, 1 + 0.15f * std::min(record.Level, 11), 1e-3);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InGame);
  EXPECT_FALSE(Visible("StartStrongerButton"));
  EXPECT_FALSE(Visible("MainMenuCanvas"));
}

// The cheapest coin item of the shipped shop costs 150, the coins a new player starts with.
TEST(MainMenuTest, TheShopButtonIsMarkedWhileACoinItemIsAffordableAndWearsTheLookTheGameDataChooses) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  ASSERT_EQ(players.GetPlayerCoin(), 150);
  EXPECT_TRUE(Visible("AffordableMark"));

  players.UpdatePlayerCoin(-1);
  ReloadMenu(game);
  EXPECT_FALSE(Visible("AffordableMark")) << "149 coins buy nothing";

  // Coins that arrive while the shop is open light the mark when it closes.
  Tap(game, *FindObject("ShopButton"));
  ASSERT_TRUE(game.RunUntil([] { return Platform::Engine::Current().Scenes().Find("Shop") != nullptr; }, 60));
  game.RunFrames(2);
  players.UpdatePlayerCoin(1);
  Tap(game, *Platform::Engine::Current().Scenes().Find("Shop")->FindByName("CloseButton"));
  EXPECT_TRUE(Visible("AffordableMark"));

  const auto* icon = FindObject("ShopButton")->GetTransform().Find("Icon")->GetObject().GetComponent<Platform::Ui::Image>();
  EXPECT_EQ(icon->GetPicture(), Selvarin::Game::UI::MenuIcons::Shop());
  Selvarin::Database::MainDataService::GetInstance(0).GetConnection().Exec("UPDATE GameData SET ShopIconIndex = 1");
  game.RunFrames(100);  // the shop winds down before the menu reloads
  ReloadMenu(game);
  icon = FindObject("ShopButton")->GetTransform().Find("Icon")->GetObject().GetComponent<Platform::Ui::Image>();
  EXPECT_EQ(icon->GetPicture(), Selvarin::Game::UI::MenuIcons::ShopGold());
}

TEST(MainMenuTest, TheShopHoldsTheMenuForOneAndAHalfSecondsAfterItCloses) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  Tap(game, *FindObject("ShopButton"));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
  EXPECT_FALSE(Visible("MainMenuCanvas"));

  // The shop is a scene of its own and is not there right after the tap. It has to be found before
  // its close button can be looked up in it.
  ASSERT_TRUE(game.RunUntil([] { return Platform::Engine::Current().Scenes().Find("Shop") != nullptr; }, 60));
  game.RunFrames(2);
  Tap(game, *Platform::Engine::Current().Scenes().Find("Shop")->FindByName("CloseButton"));
  // The menu is drawn again at once, while the state still belongs to the shop. The checks that
  // follow are about this gap between what is seen and what is allowed.
  EXPECT_TRUE(Visible("MainMenuCanvas"));
  // 80 frames are about 1.33 s, still inside the 1.5 s hold.
  game.RunFrames(80);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
  Tap(game, *FindObject("ShopButton"));  // refused: the shop is still winding down
  EXPECT_EQ(Testing::FindObject("MainMenuCanvas")->ActiveSelf(), true);
  game.Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(1);
  EXPECT_FALSE(game.Game()->isGameStarted) << "no run while the shop still holds the menu";
  game.Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  int frames = 0;
  ASSERT_TRUE(game.RunUntil([&] { ++frames; return GameState::GetCurrentState() != GameStateType::InShopDialog; }, 60));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  // 83 stands for the frames already gone since the close: the 80 waited above and the few used by
  // the refused tap and the press. The hold of 1.5 s is 90 frames, so about 7 more are expected,
  // give or take 2.
  EXPECT_NEAR(83 + frames, 90, 2) << "1.5 s after the shop closed";
}

TEST(MainMenuTest, ResettingTheLevelReportsItAndOpensTheMenuAfresh) {
  Testing::TempDir dir;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(1);
    Tap(game, *FindObject("ResetLevelButton"));
    // The warning dialog's accept button runs this.
    Platform::Ref<GameCanvasManager> before = Menu();
    // The tap above has only reported the click. The reset itself starts here, and it must not
    // report a second click, as the list at the end shows.
    Menu().ResetGame();
    game.RunFrames(2);
    ASSERT_TRUE(game.WaitForMenu());
    // The reference turns null when the canvas it points to is destroyed. A menu that was merely
    // refreshed would leave it set.
    EXPECT_EQ(before.Get(), nullptr) << "a fresh level scene";
    EXPECT_NE(GameCanvasManager::GetInstance(), nullptr);
  }
  EXPECT_EQ(Testing::ButtonClicks(dir.Path()), std::vector<std::string>{"reset_level"});
  // Gathers both kinds of finish event in one list, so their order is tested too: the stage is
  // reported as finished first and then the level, with "reset" as its result.
  std::vector<std::string> finishes;
  for (const auto& e : Testing::MetricsEvents(dir.Path()))
    if (e["event"] == "level_finish") finishes.push_back(e["params"]["result"]);
    else if (e["event"] == "stage_finish") finishes.push_back("stage");
  EXPECT_EQ(finishes, (std::vector<std::string>{"stage", "reset"}));
}

TEST(MainMenuTest, QuittingMidRunKeepsItsPlayingTimeForTheClosedRunReport) {
  Testing::TempDir dir;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    game.Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
    game.RunFrames(1);
    game.Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
    ASSERT_TRUE(game.Game()->isGameStarted);
    // 710 frames are about 11.83 s. Cutting off the fraction would save 11, rounding saves 12.
    game.RunFrames(60 * 12 - 10);  // 11.85 s or so: rounded, not cut, to 12
  }
  // The file is read directly, as the session that wrote it is over. The default of -1 tells a
  // missing entry from a playing time of 0.
  const auto settings = nlohmann::json::parse(std::ifstream(dir.Path() / "settings.json"));
  EXPECT_EQ(settings.value("Analytics_Playing_Time", -1), 12);
}

TEST(MainMenuTest, ARunTheSystemKillsReportsItsOwnPlayingTimeAtTheNextStart) {
  Testing::TempDir dir;
  {
    // An earlier run the player quit 20 s in leaves 20 behind.
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.StartRun());
    game.RunFrames(60 * 20);
  }
  // Killed by the system 12.3 s into a run, in the foreground or after going to the background.
  auto killedRun = [&dir](bool paused) {
    return Testing::RunInChild([&dir, paused]() -> Testing::ChildResult {
      Testing::GameSession game(dir.Path());
      if (!game.StartRun()) return {1, 0};
      game.RunFrames(60 * 12 + 20);
      if (paused) game.Engine().NotifyApplicationPause(true);
      game.RunFrames(1);
      _exit(0);  // no quit hook, no last flush
    }).first;
  };
  ASSERT_EQ(killedRun(false), 0);
  ASSERT_EQ(killedRun(true), 0);
  {
    Testing::GameSession next(dir.Path());
    ASSERT_TRUE(next.WaitForMenu());
    next.RunFrames(2);
  }
  std::vector<int> closedTimes;
  for (const auto& e : Testing::MetricsEvents(dir.Path()))
    if (e["event"] == "level_finish" && e["params"]["result"] == "game_closed") closedTimes.push_back(e["params"]["time"]);
  // The run's seconds are kept every 5 s, and when the app goes to the background.
  EXPECT_EQ(closedTimes, (std::vector<int>{20, 10, 12}));
}

TEST(MainMenuTest, CoinsFromABoxAreSavedAndCounted) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  const int before = players.GetPlayerCoin();
  Menu().ToggleNormalMapCoinController(true);
  Menu().IncreaseCoinWithBox(25);
  EXPECT_EQ(players.GetPlayerCoin(), before + 25);
  EXPECT_EQ(FindObject("NormalMapCoins")->GetComponent<SelvarinKit::Menu::CurrentCoinsController>()->coinText->GetText(),
            std::to_string(before + 25) + " coins");
}

TEST(MainMenuTest, AGemLevelHasNoShopOrBoostAndItsBoxCoinsShakeTheCounter) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "settings.json") << R"({"Analytics_Level_Number": 6})";
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  // One race first: right after launch a gem level would be skipped.
  game.Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(1);
  game.Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  ASSERT_TRUE(game.Game()->isGameStarted);
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  auto player = players.GetPlayer();
  player.level = 6;  // its first stage is the gem level
  player.stage = 1;
  players.UpdatePlayer(player);
  // On an iPhone the gem level's counters sit lower, below the notch.
  auto& facts = Platform::Device::MutableFacts();
  const Platform::DevicePlatform platform = facts.platform;
  facts.platform = Platform::DevicePlatform::IPhone;
  ReloadMenu(game);
  facts.platform = platform;
  ASSERT_TRUE(game.Game()->IsGemLevel());
  for (const char* name : {"GemLevelCoins", "TimerPlate"})
    EXPECT_EQ(FindObject(name)->GetComponent<Platform::Ui::RectTransform>()->AnchoredPosition().y,
              (name == std::string("TimerPlate") ? -200 : -84) - GameCanvasManager::kIPhoneTopInset) << name;
  EXPECT_FALSE(Visible("ShopButton"));
  EXPECT_FALSE(Visible("StartStrongerButton")) << "level number 6, but a gem level";

  game.Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  game.RunFrames(1);
  game.Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  ASSERT_TRUE(game.Game()->isGameStarted);
  EXPECT_TRUE(Visible("GemLevelCanvas"));
  EXPECT_FALSE(Visible("NormalMapCanvas"));
  EXPECT_FALSE(Visible("MainMenuCanvas"));

  const int coins = players.GetPlayerCoin();
  const int runCoins = Selvarin::Analytics::AnalyticsData::GemLevelCoins;
  Menu().IncreaseCoinWithBox(10);  // what a bursting coin box does
  auto* counter = FindObject("GemLevelCoins")->GetComponent<SelvarinKit::Menu::CurrentCoinsController>();
  EXPECT_EQ(players.GetPlayerCoin(), coins + 10);
  EXPECT_EQ(Selvarin::Analytics::AnalyticsData::GemLevelCoins, runCoins + 10);
  EXPECT_EQ(counter->coinText->GetText(), std::to_string(coins + 10) + " coins");
  EXPECT_TRUE(counter->IsShaking());
  const Platform::Vec2 rest = counter->GetObject().GetComponent<Platform::Ui::RectTransform>()->AnchoredPosition();
  game.RunFrames(30);
  EXPECT_FALSE(counter->IsShaking());
  EXPECT_EQ(counter->GetObject().GetComponent<Platform::Ui::RectTransform>()->AnchoredPosition(), rest) << "back in place";
}

}  // namespace

namespace {

std::string TapText() { return FindObject("TapText")->GetComponent<Platform::Ui::Text>()->GetText(); }

}  // namespace

// The language follows the device at the first start, the menu's button switches it and keeps the
// choice across a restart, and --language changes a run without touching the stored choice.
TEST(MainMenuTest, TheLanguageButtonSwitchesTheMenuAndKeepsTheChoice) {
  Testing::TempDir dir;
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_EQ(Settings::GetString("language"), "en") << "this machine's locale is not Chinese";
    EXPECT_EQ(TapText(), "Tap to play");
    Tap(game, *FindObject("LanguageButton"));
    game.RunFrames(2);
    ASSERT_TRUE(game.WaitForMenu());
    game.RunFrames(1);
    EXPECT_EQ(Settings::GetString("language"), "zh");
    EXPECT_EQ(TapText(), "点击开始") << "the menu comes back in Chinese";
    EXPECT_EQ(FindObject("LanguageButton")->GetComponentInChildren<Platform::Ui::Text>()->GetText(), "中文");
    // The banner under every screen is built once for the run: it follows the switch too.
    const auto* banner = FindObject("AdBanner")->GetComponentInChildren<Platform::Ui::Text>(true);
    ASSERT_TRUE(game.RunUntil([&] { return banner->GetObject().ActiveInHierarchy(); }, 60 * 10));
    game.RunFrames(1);
    EXPECT_EQ(banner->GetText(),
              Platform::TextIn(Platform::Language::Chinese, Platform::TextId::AdBanner));
  }
  {
    Testing::GameSession game(dir.Path());
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_EQ(TapText(), "点击开始") << "the choice survives a restart";
  }
  // A run in English leaves the stored Chinese alone.
  const std::string command = fmt::format("{} --headless --seconds 3 --language en --data-dir '{}' >/dev/null 2>&1",
                                          DD_GAME_BINARY, dir.Path().string());
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(dir.Path() / "settings.json");
  EXPECT_EQ(nlohmann::json::parse(in).at("language"), "zh");
}
