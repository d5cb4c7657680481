// The level-progress character reward over the menu, through the real level scenes: a share of
// the next reward item per completed level, the video that adds a share, and the collected item
// worn at once.
#include <gtest/gtest.h>

#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "persistence/MainDataService.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "ui/CharacterRewardController.h"
#include "ui/GameCanvasManager.h"
#include "ui/MenuSession.h"
#include "ui/RewardWidgets.h"
#include "ui/ShopController.h"

namespace {

using namespace Testing;
using Selvarin::Game::UI::CharacterRewardController;
using Selvarin::Game::UI::GameCanvasManager;

// Shop item ids with the level at which each reward is due. The gap to the reward before it sets
// how many shares it takes: 10 - 6 = 4 for the tiger, until a test moves one of the levels.
constexpr int kDragon = 41;  // LevelToGive 3
constexpr int kAstronaut = 42;  // 6
constexpr int kTiger = 43;      // 10, head model 21

// Looks the controller up on each call, so it follows the canvas of the current scene. A reference
// taken from it belongs to that scene only and has to be fetched again after OpenLevel(), which
// replaces the canvas. It needs an existing canvas, since nothing here tests for null.
CharacterRewardController& Reward() { return *GameCanvasManager::GetInstance()->characterRewardController.Get(); }
// Also false when a parent is hidden, so a button inside a closed widget does not count as shown.
bool Shows(const Platform::Ref<Platform::Object>& o) { return o && o->ActiveInHierarchy(); }
const Platform::Ui::Button& ButtonOf(const Platform::Ref<Platform::Object>& o) { return *o->GetComponent<Platform::Ui::Button>(); }
std::string PercentText() { return Reward().percentText->GetText(); }

// Reads the item, changes one field and writes the whole item back, so the other fields go back as
// they were read. Call it before OpenLevel(), because the reward is worked out when the scene
// opens.
void SetLevelToGive(int id, int level) {
  auto item = MenuSession::Item(id);
  item.levelToGive = level;
  Selvarin::Database::MainDataService::GetInstance(0).Update(item);
}
void SetOpenShare(int id, float share) {
  auto item = MenuSession::Item(id);
  item.rewardOpenPercent = share;
  Selvarin::Database::MainDataService::GetInstance(0).Update(item);
}

// A run has been played since the app started (the reward waits for one).
void PlayARun(MenuSession& s) {
  // A failed ASSERT returns from this helper only; the calling test carries on and shows its own
  // failures after it.
  ASSERT_TRUE(s.Game().StartRun());
  s.RunFrames(30);
}

// The level scene opened again in menu mode at running level `levelNumber`, as after a completed
// level; true once its reward has either stayed shut or finished opening.
bool OpenLevel(MenuSession& s, int levelNumber) {
  Platform::Settings::SetInt("Analytics_Level_Number", levelNumber);
  // Held as a Ref and not as a raw pointer, because the new canvas could be allocated at the
  // address of the old one and then look unchanged.
  const Platform::Ref<GameCanvasManager> old = GameCanvasManager::GetInstance();
  SceneLoader::LoadMenu();
  // LoadMenu() takes effect over the following frames. Until then the old canvas still answers, so
  // the wait asks for a different canvas and for a level that already has its player.
  const bool opened = s.RunUntil([&] {
    auto* canvases = GameCanvasManager::GetInstance();
    return canvases && old.Get() != canvases && s.Game().Game() && s.Game().Game()->RealPlayer;
  });
  s.RunFrames(2);  // the scene's first frame has run
  // If the scene never came, && skips the second wait, whose Reward() needs a canvas. The wait
  // itself ends either on a menu where a run can start or on a reward that has stopped moving.
  return opened && s.RunUntil([] { return GameState::IsRightPlaceToStartGame() || Reward().IsSettled(); });
}

// Reads the worn head from the model hung under the head's spawn point, so it checks what is
// displayed and not what is saved. The first child named "Head" plus a digit decides: "Head21"
// gives 21. Without such a child the result is -1.
int WornHead(Selvarin::Game::Character::CharacterGameLogic& player) {
  for (Platform::Transform* child : player.CharacterParts->headSpawnLocationHead->GetTransform().Children()) {
    const std::string& name = child->GetObject().Name();
    // A bare "Head" fails the length test, so stoi is always given at least one digit. The cast is
    // needed because isdigit is undefined for negative char values.
    if (name.size() > 4 && name.starts_with("Head") && std::isdigit(static_cast<unsigned char>(name[4])))
      return std::stoi(name.substr(4));
  }
  return -1;
}

TEST(CharacterRewardTest, ARewardOverSixLevelsOpensASixthPerLevelAndOffersCollectOnTheSixth) {
  // Declared before the session, so it is destroyed after it: the folder outlives the engine that
  // writes into it.
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  SetLevelToGive(kAstronaut, 4);  // the tiger's reward then spans levels 5 to 10
  PlayARun(s);
  // Percentages are cut off, not rounded: 1/6 is 16.67 and shows as 16, 4/6 is 66.67 and shows as
  // 66.
  const char* const shown[] = {"16 %", "33 %", "50 %", "66 %", "83 %", "100 %"};
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    // The level number is the one about to be played, so number 6 pays for completed level 5 and
    // number 11 for level 10.
    ASSERT_TRUE(OpenLevel(s, 5 + step));
    CharacterRewardController& reward = Reward();
    ASSERT_TRUE(reward.IsOpen());
    EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InRewardDialog);
    EXPECT_EQ(reward.ShopItem().id, kTiger);
    EXPECT_EQ(reward.LevelNeedToOpen(), 6);
    EXPECT_EQ(reward.characterImage->GetPicture(), Platform::Ui::PictureLibrary::Load("character rewards/21"));
    EXPECT_EQ(PercentText(), shown[step - 1]);
    EXPECT_NEAR(MenuSession::Item(kTiger).rewardOpenPercent, step / 6.0f, 1e-4f);
    // The fill is the part still covered: after two of six shares it is 1 - 2/6 = 0.667, and
    // nothing is left at the sixth.
    EXPECT_NEAR(reward.slider->FillAmount(), step == 6 ? 0 : 1 - step / 6.0f, 1e-4f) << "the cover shrinks";
    const bool open = step == 6;
    EXPECT_EQ(Shows(reward.collectButton), open);
    EXPECT_EQ(Shows(reward.ray), open);
    // Collect and increase exclude each other: a fully open item has no share left to add.
    EXPECT_EQ(Shows(reward.percentIncreaseButton), !open);
    if (!open) {
      EXPECT_EQ(reward.percentIncreaseText->GetText(), "+16%");
    }
    EXPECT_EQ(reward.continueController->text->GetText(), "No, thanks!");
    // Leaves the sixth reward open, because the collect button is tapped after the loop.
    if (open) break;
    s.Tap(*reward.continueController);
    EXPECT_FALSE(reward.IsOpen());
    EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
    EXPECT_EQ(MenuSession::Item(kTiger).buyProgress, 0) << "not given before it is open";
  }

  s.Tap(ButtonOf(Reward().collectButton));
  // Collecting starts a video first. The item is handed over only once that has paid, so the next
  // line waits up to 600 frames, which is ten seconds at 1/60 s per frame.
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
  ASSERT_TRUE(s.RunUntil([] { return MenuSession::Item(kTiger).buyProgress == 1; }, 60 * 10));
  s.RunFrames(2);
  EXPECT_TRUE(MenuSession::Item(kTiger).isSelected);
  EXPECT_FALSE(Reward().IsOpen());
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_FALSE(GameState::IsGettingReward);
  EXPECT_EQ(WornHead(*s.Game().Game()->RealPlayer), 21) << "worn at once";
  ASSERT_TRUE(OpenLevel(s, 12));
  EXPECT_NE(Reward().ShopItem().id, kTiger) << "a collected reward is not offered again";
}

