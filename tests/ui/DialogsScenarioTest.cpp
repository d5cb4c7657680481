// The dialogs over a real level scene, driven by taps on their buttons and by the saved settings.
#include <gtest/gtest.h>

#include "ads/InterstitialVideoManager.h"
#include "analytics/AnalyticsData.h"
#include "persistence/AnalyticsDataService.h"
#include "persistence/LevelDataService.h"
#include "persistence/MainDataService.h"
#include "platform/core/Device.h"
#include "platform/core/SaveHealth.h"
#include "platform/core/Texts.h"
#include "platform/core/Time.h"
#include "persistence/Sqlite.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/GameCanvasManager.h"
#include "content/scenes/EndDialogScenes.h"
#include "content/scenes/LevelScene.h"
#include "managers/EndDialogManagers.h"
#include "ui/RewardWidgets.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/PlayerDataService.h"
#include "platform/core/Scene.h"
#include "ui/MenuSession.h"
#include "util/GameUtility.h"

namespace {

using namespace Testing;
using namespace Selvarin::Game::UI;
using Selvarin::Game::Managers::LevelCompleteManager;

// Looks at the object's own switch only, so a part inside a hidden parent still counts as shown.
bool Shows(const Platform::Ref<Platform::Object>& o) { return o && o->ActiveSelf(); }

// A player on a winning streak of two who has started a run since the app started.
void WinStreakOfTwo(MenuSession& s) {
  // Written straight into the table, which spares the test two won races. The streak alone is not
  // enough for the dialog; the touch below supplies the started run.
  Selvarin::Database::MainDataService::GetInstance(0).GetConnection().Exec("UPDATE PlayerAnalytics SET WinStreak = 2");
  // Down and up are separated by frames so that the game sees a press and a release, not both at
  // once.
  s.Game().Touch(Platform::PointerAction::Down, {0.5f, 0.6f});
  s.RunFrames(2);
  s.Game().Touch(Platform::PointerAction::Up, {0.5f, 0.6f});
  s.RunFrames(1);
  ASSERT_GT(Selvarin::Analytics::SelvarinAnalyticsData::NumberOfGamesSoFar, 0);
}

// Asks the game's own check whether the dialog is due and gives its scene two frames to open. A
// null result means it did not open, which the tests use as the expected answer when the dialog
// has to stay away.
RateUsDialogController* OpenRateUsIfDue(MenuSession& s) {
  RateUsDialogController::LoadVoteDialogIfNecessary();
  s.RunFrames(2);
  return s.Find<RateUsDialogController>(kRateUsDialogScene, "RateUsDialogController");
}

TEST(DialogsScenarioTest, FiveStarsOpenTheStorePageThankThePlayerAndTheDialogNeverReturns) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  WinStreakOfTwo(s);
  RateUsDialogController* dialog = OpenRateUsIfDue(s);
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InRateUs);
  EXPECT_FALSE(Shows(dialog->thanksUs));
  s.TapButton(kRateUsDialogScene, "SubmitButton");  // no star yet: ignored
  EXPECT_TRUE(s.Events("rate_us").empty());

  // Stars count from zero, so index 4 is the fifth star. Choosing it must light the four before it
  // as well.
  s.Tap(*dialog->stars[4].Get());
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(dialog->stars[k]->GetObject().GetComponent<Platform::Ui::Image>()->GetPicture(), dialog->activeStarSprite);
  s.TapButton(kRateUsDialogScene, "SubmitButton");
  // This flag is what keeps the dialog away for good; a vote of four stars leaves it at 0.
  EXPECT_EQ(Platform::Settings::GetInt("IS_RATE_DIALOG_SHOWED", 0), 1);
  EXPECT_TRUE(Shows(dialog->thanksUs));
  EXPECT_FALSE(Shows(dialog->voteDialog));
  auto rated = s.Events("rate_us");
  ASSERT_EQ(rated.size(), 1u);
  EXPECT_EQ(rated[0]["rate_result"], 5);
  EXPECT_EQ(rated[0]["show_reason"], "winstreak2");

  s.TapButton(kRateUsDialogScene, "ThanksCloseButton");
  s.RunFrames(1);
  EXPECT_FALSE(s.IsOpen(kRateUsDialogScene));
  EXPECT_EQ(s.Events("rate_us").size(), 1u) << "reported once";

  // Two days later, on another streak: never again.
  Platform::Settings::SetFloat("RATE_DIALOG_SHOW_TIME", static_cast<float>(Platform::Device::UnixTime() - 2 * 86400));
  // Moving the show time back by more than a day does bring the dialog back in the four-star test.
  // Here the saved flag is 1, so the same trick must have no effect.
  EXPECT_EQ(OpenRateUsIfDue(s), nullptr);
}

