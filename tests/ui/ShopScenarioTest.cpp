// The shop over a real level scene, driven by taps on its tabs, cards and close button.
#include <gtest/gtest.h>

#include "characters/CharacterGameLogic.h"
#include "characters/CharacterParts.h"
#include "platform/anim/Animator.h"
#include "persistence/MainDataService.h"
#include "platform/core/Log.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"
#include "ui/MenuSession.h"

namespace {

using namespace Testing;
using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Character::kStickerSlot;

// Items of the shipped shop.
constexpr int kStar = 1;          // sticker, 150 coins
constexpr int kCrownSticker = 6;  // sticker, 3 videos
constexpr int kHeart = 3;         // sticker, 2 videos
constexpr int kRed = 13;          // colour index 0, worn from the start
constexpr int kBlue = 14;         // colour index 1, 250 coins
constexpr int kCap = 21;          // head 1, 290 coins
constexpr int kChefHat = 26;      // head 6, 490 coins
constexpr int kDragon = 41;       // reward head, given at level 3

// An empty reference counts as not showing, so expecting false also holds for a part that the card
// does not have.
bool Shows(const Platform::Ref<Platform::Object>& o) { return o && o->ActiveSelf(); }
bool Shows(const Platform::Component* c) { return c && c->GetObject().ActiveSelf(); }

std::string PriceLabel(ShopItemController& card) { return card.coinNeedText->GetText(); }

// The head location the player wears on its head place, or -1.
int WornHead(CharacterGameLogic& player) {
  for (Platform::Transform* child : player.CharacterParts->headSpawnLocationHead->GetTransform().Children()) {
    const std::string& name = child->GetObject().Name();
    // The length check keeps name[4] in range and the digit check skips names such as HeadBand, on
    // which stoi would throw. All the digits are read, so Head12 gives 12. The cast is needed
    // because isdigit is undefined for negative char values.
    if (name.size() > 4 && name.starts_with("Head") && std::isdigit(static_cast<unsigned char>(name[4])))
      return std::stoi(name.substr(4));
  }
  return -1;
}

// The holder's turn: 0 faces the camera, 180 shows the back.
float PreviewYaw(MenuSession& s) {
  float yaw = s.Game().Game()->RealPlayer->ShopAnimator->GetTransform().LocalEulerAngles().y;
  // Rounded to exactly 0 or 180 so that tests can compare with equality even if the turn ends a
  // little off: 179.6 gives 180, and the sign of the angle does not matter.
  return std::abs(yaw) > 90 ? 180.0f : 0.0f;
}

TEST(ShopScenarioTest, TabsChangeAtMostEveryHalfSecondAndTurnThePreviewOnlyToAndFromStickers) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  ShopController& shop = s.OpenShop();
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
  EXPECT_EQ(shop.CurrentTab(), 2) << "the shop opens on the heads";
  auto* animator = s.Game().Game()->RealPlayer->ShopAnimator.Get();
  ASSERT_NE(animator, nullptr);
  EXPECT_TRUE(animator->Enabled());

  // The opening starts the half-second wait as well, so this tap is dropped and the heads stay.
  s.TapTab("Stickers");  // within half a second of the opening
  EXPECT_EQ(shop.CurrentTab(), 2);
  s.RunSeconds(0.5);
  s.TapTab("Stickers");
  EXPECT_EQ(shop.CurrentTab(), 0);
  s.TapTab("Colours");  // too soon after the last change
  EXPECT_EQ(shop.CurrentTab(), 0);
  // The pause does two jobs: it lets the turn to the back finish and it uses up the wait before
  // the next tab tap.
  s.RunSeconds(0.5);
  EXPECT_TRUE(animator->IsInState("turn_back"));
  EXPECT_EQ(PreviewYaw(s), 180) << "the preview shows its back on the sticker tab";
  EXPECT_TRUE(Shows(shop.FindTab(Selvarin::Database::Tables::ShopItemType::Sticker)->upperTabBg));

  s.TapTab("Colours");
  EXPECT_EQ(shop.CurrentTab(), 1);
  s.RunSeconds(0.6);
  EXPECT_TRUE(animator->IsInState("turn_forward"));
  EXPECT_EQ(PreviewYaw(s), 0);
  EXPECT_FALSE(Shows(shop.FindTab(Selvarin::Database::Tables::ShopItemType::Sticker)->upperTabBg));