TEST(CharacterRewardTest, TheIncreaseVideoAddsAShareAndOneThatOpensTheItemCollectsItASecondLater) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  SetLevelToGive(kAstronaut, 4);
  PlayARun(s);
  ASSERT_TRUE(OpenLevel(s, 6));
  CharacterRewardController& reward = Reward();
  s.Tap(ButtonOf(reward.percentIncreaseButton));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising);
  // Two waits are needed. The reward is already settled when the video starts, so waiting for that
  // alone would pass at once and read the old 16 %.
  ASSERT_TRUE(s.RunUntil([&] { return !reward.IsSettled(); }, 60 * 10)) << "the video's reward opens another share";
  ASSERT_TRUE(s.RunUntil([&] { return reward.IsSettled(); }, 60 * 5));
  EXPECT_EQ(PercentText(), "33 %");
  EXPECT_NEAR(MenuSession::Item(kTiger).rewardOpenPercent, 2 / 6.0f, 1e-4f);
  EXPECT_FALSE(Shows(reward.percentIncreaseButton)) << "one video per level";
  EXPECT_EQ(reward.continueController->text->GetText(), "Continue");
  // Dragon 3 to 2, astronaut 4 to 3, tiger 10 to 9. All move together, so the gap between
  // astronaut and tiger stays at six and a share is still one sixth.
  const std::pair<int, int> levels[] = {{kDragon, 2}, {kAstronaut, 3}, {kTiger, 9}, {44, 14}, {45, 20}, {46, 27}};
  for (const auto& [id, level] : levels) EXPECT_EQ(MenuSession::Item(id).levelToGive, level) << "every reward a level closer: " << id;
  s.Tap(*reward.continueController);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);

  // Set so that the level's own share falls short and the video's completes it: 0.7 + 1/6 = 0.867
  // shows as 86 %, and another sixth passes 1 and shows as 100 %.
  SetOpenShare(kTiger, 0.7f);
  ASSERT_TRUE(OpenLevel(s, 7));
  CharacterRewardController& next = Reward();
  EXPECT_EQ(next.ShopItem().id, kTiger);
  EXPECT_EQ(PercentText(), "86 %");
  s.Tap(ButtonOf(next.percentIncreaseButton));
  ASSERT_TRUE(s.RunUntil([] { return MenuSession::Item(kTiger).rewardOpenPercent >= 0.95f; }, 60 * 10));
  EXPECT_EQ(PercentText(), "100 %");
  EXPECT_FALSE(Shows(next.collectButton)) << "collected without a second video";
  EXPECT_EQ(MenuSession::Item(kTiger).buyProgress, 0);
  // The two waits bracket the one-second delay: nothing is given after 0.9 s, and the item is
  // there after 1.1 s in total.
  s.RunSeconds(0.9);
  EXPECT_EQ(MenuSession::Item(kTiger).buyProgress, 0) << "a second later, not sooner";
  s.RunSeconds(0.2);
  EXPECT_EQ(MenuSession::Item(kTiger).buyProgress, 1);
  EXPECT_TRUE(MenuSession::Item(kTiger).isSelected);
  EXPECT_FALSE(next.IsOpen());
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);

  // Collected at level 7, two levels before its own: the shop shows it owned and worn, not locked.
  ShopController& shop = s.OpenShop();
  ShopItemController& tiger = s.Card(shop, kTiger);
  EXPECT_FALSE(tiger.IsLocked());
  EXPECT_TRUE(tiger.IsBought());
  // The level label and the price box must both be gone, since either would present the item as
  // still to be earned.
  EXPECT_FALSE(tiger.levelNeedText->GetObject().ActiveSelf());
  EXPECT_FALSE(tiger.priceBox->ActiveSelf());
  EXPECT_TRUE(tiger.selectItem->ActiveSelf()) << "the worn mark";
}