TEST(DialogsScenarioTest, FourStarsCloseTheDialogAndItMayReturnADayLater) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  WinStreakOfTwo(s);
  RateUsDialogController* dialog = OpenRateUsIfDue(s);
  ASSERT_NE(dialog, nullptr);
  s.Tap(*dialog->stars[3].Get());
  // The fourth star is chosen, so the fifth has to keep its unlit picture.
  EXPECT_EQ(dialog->stars[4]->GetObject().GetComponent<Platform::Ui::Image>()->GetPicture(), dialog->deactivateStarSprite);
  s.TapButton(kRateUsDialogScene, "SubmitButton");
  s.RunFrames(1);
  EXPECT_FALSE(s.IsOpen(kRateUsDialogScene));
  EXPECT_EQ(Platform::Settings::GetInt("IS_RATE_DIALOG_SHOWED", 0), 0);
  EXPECT_NE(GameState::GetCurrentState(), GameStateType::InRateUs);
  EXPECT_EQ(s.Events("rate_us").back()["rate_result"], 4);

  EXPECT_EQ(OpenRateUsIfDue(s), nullptr) << "not twice within a day";
  // The time is stored as a float, which for Unix times between 2^30 and 2^31 holds steps of 128
  // seconds and so can be off by up to 64. The extra 300 seconds keep the stored time more than a
  // day old despite that.
  Platform::Settings::SetFloat("RATE_DIALOG_SHOW_TIME", static_cast<float>(Platform::Device::UnixTime() - 86400 - 300));
  ASSERT_NE(OpenRateUsIfDue(s), nullptr);
  s.TapButton(kRateUsDialogScene, "CloseButton");
  s.RunFrames(1);
  EXPECT_FALSE(s.IsOpen(kRateUsDialogScene));
  const auto rated = s.Events("rate_us");
  // The reason differs from the first showing, which the streak caused and which reports
  // "winstreak2".
  EXPECT_EQ(rated.back()["show_reason"], "24hours_later");
  EXPECT_EQ(rated.back()["rate_result"], 0) << "closed without a vote";
}

// Closing the stars restarts the interstitial interval, but never earlier than the pause a
// rewarded video just set.
TEST(DialogsScenarioTest, ClosingTheRateUsDialogKeepsTheInterstitialPauseOfARewardedVideo) {
  using Selvarin::Advertising::InterstitialVideoManager;
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // The manager appears some time after the start, and GetInstance() is used below, so its
  // existence is awaited first, for up to ten seconds.
  ASSERT_TRUE(s.RunUntil([] { return InterstitialVideoManager::Exists(); }, 60 * 10));
  WinStreakOfTwo(s);
  auto* canvases = Selvarin::Game::UI::GameCanvasManager::GetInstance();
  int paid = 0;
  // The first callback counts payments. Waiting for exactly one proves that the video has paid
  // before the pause is read.
  ASSERT_TRUE(canvases->startStrongerVideo->ShowVideo([&] { ++paid; }, [] {}));
  ASSERT_TRUE(s.RunUntil([&] { return paid == 1; }, 60 * 10));
  // The rewarded video moves the last shown time ahead of the clock, by more than 20 seconds,
  // which lengthens the wait for the next interstitial.
  const double held = InterstitialVideoManager::GetInstance().LastShownTime();
  EXPECT_GT(held, Platform::Time::Now() + 20) << "the rewarded video's pause";
  RateUsDialogController* dialog = OpenRateUsIfDue(s);
  ASSERT_NE(dialog, nullptr);
  s.TapButton(kRateUsDialogScene, "CloseButton");
  s.RunFrames(1);
  ASSERT_FALSE(s.IsOpen(kRateUsDialogScene));
  // Only a few frames have passed, so a close that simply stored the current time would put the
  // value at least some 20 seconds below the held one and fail here.
  EXPECT_GE(InterstitialVideoManager::GetInstance().LastShownTime(), held);
}

