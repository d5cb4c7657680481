// The developer test menu: there only in test mode, and a typo in a field changes nothing.
#include "ads/TestMenuQueries.h"
#include "core/GameState.h"
#include "persistence/LevelDataService.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Settings.h"
#include "ui/GameCanvasManager.h"
#include "ui/MenuTaps.h"
#include "ui/TestMenuController.h"

namespace {

using Platform::Settings;
using Selvarin::Game::UI::TestMenuController;
using Testing::FindObject;
using Testing::Tap;
namespace Ads = Selvarin::Advertising::TestMenu;

// A missing object counts as hidden, so a false result covers both "never created" and "switched
// off". ActiveInHierarchy also depends on the parents, so a button under a closed panel is not
// visible.
bool Visible(const char* name) {
  const auto* o = FindObject(name);
  return o && o->ActiveInHierarchy();
}

// The row must be in the scene and have a child named "Field" that holds the input. The reference
// is to the live component, so SetText through it edits the menu itself.
Platform::Ui::InputField& Field(const char* row) {
  return *FindObject(row)->GetTransform().Find("Field")->GetObject().GetComponent<Platform::Ui::InputField>();
}

Platform::Object& Toggle(const char* row) { return FindObject(row)->GetTransform().Find("Toggle")->GetObject(); }

TEST(TestMenuTest, WithoutTestModeThereIsNoMenuAndEveryAdIsAllowed) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path());
  ASSERT_TRUE(game.WaitForMenu());
  EXPECT_EQ(TestMenuController::GetInstance(), nullptr);
  EXPECT_EQ(FindObject("ShowTestMenu"), nullptr);
  EXPECT_EQ(FindObject("TestMenuCanvas"), nullptr);
  // With no controller to ask, the ad queries must fall back to yes, or a normal session would
  // lose its ads.
  EXPECT_TRUE(Ads::ShouldShowBanner());
  EXPECT_TRUE(Ads::ShouldShowInterstitial());
  EXPECT_TRUE(Ads::ShouldShowRewarded());
}