// Closing the advertisement early cancels the video: no share, no item, every reward as it was,
// and the widget's buttons work again.
TEST(CharacterRewardTest, ACancelledVideoGivesNothingAndLeavesTheRewardUsable) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  SetLevelToGive(kAstronaut, 4);
  PlayARun(s);
  // Waits until the advertisement is really on screen, lets it run ten frames, closes it, and then
  // waits for the video controller to finish. The last two frames let the game react before a test
  // reads its state.
  auto closeTheAdEarly = [&] {
    ASSERT_TRUE(s.RunUntil([] { return Platform::Services::LocalAds().IsShowingAd(); }, 60 * 5));
    s.RunFrames(10);
    Platform::Services::LocalAds().PressClose();
    ASSERT_TRUE(s.RunUntil([] { return !Selvarin::Advertising::RewardVideoAdController::IsShowingVideo(); }, 60 * 3));
    s.RunFrames(2);
  };

  ASSERT_TRUE(OpenLevel(s, 6));
  CharacterRewardController& reward = Reward();
  // Both values are taken after the level's own share was added and before the tap, so the
  // comparison below isolates what the cancelled video did.
  const float share = MenuSession::Item(kTiger).rewardOpenPercent;
  const int tigerLevel = MenuSession::Item(kTiger).levelToGive;
  s.Tap(ButtonOf(reward.percentIncreaseButton));
  closeTheAdEarly();
  EXPECT_FLOAT_EQ(MenuSession::Item(kTiger).rewardOpenPercent, share);
  EXPECT_EQ(MenuSession::Item(kTiger).levelToGive, tigerLevel) << "no reward comes a level closer";
  EXPECT_EQ(PercentText(), "16 %");
  EXPECT_TRUE(Shows(reward.percentIncreaseButton));
  EXPECT_FALSE(GameState::IsGettingReward);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InRewardDialog);
  // A second request shows that the cancel left no flag behind that would block the button.
  s.Tap(ButtonOf(reward.percentIncreaseButton));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InAdvertising) << "the button asks for a video again";
  closeTheAdEarly();
  s.Tap(*reward.continueController);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);

  // The item fully open, its collect video cancelled: not owned, not worn, still offered.
  SetOpenShare(kTiger, 0.9f);
  // Opening the level adds the last part, 0.9 + 1/6 = 1.067, so the item is fully open and offers
  // collect instead of increase.
  ASSERT_TRUE(OpenLevel(s, 7));
  CharacterRewardController& open = Reward();
  ASSERT_TRUE(Shows(open.collectButton));
  s.Tap(ButtonOf(open.collectButton));
  closeTheAdEarly();
  EXPECT_EQ(MenuSession::Item(kTiger).buyProgress, 0);
  EXPECT_FALSE(MenuSession::Item(kTiger).isSelected);
  // The widget has to stay open here, because the next tap uses the same collect button to ask for
  // another video.
  EXPECT_TRUE(open.IsOpen());
  EXPECT_TRUE(Shows(open.collectButton));
  EXPECT_FALSE(GameState::IsGettingReward);
  s.Tap(ButtonOf(open.collectButton));
  ASSERT_TRUE(s.RunUntil([] { return MenuSession::Item(kTiger).buyProgress == 1; }, 60 * 10)) << "a watched one gives it";
}