TEST(DialogsScenarioTest, TheFirstWeeklyGiftCountsDownFromFifteenMinutesAndItsClaimOpensTheShop) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  const int coins = MenuSession::Coins();
  SceneLoader::LoadWeeklyAchievement();
  s.RunFrames(2);
  auto* weekly = s.Find<WeeklyAchievementDialogManager>(kWeeklyAchievementScene, "WeeklyAchievementDialogManager");
  ASSERT_NE(weekly, nullptr);
  EXPECT_EQ(weekly->weeklyAchievementTimerText->GetText(), "00:15:00");
  EXPECT_FALSE(Shows(weekly->claimButton));
  // Each row's first child is its cover: active while the gift is shut, inactive once it can be
  // claimed.
  Platform::Transform& rows = weekly->scrollViewContentsParent->GetTransform();
  EXPECT_TRUE(rows.Child(0)->Child(0)->GetObject().ActiveSelf()) << "the first gift stays covered while it waits";
  EXPECT_TRUE(rows.Child(1)->Child(0)->GetObject().ActiveSelf());
  s.TapButton(kWeeklyAchievementScene, "Gift1");
  s.RunFrames(1);
  EXPECT_EQ(MenuSession::Coins(), coins) << "a waiting gift's row claims nothing";

  // Fifteen minutes on the device clock.
  const int64_t started = std::stoll(Platform::Settings::GetString("last_weekly_achievement_time", "0"));
  // Fifteen minutes are 900 seconds; one more puts the start clearly past the limit. The saved
  // time is moved instead of running 54000 frames, and the screen follows once the frames below
  // have run.
  Platform::Settings::SetString("last_weekly_achievement_time", std::to_string(started - 901));
  s.RunSeconds(1.1);
  EXPECT_TRUE(Shows(weekly->claimButton));
  EXPECT_FALSE(Shows(weekly->weeklyAchievementTimerBox));
  EXPECT_FALSE(rows.Child(0)->Child(0)->GetObject().ActiveSelf()) << "the open gift is uncovered";
  EXPECT_TRUE(rows.Child(1)->Child(0)->GetObject().ActiveSelf());

  s.TapButton(kWeeklyAchievementScene, "Gift2");  // not the open one: nothing
  s.RunFrames(1);
  EXPECT_EQ(MenuSession::Coins(), coins);
  // A row acts as a claim button only while its own gift is open. The tap on the second row just
  // before has shown that the others stay inert.
  s.TapButton(kWeeklyAchievementScene, "Gift1");  // the open gift's row claims it
  s.RunFrames(2);
  EXPECT_EQ(MenuSession::Coins(), coins + 100);
  // The setting counts claimed gifts as text, so the first claim turns the default "0" into "1".
  EXPECT_EQ(Platform::Settings::GetString("last_weekly_achievement", "0"), "1");
  EXPECT_FALSE(s.IsOpen(kWeeklyAchievementScene));
  EXPECT_TRUE(s.IsOpen("Shop"));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
  // The wait for the second gift is a full day, not fifteen minutes. Ten seconds are allowed for
  // the time that passed since the claim.
  EXPECT_GT(SelvarinKit::Utility::GameUtility::GetTimeToOpenNewWeeklyAchievement(), 86400 - 10) << "a day until the next";
  EXPECT_EQ(s.Events("daily_achievement").size(), 1u);
}