  s.TapTab("Heads");  // between two other tabs: no turn
  EXPECT_EQ(shop.CurrentTab(), 2);
  // The last turn is still the one made on leaving the stickers; a turn on this change would be
  // wasted, as the preview already faces forward.
  EXPECT_EQ(shop.LastTurn(), ShopController::TurnState::TurnForward);
}

TEST(ShopScenarioTest, BuyingWithExactlyThePriceLeavesNoCoinsAndASecondTapWearsTheItem) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // Exactly the price is the edge of having enough: 290 - 290 leaves 0 and the purchase goes
  // through.
  MenuSession::SetCoins(290);
  ShopController& shop = s.OpenShop();
  ShopItemController& cap = s.Card(shop, kCap);
  s.RunFrames(1);
  EXPECT_EQ(shop.currentCoinsController->text->GetText(), "290 coins");
  EXPECT_EQ(PriceLabel(cap), "290");
  EXPECT_TRUE(Shows(cap.coinIcon));
  EXPECT_FALSE(Shows(cap.adIcon));

  // The shop's counter: the new balance at once and all along, the price paid beside it a moment.
  s.Tap(cap);
  EXPECT_EQ(MenuSession::Coins(), 0);
  // Unlike the reward counter, this one does not count through values in between, so 0 must show
  // on each of the 50 frames. They last about 0.8 s, by which time the -290 beside it is gone.
  for (int frame = 0; frame < 50; ++frame) {
    ASSERT_EQ(shop.currentCoinsController->text->GetText(), "0 coins") << frame;
    if (frame == 0) {
      ASSERT_TRUE(shop.currentCoinsController->changeText->GetObject().ActiveInHierarchy());
      EXPECT_EQ(shop.currentCoinsController->changeText->GetText(), "-290");
    }
    s.RunFrames(1);
  }
  EXPECT_FALSE(shop.currentCoinsController->changeText->GetObject().ActiveInHierarchy()) << "the change goes after a moment";
  // For a coin item one payment completes the purchase, so progress 1 means owned. Wearing is
  // stored separately in isSelected and needs a tap of its own.
  EXPECT_EQ(MenuSession::Item(kCap).buyProgress, 1);
  EXPECT_FALSE(MenuSession::Item(kCap).isSelected) << "buying does not wear the item";
  EXPECT_TRUE(cap.IsBought());
  EXPECT_FALSE(Shows(cap.priceBox));
  EXPECT_FALSE(Shows(cap.selectItem));
  auto unlocks = s.Events("skin_unlock");
  ASSERT_EQ(unlocks.size(), 1u);
  EXPECT_EQ(unlocks[0]["unlock_type"], "coin");
  EXPECT_EQ(unlocks[0]["price"], 290);

  // The reference turns empty when its object is destroyed, so holding the old root across the tap
  // shows whether the preview was rebuilt.
  Platform::Ref<Platform::Object> before = s.Game().Game()->RealPlayer->Root;
  s.Tap(cap);
  EXPECT_TRUE(MenuSession::Item(kCap).isSelected);
  EXPECT_TRUE(Shows(cap.selectItem));
  CharacterGameLogic* player = s.Game().Game()->RealPlayer;
  EXPECT_FALSE(before) << "the preview is rebuilt";
  Platform::Ref<Platform::Object> rebuilt = player->Root;
  EXPECT_EQ(WornHead(*player), 1) << "and wears the cap at once";
  EXPECT_TRUE(player->ShopAnimator->Enabled());
  EXPECT_EQ(player->GetFattiness(), shop.fattiness);
  s.Tap(cap);  // worn: a tap changes nothing
  // The root built by the second tap is still alive, so tapping a worn item did not rebuild the
  // preview again.
  EXPECT_TRUE(rebuilt);
  EXPECT_TRUE(MenuSession::Item(kCap).isSelected);
}

