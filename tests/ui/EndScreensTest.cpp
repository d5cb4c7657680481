// The end screens after a real race: the wheel, the x3 offer and the continue button, the video
// loading screen and the ranking, driven by taps and time.
#include <fstream>

#include <gtest/gtest.h>

#include "analytics/AnalyticsData.h"
#include "content/scenes/EndDialogScenes.h"
#include "core/LevelData.h"
#include "managers/EndDialogManagers.h"
#include "ui/MenuSession.h"
#include "ui/RankingBox.h"
#include "platform/ui/Image.h"
#include "ui/GameCanvasManager.h"
#include "ui/MenuIcons.h"
#include "ui/RewardWidgets.h"

namespace {

using namespace Testing;
using Selvarin::Game::Managers::LevelCompleteManager;
using Selvarin::Game::UI::kWarningDialogScene;
using Selvarin::Game::Managers::LooseDialogManager;
using Selvarin::Game::Managers::WinState;
using SelvarinKit::Menu::SpinWheelEOL;
using SelvarinKit::Menu::WheelAnimation;

constexpr const char* kLevelComplete = "LevelCompleteDialog";
constexpr const char* kLoose = "LooseDialog";
constexpr const char* kVideoLoading = "Video Loading Dialog";

// Local ads that never fill: every rewarded request waits its 6 s and gives up.
void NoAdsEverFill(const std::filesystem::path& dir) {
  std::ofstream(dir / "services.json") << R"({"ads": {"consent": "not_applicable", "fill_rate": 0, "load_seconds": 0.2}})";
}

// Starts a run and ends it at once with `result`; true once its end dialog is up.
bool RaceTo(MenuSession& s, WinState result) {
  if (!s.Game().StartRun()) return false;
  s.RunFrames(30);
  s.Game().Game()->GameFinished(result);
  const char* dialog = result == WinState::Win ? kLevelComplete : kLoose;
  if (!s.RunUntil([&] { return s.IsOpen(dialog); }, 60 * 6)) return false;
  s.RunFrames(2);
  return true;
}

TEST(EndScreensTest, WithNoAdTheClaimShowsTheVideoLoadingAtOnceThenTheWarningAndTheWheelSpinsAgain) {
  TempDir dir;
  NoAdsEverFill(dir.Path());
  MenuSession s(dir.Path());
  ASSERT_TRUE(RaceTo(s, WinState::Win));
  SpinWheelEOL& wheel = *LevelCompleteManager::GetInstance()->spinWheelEol.Get();
  ASSERT_TRUE(wheel.IsSpinning());
  s.TapButton(kLevelComplete, "Claim");
  EXPECT_FALSE(wheel.IsSpinning());
  s.RunFrames(1);
  EXPECT_TRUE(s.IsOpen(kVideoLoading)) << "the player sees at once that the game waits for a video";
  ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen(kWarningDialogScene); }, 60 * 8));
  s.RunFrames(1);
  EXPECT_FALSE(s.IsOpen(kVideoLoading));
  EXPECT_TRUE(wheel.IsSpinning());
  EXPECT_FALSE(GameState::IsGettingReward);
}

// A reward button pressed while another rewarded flow is still under way (here one the run left
// waiting) is refused by the video controller: the buttons stay usable once that flow is over.
TEST(EndScreensTest, ARewardRequestTheVideoControllerRefusesLeavesEveryRewardButtonUsable) {
  TempDir dir;
  NoAdsEverFill(dir.Path());
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Game().StartRun());
  auto* canvases = Selvarin::Game::UI::GameCanvasManager::GetInstance();
  ASSERT_TRUE(canvases->startStrongerVideo->ShowVideo([] {}, [] {}));
  s.Game().Game()->GameFinished(WinState::Loose);
  ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen(kLoose); }, 60 * 3));
  s.RunFrames(2);
  const int coins = MenuSession::Coins();

  s.TapButton(kLoose, "X3 Coins");  // refused: the run's flow still waits
  EXPECT_FALSE(GameState::IsGettingReward);
  ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen(kWarningDialogScene); }, 60 * 8));
  s.RunFrames(1);
  s.TapButton(kWarningDialogScene, "OkButton");
  s.RunFrames(2);
  ASSERT_FALSE(s.IsOpen(kWarningDialogScene));

  s.TapButton(kLoose, "Continue");
  const int paid = LooseDialogManager::GetInstance()->continueController->CoinToGet();
  EXPECT_GT(paid, 0);
  EXPECT_EQ(MenuSession::Coins(), coins + paid);
  ASSERT_TRUE(s.RunUntil([&] { return !s.IsOpen(kLoose) && s.Game().Game(); }, 60 * 5)) << "on to the menu";
}