TEST(DialogsScenarioTest, AnItemGiftIsOwnedAndWornAndClaimedRowsAreGoneOnTheNextVisit) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // Two gifts claimed a day and a minute ago: the third, an item, is open.
  Platform::Settings::SetString("last_weekly_achievement", "2");
  // A day is 86400 seconds; the extra 60 make sure the wait is over when the screen opens.
  Platform::Settings::SetString("last_weekly_achievement_time", std::to_string(Platform::Device::UnixTimeSeconds() - 86460));
  SceneLoader::LoadWeeklyAchievement();
  s.RunFrames(2);
  auto* weekly = s.Find<WeeklyAchievementDialogManager>(kWeeklyAchievementScene, "WeeklyAchievementDialogManager");
  ASSERT_NE(weekly, nullptr);
  // Rows are built only for gifts not yet claimed, while the list itself keeps all of them. The
  // third gift is therefore still index 2 in the list, though its row is now the first.
  EXPECT_EQ(weekly->scrollViewContentsParent->GetTransform().ChildCount(), weekly->weeklyAchievements.size() - 2);
  const int item = weekly->weeklyAchievements[2].id;
  ASSERT_EQ(weekly->weeklyAchievements[2].type, WeeklyAchievementType::Item);
  // Two fingers on the claim button in the same frame: one gift.
  auto* claim = s.Find<Platform::Ui::RectTransform>(kWeeklyAchievementScene, "ClaimButton");
  const Platform::Vec2 at = claim->ScreenRect().Center();
  // Both fingers go down in one frame and up in the next, so two clicks reach the button before
  // the dialog can close. The count of 3 and the single event below show that only one was
  // accepted.
  for (auto action : {Platform::PointerAction::Down, Platform::PointerAction::Up}) {
    for (int finger : {0, 1}) s.Input().InjectTouch(finger, action, at);
    s.RunFrames(1);
  }
  const auto gift = MenuSession::Item(item);
  ASSERT_EQ(gift.priceType, Selvarin::Database::Tables::PriceType::Video) << "a video item, priced in several videos";
  // The price has to be above one, or counting a single video would look the same as owning the
  // item.
  ASSERT_GT(gift.price, 1);
  EXPECT_EQ(gift.buyProgress, gift.price) << "every video counted: the gift is owned";
  EXPECT_TRUE(gift.isSelected);
  EXPECT_EQ(Platform::Settings::GetString("last_weekly_achievement", "0"), "3");
  EXPECT_EQ(s.Events("daily_achievement").size(), 1u);

  // The claim opened the shop: the gift's card is owned and worn, and stays owned once another
  // item of its type is worn instead.
  s.RunFrames(2);
  ShopController* shop = s.Find<ShopController>("Shop", "Shop");
  ASSERT_NE(shop, nullptr);
  ShopItemController& card = s.Card(*shop, item);
  EXPECT_TRUE(card.IsBought());
  EXPECT_FALSE(card.priceBox->ActiveSelf());
  constexpr int kStar = 1;  // a sticker for 150 coins
  // Only items of the same type replace each other, so the sticker must share the gift's type for
  // the test to take the gift off.
  ASSERT_EQ(MenuSession::Item(kStar).shopItemType, gift.shopItemType);
  // Exactly the sticker's price, so one purchase is possible.
  MenuSession::SetCoins(150);
  s.RunSeconds(0.6);
  s.TapTab("Stickers");
  s.RunFrames(2);
  const int other = kStar;
  // The first tap buys and the second wears. The card is looked up for each tap, so no reference
  // has to survive what the purchase does to the shop.
  s.Tap(*s.Card(*shop, other).button.Get());  // buy
  s.Tap(*s.Card(*shop, other).button.Get());  // wear
  EXPECT_TRUE(MenuSession::Item(other).isSelected);
  EXPECT_FALSE(MenuSession::Item(item).isSelected);
  // Taking an item off changes only its selection. Progress must stay at the full price, since
  // ownership is read from it.
  EXPECT_EQ(MenuSession::Item(item).buyProgress, gift.price);
  EXPECT_TRUE(card.IsBought());
}

TEST(DialogsScenarioTest, ADamagedGiftCountStartsTheGiftsOverInsteadOfBreakingTheScreen) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // A lenient parse would stop at the 'x' and read 3, which would drop three rows. The full row
  // count and the fifteen-minute timer show that the whole value is refused and treated as no gift
  // claimed.
  Platform::Settings::SetString("last_weekly_achievement", "3x");
  SceneLoader::LoadWeeklyAchievement();
  s.RunFrames(2);
  auto* weekly = s.Find<WeeklyAchievementDialogManager>(kWeeklyAchievementScene, "WeeklyAchievementDialogManager");
  ASSERT_NE(weekly, nullptr);
  EXPECT_EQ(weekly->scrollViewContentsParent->GetTransform().ChildCount(), weekly->weeklyAchievements.size());
  EXPECT_EQ(weekly->weeklyAchievementTimerText->GetText(), "00:15:00");
}