TEST(ShopScenarioTest, TooFewCoinsOpenTheWarningAndTheShopStaysOpenUntilItCloses) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // One coin short of the 490 the hat costs, the closest amount that must be refused.
  MenuSession::SetCoins(489);
  ShopController& shop = s.OpenShop();
  s.Tap(s.Card(shop, kChefHat));
  s.RunFrames(1);
  EXPECT_EQ(MenuSession::Coins(), 489);
  EXPECT_EQ(MenuSession::Item(kChefHat).buyProgress, 0);
  ASSERT_TRUE(s.IsOpen(Selvarin::Game::UI::kWarningDialogScene));
  // The warning puts its own state over the shop's, and closing it has to bring InShopDialog back,
  // not the menu state.
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InWarningDialog);
  auto* warning = s.Find<Selvarin::Game::UI::WarningDialogController>(Selvarin::Game::UI::kWarningDialogScene, "WarningDialogController");
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->titleText->GetText(), "Not enough coins");
  EXPECT_EQ(warning->descriptionText->GetText(), "You don't have enough coins.");
  EXPECT_FALSE(Shows(warning->acceptButton.Get())) << "no action: no accept button";
  EXPECT_EQ(s.Events("shop_item_clicked").back()["action"], "not_enough_coin");

  s.TapButton("Shop", "CloseButton");  // under the warning's backdrop: the shop stays
  EXPECT_TRUE(ShopController::IsOpen);
  s.TapButton(Selvarin::Game::UI::kWarningDialogScene, "CloseButton");
  s.RunFrames(1);
  EXPECT_FALSE(s.IsOpen(Selvarin::Game::UI::kWarningDialogScene));
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);

  s.TapButton("Shop", "CloseButton");
  s.RunFrames(1);
  EXPECT_FALSE(ShopController::IsOpen);
  EXPECT_FALSE(s.IsOpen("Shop"));
  // The scene goes at once but the state lingers, so the tap that closes the shop is not also
  // taken as a tap on the menu. 1.6 s is just past the 1.5 s.
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog) << "kept for 1.5 s after closing";
  s.RunSeconds(1.6);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_FALSE(s.Game().Game()->isGameStarted) << "the tap on the close button does not start a run later";
  EXPECT_FALSE(s.Game().Game()->RealPlayer->ShopAnimator->Enabled());
}

TEST(ShopScenarioTest, TheShopOpenedAgainSoonAfterClosingKeepsItsState) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  s.OpenShop();
  s.TapButton("Shop", "CloseButton");
  // Reopened 0.5 s after closing, with the first close's change to the menu state still 1 s away.
  // Running another 1.5 s goes well past that moment, so a late change would show up in the state,
  // the animator or the camera.
  s.RunSeconds(0.5);
  s.OpenShop();
  s.RunSeconds(1.5);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
  EXPECT_TRUE(s.Game().Game()->RealPlayer->ShopAnimator->Enabled());
  EXPECT_EQ(Platform::FollowCamera::Active(), s.Game().Game()->virtualCameraShopFront.Get());
  // The second close, left undisturbed, must go all the way back to the menu and its camera.
  s.TapButton("Shop", "CloseButton");
  s.RunSeconds(1.6);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InMenu);
  EXPECT_EQ(Platform::FollowCamera::Active(), s.Game().Game()->virtualCameraMenu.Get());
}

TEST(ShopScenarioTest, AVideoItemPricedThreeIsOwnedAfterTheThirdVideoAndReportedOnce) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  ShopController& shop = s.OpenShop();
  // Without this pause the tab tap would fall in the half second after the opening and be ignored,
  // leaving the heads showing.
  s.RunSeconds(0.5);
  s.TapTab("Stickers");
  ShopItemController& crown = s.Card(shop, kCrownSticker);
  ShopItemController& heart = s.Card(shop, kHeart);
  EXPECT_EQ(PriceLabel(crown), "0/3");
  EXPECT_TRUE(Shows(crown.adIcon));

  // Each round is one video: the card is tapped, the heart and the close button are tried while it
  // loads, and then the stored progress is awaited. The label goes from 0/3 to 1/3 and 2/3, and
  // the third video makes the item owned.
  for (int video = 1; video <= 3; ++video) {
    SCOPED_TRACE(video);
    s.Tap(crown);
    EXPECT_TRUE(Shows(crown.loading));
    // One reward flow at a time: the other video card ignores taps meanwhile.
    s.Tap(heart);
    EXPECT_FALSE(Shows(heart.loading));
    s.TapButton("Shop", "CloseButton");
    EXPECT_TRUE(ShopController::IsOpen) << "the shop does not close while a video is under way";
    ASSERT_TRUE(s.RunUntil([&] { return MenuSession::Item(kCrownSticker).buyProgress == video; }));
    s.RunFrames(1);
    EXPECT_FALSE(Shows(crown.loading));
    // After the third video the price box is hidden, so there is no 3/3 to check.
    if (video < 3) {
      EXPECT_EQ(PriceLabel(crown), std::to_string(video) + "/3");
    }
  }
  EXPECT_TRUE(crown.IsBought());
  EXPECT_FALSE(Shows(crown.priceBox));
  EXPECT_EQ(MenuSession::Item(kHeart).buyProgress, 0);
  const auto unlocks = s.Events("skin_unlock");
  ASSERT_EQ(unlocks.size(), 1u) << "the purchase is reported once";
  EXPECT_EQ(unlocks[0]["unlock_type"], "video");
  EXPECT_EQ(unlocks[0]["skin_name"], "sticker_Crown");
  // Three taps on the crown give three events; the heart was tapped just as often and added none.
  EXPECT_EQ(s.Events("shop_item_clicked").size(), 3u) << "the heart's taps were ignored";
}