TEST(CharacterRewardTest, NoRewardAtLevelOneNorBeforeTheFirstRunAndOnlyOncePerLevel) {
  TempDir dir;
  // The temporary stream is closed at the end of this statement, so the file is complete on disk
  // before the session starts and can read it. Number 5 would be high enough for a reward; only
  // the missing run holds it back.
  std::ofstream(dir.Path() / "settings.json") << R"({"Analytics_Level_Number": 5})";
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  s.RunFrames(2);
  EXPECT_FALSE(Reward().IsOpen()) << "the first scene after the app started";
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  // The default of -1 tells a key that was never written from a stored level.
  EXPECT_EQ(Platform::Settings::GetInt("LEVEL_NUMBER_FOR_LAST_REWARD", -1), -1);
  PlayARun(s);
  // Number 1 means no level has been completed yet, so there is nothing to pay for, even though a
  // run has now been played.
  ASSERT_TRUE(OpenLevel(s, 1));
  EXPECT_FALSE(Reward().IsOpen()) << "level number 1";
  EXPECT_EQ(Platform::Settings::GetInt("LEVEL_NUMBER_FOR_LAST_REWARD", -1), -1);
  ASSERT_TRUE(OpenLevel(s, 2));
  ASSERT_TRUE(Reward().IsOpen());
  EXPECT_EQ(Reward().ShopItem().id, kDragon);
  // The dragon is the first reward and due at level 3, so each level opens a third, cut to 33.
  EXPECT_EQ(Reward().percentIncreaseText->GetText(), "+33%");
  // The stored value is the completed level, one less than the level number: 2 - 1 = 1. It is what
  // stops a second payment for the same level.
  EXPECT_EQ(Platform::Settings::GetInt("LEVEL_NUMBER_FOR_LAST_REWARD", -1), 1);
  s.Tap(*Reward().continueController);
  ASSERT_TRUE(OpenLevel(s, 2));
  EXPECT_FALSE(Reward().IsOpen()) << "the same level number again";
  // Still one share. Paying again for level 1 would have made it 2/3.
  EXPECT_NEAR(MenuSession::Item(kDragon).rewardOpenPercent, 1 / 3.0f, 1e-4f);
}

}  // namespace