TEST(DialogsScenarioTest, AWarningWithAnActionRunsItFromItsAcceptButton) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // The counter is captured by reference and must reach exactly one, which shows that the action
  // ran and ran only once.
  int accepted = 0;
  WarningDialogController::Show("重置当前关卡", "你确定吗?", [&] { ++accepted; });
  s.RunFrames(2);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InWarningDialog);
  auto* warning = s.Find<WarningDialogController>(kWarningDialogScene, "WarningDialogController");
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->titleText->GetText(), "重置当前关卡");
  s.Game().Touch(Platform::PointerAction::Down, {0.5f, 0.1f});  // on the backdrop: no run starts
  s.RunFrames(2);
  s.Game().Touch(Platform::PointerAction::Up, {0.5f, 0.1f});
  s.RunFrames(1);
  // The same kind of touch starts a run on the open menu, so a run that has not started shows that
  // the dialog swallowed it.
  EXPECT_FALSE(s.Game().Game()->isGameStarted);
  s.Tap(*warning->acceptButton.Get());
  EXPECT_EQ(accepted, 1);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu) << "accept leaves the warning state";
}

TEST(DialogsScenarioTest, TheEndOfARunClosesAWarningLeftOpen) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Game().StartRun());
  // A warning may come without an action; it then only informs, so null is passed here.
  WarningDialogController::Show("Ad is not available", "please check your internet connection", nullptr);
  s.RunFrames(2);
  ASSERT_TRUE(s.IsOpen(kWarningDialogScene));
  s.Game().Game()->GameFinished(Selvarin::Game::Managers::WinState::Loose);
  // The end screen follows the finish with a delay, so the test waits up to three seconds for it
  // and then two frames more for the warning to go.
  ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen("LooseDialog"); }, 60 * 3));
  s.RunFrames(2);
  EXPECT_FALSE(s.IsOpen(kWarningDialogScene));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InEndGame);
}

// The level scene opened again in menu mode, as after a race.
bool ReloadMenu(MenuSession& s) {
  // The Ref turns empty when the old manager is destroyed. Waiting for that, and then for a
  // manager to exist, keeps the old level from being taken for the new one.
  const Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> before = s.Game().Game();
  SceneLoader::LoadMenu();
  // False if the new level does not appear or does not become ready; callers must check it before
  // touching the scene.
  return s.RunUntil([&] { return !before && s.Game().Game(); }) && s.Boot();
}

// The main menu's own level label with its dots.
LevelNumberController* MenuLevelLabel(MenuSession& s) {
  Platform::Scene* level = s.Game().Engine().Scenes().Find(Content::kLevelScene);
  if (!level) return nullptr;
  // Searches the level scene alone and takes the first label that is really visible, so labels in
  // other scenes or under hidden parents are passed over.
  for (const auto& o : level->Objects())
    if (auto* label = o->GetComponent<LevelNumberController>(); label && o->ActiveInHierarchy()) return label;
  return nullptr;
}

// A won race on the last stage before the first gem level, then its Continue: the offer of the
// gem level inside the level-complete screen, as players meet it.
Platform::Object* GemLevelOffer(MenuSession& s) {
  using Selvarin::Database::Tables::StageType;
  auto& levels = Selvarin::Database::LevelDataService::GetInstance(0);
  int gem = 0;
  // Stops at the first level whose opening stage is a gem level; gem stays 0 if none of the ids
  // matches.
  for (int id = 1; id <= 34 && !gem; ++id)
    if (levels.GetStage(id, 1).stageType == StageType::GemLevel) gem = id;
  // Covers both failures: 0 means no gem level was found, and 1 would leave no level before it to
  // win.
  if (gem < 2) return nullptr;
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  auto player = players.GetPlayer();
  player.level = gem - 1;
  // Saved in two steps. GetLastLevel() takes no id and answers for the saved player, so the level
  // has to be stored before its stage count can be read. If the gem level were 6, the player would
  // first stand on level 5, stage 1, and then on the last stage of level 5.
  player.stage = 1;
  players.UpdatePlayer(player);
  // The lower bound keeps the stage at 1 even if the level reports no stages.
  player.stage = std::max(1, levels.GetLastLevel().stageCount);
  players.UpdatePlayer(player);
  // The open scene was built for the earlier position, so the menu is loaded again before the race
  // starts.
  if (!ReloadMenu(s) || !s.Game().StartRun()) return nullptr;
  s.RunFrames(30);
  s.Game().Game()->GameFinished(Selvarin::Game::Managers::WinState::Win);
  if (!s.RunUntil([] { return LevelCompleteManager::GetInstance() != nullptr; }, 60 * 6)) return nullptr;
  s.RunFrames(2);
  auto* dialog = LevelCompleteManager::GetInstance();
  s.Game().TapCentre(dialog->levelCompleteContinueController->GetObject());
  // The offer appears inside the same screen after Continue, not in a scene of its own. The
  // pointer returned is therefore valid only while the level-complete screen is open.
  if (!s.RunUntil([&] { return dialog->gemLevelDialog->ActiveInHierarchy(); }, 60 * 4)) return nullptr;
  return dialog->gemLevelDialog.Get();
}