TEST(ShopScenarioTest, AVideoThatNeverComesSaysSoAndLeavesTheCardAsItWas) {
  TempDir dir;
  // The file has to exist before the session starts. The temporary stream is destroyed at the end
  // of this statement, which closes the file and writes it out. A fill rate of 0 means no video is
  // ever delivered.
  std::ofstream(dir.Path() / "services.json") << R"({"ads": {"consent": "not_applicable", "fill_rate": 0}})";
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  ShopController& shop = s.OpenShop();
  ShopItemController& viking = s.Card(shop, 24);
  s.Tap(viking);
  EXPECT_TRUE(Shows(viking.loading));
  // Up to 600 frames, or 10 s, for the request to be given up and the warning to open.
  ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen(Selvarin::Game::UI::kWarningDialogScene); }, 60 * 10));
  s.RunFrames(1);
  auto* warning = s.Find<Selvarin::Game::UI::WarningDialogController>(Selvarin::Game::UI::kWarningDialogScene, "WarningDialogController");
  EXPECT_EQ(warning->titleText->GetText(), "Ad is not available");
  EXPECT_EQ(warning->descriptionText->GetText(), "please check your internet connection");
  EXPECT_FALSE(Shows(viking.loading));
  EXPECT_EQ(PriceLabel(viking), "0/2");
  EXPECT_EQ(MenuSession::Item(24).buyProgress, 0);
  s.TapButton(Selvarin::Game::UI::kWarningDialogScene, "OkButton");
  s.RunFrames(1);
  EXPECT_EQ(GameState::GetCurrentState(), GameStateType::InShopDialog);
  // The loading sign appears again only if the failed try released both the card and the reward
  // flow.
  s.Tap(viking);  // the card takes a new try
  EXPECT_TRUE(Shows(viking.loading));
}

TEST(ShopScenarioTest, ARewardItemIsLockedUntilTheLevelAfterItsLevelToGive) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // The item's level to give is 3. At level 3 itself the card is still locked, and from level 4 on
  // it can be had for one video.
  for (int level : {3, 4}) {
    SCOPED_TRACE(level);
    // Set before the shop opens, so that the cards are made for this level.
    Platform::Settings::SetInt("Analytics_Level_Number", level);
    ShopController& shop = s.OpenShop();
    ShopItemController& dragon = s.Card(shop, kDragon);
    const bool locked = level == 3;
    EXPECT_EQ(dragon.IsLocked(), locked);
    EXPECT_EQ(Shows(dragon.levelNeedText.Get()), locked);
    EXPECT_EQ(Shows(dragon.adIcon), !locked);
    if (locked) {
      EXPECT_EQ(dragon.levelNeedText->GetText(), "Level 3");
      EXPECT_EQ(dragon.image->GetPicture(), Platform::Ui::PictureLibrary::Load("Shop/Skin/Locked/DragonHorns"));
      s.Tap(dragon);
      EXPECT_FALSE(Selvarin::Advertising::RewardVideoAdController::IsShowingVideo()) << "a locked card does nothing";
    } else {
      EXPECT_EQ(PriceLabel(dragon), "0/1");
    }
    s.TapButton("Shop", "CloseButton");
    // Longer than the 1.5 s for which the shop's state is kept, so the next round opens the shop
    // from the menu.
    s.RunSeconds(2);
  }
}

TEST(ShopScenarioTest, EveryShippedItemHasItsCardPictureAndEveryHeadItsLockedOne) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  const auto items = Selvarin::Database::ShopDataService::GetInstance(0).GetAllShopItems();
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_FALSE(items.empty());
  for (const auto& item : items) {
    SCOPED_TRACE("shop item " + std::to_string(item.id) + " " + item.shopImageLocation);
    EXPECT_TRUE(Platform::Ui::PictureLibrary::Contains(Selvarin::Game::UI::CardPicturePath(item, false)));
    // A reward item shows its locked picture until its level; every head has one.
    if (item.useInRewardSection || item.shopItemType == Selvarin::Database::Tables::ShopItemType::Head) {
      EXPECT_TRUE(Platform::Ui::PictureLibrary::Contains(Selvarin::Game::UI::CardPicturePath(item, true)));
    }
  }
}