// Each segment of the wheel pays the base coins times its multiplier when the video is watched
// while the pointer is on it.
TEST(EndScreensTest, EachSegmentOfTheWheelPaysItsMultipleOfTheBaseCoins) {
  const int segments = static_cast<int>(std::size(Content::kWheelSegments));
  for (int segment = 0; segment < segments; ++segment) {
    SCOPED_TRACE(segment);
    TempDir dir;
    MenuSession s(dir.Path());
    ASSERT_TRUE(RaceTo(s, WinState::Win));
    SpinWheelEOL& wheel = *LevelCompleteManager::GetInstance()->spinWheelEol.Get();
    auto* animation = wheel.GetObject().GetComponent<WheelAnimation>();
    const int base = LevelCompleteManager::GetInstance()->levelCompleteContinueController->CoinToGet();
    ASSERT_GT(base, 0);
    // Tap when the pointer is well inside the segment, as a player who aims would.
    const float width = 360.0f / static_cast<float>(segments);
    ASSERT_TRUE(s.RunUntil([&] {
      const float into = animation->Angle() - width * static_cast<float>(segment);
      return into > width * 0.3f && into < width * 0.6f;
    }, 60 * 5));
    const int coins = MenuSession::Coins();
    s.TapButton(kLevelComplete, "Claim");
    const int x = Content::kWheelSegments[segment];
    EXPECT_EQ(wheel.Multiplier(), x);
    EXPECT_EQ(wheel.Reward(), base * x);
    ASSERT_TRUE(s.RunUntil([&] { return MenuSession::Coins() != coins; }, 60 * 10));
    EXPECT_EQ(MenuSession::Coins(), coins + base * x);
    EXPECT_EQ(animation->SegmentAt(animation->Angle()), segment) << "the pointer stood still on its segment";
  }
}

// What the end screens show reads as meant: "X 3 = 75" then the coin, left to right; the video
// buttons carry the video mark; the wheel's hand passes under its segment labels.
TEST(EndScreensTest, TheOffersReadLeftToRightAndTheWheelsLabelsStayOverItsHand) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(RaceTo(s, WinState::Loose));
  auto* x3 = LooseDialogManager::GetInstance()->x3CoinController.Get();
  const int coins = LooseDialogManager::GetInstance()->continueController->CoinToGet();
  EXPECT_EQ(x3->xTimeText->GetText(), "X 3 =");
  EXPECT_EQ(x3->coinToGetText->GetText(), std::to_string(3 * coins));
  auto left = [](const Platform::Object& o) { return o.GetComponent<Platform::Ui::RectTransform>()->ScreenRect().x; };
  const Platform::Transform& offer = x3->GetTransform();
  const Platform::Object& icon = offer.Find("Video Icon")->GetObject();
  EXPECT_EQ(icon.GetComponent<Platform::Ui::Image>()->GetPicture(), Selvarin::Game::UI::MenuIcons::Video());
  EXPECT_LT(left(icon), left(x3->xTimeText->GetObject()));
  EXPECT_LT(left(x3->xTimeText->GetObject()), left(x3->coinToGetText->GetObject()));
  EXPECT_LT(left(x3->coinToGetText->GetObject()), left(offer.Find("CoinIcon")->GetObject()));

  s.TapButton(kLoose, "Continue");
  ASSERT_TRUE(s.RunUntil([&] { return !s.IsOpen(kLoose) && s.Game().Game(); }, 60 * 6));
  ASSERT_TRUE(RaceTo(s, WinState::Win));
  const Platform::Transform& wheel = LevelCompleteManager::GetInstance()->spinWheelEol->GetTransform();
  size_t lastPointer = 0, firstLabel = wheel.ChildCount();
  for (size_t i = 0; i < wheel.ChildCount(); ++i) {
    const std::string& name = wheel.Child(i)->GetObject().Name();
    if (name == "Pointer") lastPointer = i;
    if (name == "Segment Label") firstLabel = std::min(firstLabel, i);
  }
  ASSERT_LT(firstLabel, wheel.ChildCount());
  EXPECT_GT(firstLabel, lastPointer) << "drawn after the hand, so over it";
}

// The ranking's score is the height climbed over every run: a win adds every floor of its level,
// a loss the floors reached, and the box counts from the old best to the new.
TEST(EndScreensTest, TheRankingScoreAddsUpOverRuns) {
  TempDir dir;
  MenuSession s(dir.Path());
  auto& players = Selvarin::Database::PlayerDataService::GetInstance(0);
  int best = 0;
  for (WinState result : {WinState::Win, WinState::Loose, WinState::Win}) {
    SCOPED_TRACE(result == WinState::Win ? "win" : "loss");
    ASSERT_TRUE(s.Game().StartRun());
    const int before = players.GetPlayer().highScore;
    EXPECT_EQ(before, best);
    const int floors = static_cast<int>(Selvarin::Game::Managers::LevelData::GetInstance()->platformDetails.size());
    s.RunFrames(30);
    s.Game().Game()->GameFinished(result);
    const char* dialog = result == WinState::Win ? kLevelComplete : kLoose;
    ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen(dialog); }, 60 * 6));
    s.RunFrames(2);
    const int climbed = result == WinState::Win ? floors : 0;
    best += climbed * Selvarin::Game::Managers::kMetresPerFloor;
    EXPECT_EQ(players.GetPlayer().highScore, best);
    auto* box = result == WinState::Win ? LevelCompleteManager::GetInstance()->rankingBox.Get()
                                        : LooseDialogManager::GetInstance()->rankingBox.Get();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(s.RunUntil([&] { return box->IsSettled(); }, 60 * 10));
    EXPECT_EQ(box->realPlayerRankingItem->Score(), best);
    EXPECT_EQ(box->realPlayerRankingItem->Rank(), box->RankOf(best));
    s.TapButton(dialog, "Continue");
    ASSERT_TRUE(s.RunUntil([&] { return !s.IsOpen(dialog) && s.Game().Game(); }, 60 * 6));
  }
  EXPECT_GT(best, 0);
}

}  // namespace