// Searches below the offer's "Card" child. The card and the named button must both exist, because
// the results are used directly.
Platform::Object& OfferButton(Platform::Object& offer, std::string_view name) {
  return offer.GetTransform().Find("Card")->Find(name)->GetObject();
}

TEST(DialogsScenarioTest, SkippingTheGemLevelMovesOnAStageAndALevelNumber) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  Platform::Object* offer = GemLevelOffer(s);
  ASSERT_NE(offer, nullptr);
  auto& levels = Selvarin::Database::LevelDataService::GetInstance(0);
  const auto stage = levels.GetLastStage();
  // The saved position already points at the gem level while the offer is showing, so skipping has
  // to move on from there.
  ASSERT_EQ(stage.stageType, Selvarin::Database::Tables::StageType::GemLevel);
  const int number = SelvarinKit::Utility::GameUtility::GetLevelNumber();
  const Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> race = s.Game().Game();
  s.Game().TapCentre(OfferButton(*offer, "Skip"));
  // All three must hold: the old race is gone, a new level is up, and the level-complete screen
  // has closed.
  ASSERT_TRUE(s.RunUntil([&] { return !race && s.Game().Game() && !s.IsOpen(Content::kLevelCompleteDialogScene); }));
  // A skipped gem level still counts as a level number, just as a completed one would.
  EXPECT_EQ(SelvarinKit::Utility::GameUtility::GetLevelNumber(), number + 1);
  EXPECT_NE(levels.GetLastStage().id, stage.id);
  EXPECT_EQ(s.Events("button_clicked").back()["button_name"], "skip_gem_level");
}

TEST(DialogsScenarioTest, PlayingTheGemLevelTakesAVideoAndThenOpensTheLevelInMenuMode) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  Platform::Object* offer = GemLevelOffer(s);
  ASSERT_NE(offer, nullptr);
  const auto gem = Selvarin::Database::LevelDataService::GetInstance(0).GetLastStage();
  Platform::Ref<Selvarin::Game::Managers::SelvarinGameManager> before = s.Game().Game();
  s.Game().TapCentre(OfferButton(*offer, "Play"));
  EXPECT_TRUE(Selvarin::Advertising::RewardVideoAdController::IsShowingVideo());
  // Half a second into the video the finished race must still be there, so the reload hangs on the
  // payment and not on the tap.
  s.RunFrames(30);
  EXPECT_TRUE(before) << "nothing happens before the video has paid";
  ASSERT_TRUE(s.RunUntil([&] { return !before && s.Game().Game(); }));
  EXPECT_FALSE(s.IsOpen(Content::kLevelCompleteDialogScene));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  // Accepting keeps the saved stage where it is, whereas skipping moves it on.
  EXPECT_EQ(Selvarin::Database::LevelDataService::GetInstance(0).GetLastStage().id, gem.id) << "the gem level is played";
  EXPECT_EQ(s.Events("button_clicked").back()["button_name"], "load_gem_level");
}