TEST(ShopScenarioTest, ARowWithoutItsPictureGetsAPlaceholderCardAndALogLine) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  // The row is changed before the shop opens, because the card's picture is chosen when the card
  // is built. Id 21 is kCap.
  Selvarin::Database::MainDataService::GetInstance(0).GetConnection().Exec(
      "UPDATE ShopItem SET ShopImageLocation = 'NoSuchCap' WHERE Id = 21");
  const auto log = dir.Path() / "logs" / "test.log";
  // The log goes to the file only while the shop opens, so the line looked for must come from
  // building the cards.
  Platform::Debug::SetLogFile(log);
  ShopController& shop = s.OpenShop();
  Platform::Debug::SetLogFile({});
  ShopItemController& cap = s.Card(shop, kCap);
  ASSERT_NE(cap.image->GetPicture(), nullptr);
  // Having a picture is not enough: it must not be the one of the neighbouring card, item 22.
  EXPECT_NE(cap.image->GetPicture(), s.Card(shop, kCap + 1).image->GetPicture());
  EXPECT_EQ(PriceLabel(cap), "290") << "the rest of the card is as always";
  std::ifstream in(log);
  // The empty braces are the end-of-stream iterator, so the whole log is read into one string.
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("Shop item 21 has no card picture \"Shop/Skin/NoSuchCap\""), std::string::npos) << text;
}

TEST(ShopScenarioTest, TheChosenHeadColourAndStickerAreWornInTheNextLevelScene) {
  TempDir dir;
  MenuSession s(dir.Path());
  ASSERT_TRUE(s.Boot());
  MenuSession::SetCoins(1000);
  ShopController& shop = s.OpenShop();
  s.Tap(s.Card(shop, kCap));
  // The first tap buys and the second wears, here and for the colour and the sticker below.
  s.Tap(s.Card(shop, kCap));
  s.RunSeconds(0.5);
  s.TapTab("Colours");
  ShopItemController& red = s.Card(shop, kRed);
  EXPECT_TRUE(Shows(red.selectItem));
  s.Tap(s.Card(shop, kBlue));
  s.Tap(s.Card(shop, kBlue));
  EXPECT_FALSE(Shows(red.selectItem)) << "one colour is worn at a time";
  EXPECT_FALSE(MenuSession::Item(kRed).isSelected);
  s.RunSeconds(0.5);
  s.TapTab("Stickers");
  s.Tap(s.Card(shop, kStar));
  s.Tap(s.Card(shop, kStar));
  // The sticker's second tap rebuilt the preview while it showed its back. The new one starts from
  // scratch, so it has to be turned again to match the tab.
  s.RunSeconds(0.3);
  // Rebuilt while facing away, the preview faces away too.
  EXPECT_TRUE(s.Game().Game()->RealPlayer->ShopAnimator->IsInState("turn_back"));
  EXPECT_EQ(PreviewYaw(s), 180);
  // 1000 - 290 - 250 - 150 = 310, so each item was paid for once and wearing it cost nothing.
  EXPECT_EQ(MenuSession::Coins(), 1000 - 290 - 250 - 150);
  s.TapButton("Shop", "CloseButton");
  s.RunSeconds(2);

  SceneLoader::LoadMenu();  // the next level scene, as after a run
  // The scene loads over some frames, so the test waits for both the game and its player, checking
  // the game first because the player is reached through it.
  ASSERT_TRUE(s.RunUntil([&] { return s.Game().Game() && s.Game().Game()->RealPlayer; }));
  s.RunFrames(2);
  CharacterGameLogic& player = *s.Game().Game()->RealPlayer;
  EXPECT_EQ(WornHead(player), 1);
  // Blue has colour index 1 and red, worn at the start, has 0, so the choice made in the shop has
  // reached the new character.
  EXPECT_EQ(player.CharacterInGameData().ColorId, 1);
  EXPECT_EQ(player.CharacterParts->BodyMaterial(kStickerSlot).mainTexture, Platform::Resources::LoadTexture("Shop/Stickers/Star"));
  EXPECT_EQ(MenuSession::Coins(), 310) << "the coins paid stay paid";
}

}  // namespace