TEST(TestMenuTest, AFieldThatIsNoWholeNumberIsRefusedAndAGoodOneIsApplied) {
  Testing::TempDir dir;
  // The third argument switches test mode on; the test above leaves it out and finds no
  // controller.
  Testing::GameSession game(dir.Path(), 1, true);
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  ASSERT_TRUE(Visible("ShowTestMenu"));
  EXPECT_FALSE(Visible("TestMenuPanel"));
  Tap(game, *FindObject("ShowTestMenu"));
  ASSERT_TRUE(Visible("TestMenuPanel"));
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  EXPECT_EQ(Field("LevelRow").GetText(), "1");
  EXPECT_EQ(Field("CoinRow").GetText(), std::to_string(players.GetPlayerCoin()));
  const int coins = players.GetPlayerCoin();

  struct Case {
    const char* level;
    const char* coins;
    const char* says;  // the start of the message
  };
  // Each pair has one bad field, so the message shows which check refused it. "3.5" and "12x"
  // begin with a valid number and catch a parser that stops at the first odd character. "0",
  // "10001" and "-3" are whole numbers but out of range.
  const Case bad[] = {{"abc", "500", "Level must be"}, {"10", "lots", "Coins must be"}, {"", "5", "Level must be"},
                      {"3.5", "5", "Level must be"},  {"10", "12x", "Coins must be"}, {"0", "5", "Level must be"},
                      {"10001", "5", "Level must be"}, {"4", "-3", "Coins must be"}};
  for (const Case& c : bad) {
    SCOPED_TRACE(std::string(c.level) + " / " + c.coins);
    Field("LevelRow").SetText(c.level);
    Field("CoinRow").SetText(c.coins);
    Tap(game, *FindObject("TestMenuAccept"));
    EXPECT_TRUE(Visible("TestMenuPanel"));
    ASSERT_TRUE(Visible("TestMenuMessage"));
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with the expected words.
    EXPECT_EQ(FindObject("TestMenuMessage")->GetComponent<Platform::Ui::Text>()->GetText().rfind(c.says, 0), 0u);
    EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 1);
    // In the pairs with level "10" the level is valid and only the coins are bad, so this also
    // proves that nothing is applied until both fields pass.
    EXPECT_EQ(players.GetPlayer().level, 1);
    EXPECT_EQ(players.GetPlayerCoin(), coins);
  }

  // Blanks around a number are accepted: " 10 " counts as 10.
  Field("LevelRow").SetText(" 10 ");
  Field("CoinRow").SetText("500");
  Tap(game, Toggle("UnlockAllRow"));
  Tap(game, *FindObject("TestMenuAccept"));
  EXPECT_FALSE(Visible("TestMenuPanel"));
  game.RunFrames(2);
  ASSERT_TRUE(game.WaitForMenu());
  EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 10);
  EXPECT_EQ(players.GetPlayerCoin(), 500);
  auto& levels = Selvarin::Database::LevelDataService::GetInstance(0);
  int races = 0;
  // The stored player level counts only stages that are not gem levels, while the level number
  // counts them all. If two of the first ten were gem levels, the player's level would be 8 under
  // the text "Level 10".
  for (int n = 1; n <= 10; ++n)
    if (levels.GetStage(n, 1).stageType != Selvarin::Database::Tables::StageType::GemLevel) ++races;
  EXPECT_EQ(players.GetPlayer().level, races);
  for (const auto& item : Selvarin::Database::ShopDataService::GetInstance(0).GetAllShopItems()) {
    SCOPED_TRACE(item.id);
    EXPECT_FALSE(item.useInRewardSection);
    // Unlocked means fully paid: a video item with price 3 needs progress 3, any other item needs
    // 1.
    EXPECT_EQ(item.buyProgress, item.priceType == Selvarin::Database::Tables::PriceType::Video ? item.price : 1);
  }
  EXPECT_EQ(FindObject("GameLevelText")->GetComponent<Platform::Ui::Text>()->GetText(), "Level 10");
  EXPECT_TRUE(Visible("ShowTestMenu")) << "the menu lives on across scenes";

  // Coins earned since the boot and the level number are what the panel offers, so an Accept
  // with nothing edited changes nothing.
  players.UpdatePlayerCoin(80);
  // This is a copy, so it keeps the level and stage from before the second Accept for the
  // comparison below.
  auto player = players.GetPlayer();
  Tap(game, *FindObject("ShowTestMenu"));
  // 500 from the first Accept plus the 80 just earned: the field is filled afresh when the panel
  // opens and does not keep the text typed earlier.
  EXPECT_EQ(Field("CoinRow").GetText(), "580");
  EXPECT_EQ(Field("LevelRow").GetText(), "10") << "the level number, which the field takes";
  Tap(game, *FindObject("TestMenuAccept"));
  ASSERT_TRUE(game.WaitForMenu());
  EXPECT_EQ(players.GetPlayerCoin(), 580);
  EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 10);
  EXPECT_EQ(players.GetPlayer().level, player.level);
  EXPECT_EQ(players.GetPlayer().stage, player.stage);
  EXPECT_EQ(FindObject("GameLevelText")->GetComponent<Platform::Ui::Text>()->GetText(), "Level 10");
}

TEST(TestMenuTest, AdSwitchesAnswerTheAdQueriesUntilCancelPutsThemBack) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 1, true);
  ASSERT_TRUE(game.WaitForMenu());
  game.RunFrames(1);
  Tap(game, *FindObject("ShowTestMenu"));
  for (const char* row : {"BannerRow", "InterstitialRow", "RewardedRow", "DisableUiRow"}) Tap(game, Toggle(row));
  // The switches work as soon as they are tapped, before any Accept, which is why Cancel has to
  // undo them.
  EXPECT_FALSE(Ads::ShouldShowBanner());
  EXPECT_FALSE(Ads::ShouldShowInterstitial());
  EXPECT_FALSE(Ads::ShouldShowRewarded());
  EXPECT_TRUE(TestMenuController::GetInstance()->ShouldDisableUI());
  Tap(game, *FindObject("TestMenuCancel"));
  EXPECT_FALSE(Visible("TestMenuPanel"));
  EXPECT_TRUE(Ads::ShouldShowBanner());
  EXPECT_TRUE(Ads::ShouldShowInterstitial());
  EXPECT_TRUE(Ads::ShouldShowRewarded());
  EXPECT_FALSE(TestMenuController::GetInstance()->ShouldDisableUI());
}

}  // namespace