TEST(DialogsScenarioTest, TheLevelDotsMarkTheCurrentLevelOfItsStretch) {
  struct Case {
    int level;
    bool fourDots;
    int dot;
  };
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // Levels 1 to 3 use the short strip. From 4 on, a stretch holds five numbered levels: 4 is dot
  // 0, 8 is dot 4, and 9 starts again at dot 0. The sixth dot is not reached by number; the part
  // after the loop covers it.
  for (const Case c : {Case{1, true, 0}, Case{2, true, 1}, Case{3, true, 2}, Case{4, false, 0}, Case{8, false, 4}, Case{9, false, 0}}) {
    SCOPED_TRACE(c.level);
    Platform::Settings::SetInt("Analytics_Level_Number", c.level);
    ASSERT_TRUE(ReloadMenu(s));
    auto* levels = MenuLevelLabel(s);
    ASSERT_NE(levels, nullptr);
    EXPECT_EQ(levels->gameLevelText->GetText(), "Level " + std::to_string(c.level));
    EXPECT_EQ(Shows(levels->contentParent4), c.fourDots);
    EXPECT_EQ(Shows(levels->contentParent6), !c.fourDots);
    const auto& dots = c.fourDots ? levels->content4Images : levels->content6Images;
    for (int i = 0; i < static_cast<int>(dots.size()); ++i) {
      const auto* rect = dots[i]->GetObject().GetComponent<Platform::Ui::RectTransform>();
      EXPECT_EQ(rect->SizeDelta().x, i == c.dot ? levels->currentItemHeight : levels->otherItemsHeight) << i;
      // For level 8 the current dot is 4: dots 0 to 3 have the passed colour, dot 4 the current
      // one and dot 5 the colour of a level still to come.
      EXPECT_EQ(dots[i]->Color(), i < c.dot ? levels->passedItemColor : i == c.dot ? levels->currentItemColor : levels->notPassedItemColor);
    }
  }

  // The gem level that follows level number 8 (level 6 of the list) marks the sixth dot.
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  auto player = players.GetPlayer();
  player.level = 6;
  player.stage = 1;
  players.UpdatePlayer(player);
  ASSERT_EQ(Selvarin::Database::LevelDataService::GetInstance(0).GetLastStage().stageType,
            Selvarin::Database::Tables::StageType::GemLevel);
  // Number 8 marked dot 4 in the loop above. With the same number but a gem stage saved, the mark
  // must move one further, to dot 5.
  Platform::Settings::SetInt("Analytics_Level_Number", 8);
  // A race has been run in this session, so the menu opens on the gem level instead of skipping it.
  Selvarin::Analytics::SelvarinAnalyticsData::NumberOfGamesSoFar = 1;
  ASSERT_TRUE(ReloadMenu(s));
  auto* levels = MenuLevelLabel(s);
  ASSERT_NE(levels, nullptr);
  EXPECT_TRUE(Shows(levels->contentParent6));
  EXPECT_EQ(levels->CurrentDot(), 5);
  EXPECT_EQ(levels->content6Images[5]->Color(), levels->currentItemColor);
}

}  // namespace

// A full disk: the game plays on, and every screen says that progress is not being saved until a
// write gets through again.
TEST(DialogsScenarioTest, AFullDiskShowsThatProgressIsNotSavedUntilAWriteGetsThrough) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // The strip may be absent or merely hidden; both count as not showing.
  const auto showing = [] {
    const Platform::Object* strip = FindObject("SaveWarningStrip");
    return strip && strip->ActiveInHierarchy();
  };
  s.RunFrames(2);
  EXPECT_FALSE(showing()) << Platform::SaveHealth::Problem();
  auto& save = Selvarin::Database::MainDataService::GetInstance(0);
  auto& connection = save.GetConnection();
  auto& analytics = Selvarin::Database::AnalyticsDataService::GetInstance(0);
  // The file may not grow by a page, and the logins outgrow it.
  const auto sql = [&](const std::string& text) { connection.Exec(text); };
  {
    Selvarin::Database::Sqlite::Statement pages(connection, "PRAGMA page_count");
    ASSERT_TRUE(pages.Step());
    // Limits the database to its present size, so the first write that needs another page fails as
    // it would on a full disk.
    sql("PRAGMA max_page_count = " + std::to_string(pages.Int(0)));
  }
  {
    Selvarin::Database::Sqlite::Transaction logins(connection);
    // Free space inside the existing pages takes some logins first, so the failure comes at no
    // fixed count. The loop ends as soon as the transaction is abandoned; 2000 is only a ceiling.
    for (int i = 0; i < 2000 && !connection.TransactionAbandoned(); ++i) analytics.AddLoginTime();
    ASSERT_TRUE(connection.TransactionAbandoned());
    logins.Commit();
  }
  s.RunFrames(2);
  const Platform::Object* strip = FindObject("SaveWarningStrip");
  ASSERT_TRUE(showing());
  // Compared with the text table and not with a literal, so the check holds in whichever language
  // the test runs.
  EXPECT_EQ(strip->GetComponentInChildren<Platform::Ui::Text>()->GetText(), Platform::Tr(Platform::TextId::ProgressNotSaved));
  // Space freed: the next save reaches the disk and the strip goes.
  sql("PRAGMA max_page_count = 1000000");
  // Raising the limit alone does not clear the warning. It takes a write that succeeds, which this
  // login provides.
  analytics.AddLoginTime();
  // Waits for the write to finish before running frames, so the strip is checked against its
  // result and not against a save still pending.
  save.WaitUntilWritten();
  s.RunFrames(2);
  EXPECT_FALSE(showing());
}
