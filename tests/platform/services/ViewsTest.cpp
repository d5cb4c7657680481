// The ad overlay, banner and consent dialog driven by real taps through the input and UI systems.
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/ViewsFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiFixture.h"

using namespace Platform;
using namespace Platform::Ui;

namespace {

using Testing::CentreOf;
using ViewsTest = Testing::ViewsFixture<Testing::UiTest>;

TEST_F(ViewsTest, RewardedAdCountsDownAndPaysOnlyWhenWatchedToTheEnd) {
  ASSERT_NE(overlay, nullptr);
  EXPECT_FALSE(overlay->IsAdVisible());
  StartAd(AdKind::Rewarded);
  EXPECT_EQ(CountdownUntilHidden(), (std::vector<std::string>{"Reward in 5", "Reward in 4", "Reward in 3", "Reward in 2", "Reward in 1"}));
  EXPECT_FALSE(overlay->IsAdVisible());
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rewardedHidden, 1);

  // The close button before the end is a cancel: hidden, no reward. The game switches its UI
  // dispatcher off while a rewarded ad runs; the ad's own buttons still answer.
  ui.Events().SetEnabled(false);
  StartAd(AdKind::Rewarded);
  RunFrames(90);
  EXPECT_EQ(overlay->CountdownText(), "Reward in 4");
  const Vec2 close = CentreOf(overlay->CloseButton());
  input.InjectTouch(0, PointerAction::Down, close);  // down on the button, up beside it: no press
  RunFrames(1);
  input.InjectTouch(0, PointerAction::Up, close + Vec2{0, -200});
  RunFrames(2);
  EXPECT_TRUE(Services::LocalAds().IsShowingAd());
  Tap(close);
  ASSERT_TRUE(RunUntil([] { return !Services::LocalAds().IsShowingAd(); }, 5));
  EXPECT_FALSE(overlay->IsAdVisible());
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(rewardedHidden, 2);
}

TEST_F(ViewsTest, TapsDuringAnAdNeverReachTheGameBelow) {
  // A game button covering the whole screen, on a canvas far above the game's usual ones.
  Canvas& game = CreateCanvas(EmptyScene(), "Game", {.sortOrder = 5000});
  Button& under = CreateButton(game.GetTransform(), "Everywhere", kStretch, {.label = "继续"});
  int gameClicks = 0;
  under.onClick.AddListener([&] { ++gameClicks; });

  StartAd(AdKind::Interstitial);
  EXPECT_EQ(overlay->CountdownText(), "Ad 5");
  const Vec2 card = CentreOf(overlay->Card());
  for (Vec2 p : {Vec2{2, 2}, Vec2{538, 958}, Vec2{270, 20}, Vec2{20, 480}, card}) {
    EXPECT_TRUE(IsPointerOverUi(p));
    Tap(p);
  }
  EXPECT_EQ(gameClicks, 0);
  EXPECT_EQ(adClicks, 1);  // only the tap on the card is a tap on the ad
  EXPECT_EQ(CountdownUntilHidden().back(), "Ad 1");
  EXPECT_EQ(interstitialHidden, 1);

  Tap({270, 480});
  EXPECT_EQ(gameClicks, 1);
  Tap(card);  // the card is gone with the ad
  EXPECT_EQ(adClicks, 1);
}

TEST_F(ViewsTest, BannerIsAStripOfItsDotsAtTheBottom) {
  struct Case {
    float dpi;
    float pixels;  // 50 dots = 50/160 inch
  } cases[] = {{160, 50}, {96, 30}, {480, 150}};
  AdService& ads = Services::Ads();
  ads.CreateBanner(Services::Config().ads.units.banner);
  ads.ShowBanner(Services::Config().ads.units.banner);
  for (const Case& c : cases) {
    Device::MutableFacts().dotsPerInch = c.dpi;
    ASSERT_TRUE(RunUntil([&] { return overlay->IsBannerVisible(); }, 120));
    RunFrames(1);  // a new density is taken up at the next frame
    const Rect strip = overlay->BannerCanvas().GetObject().GetTransform().Children()[0]->GetObject().GetComponent<RectTransform>()->ScreenRect();
    EXPECT_NEAR(strip.height, c.pixels, 0.01f) << c.dpi;
    EXPECT_EQ(strip.y, 0);
    EXPECT_EQ(strip.width, 540);
    EXPECT_TRUE(IsPointerOverUi({270, c.pixels * 0.5f}));
    EXPECT_FALSE(IsPointerOverUi({270, c.pixels + 2}));
  }
  ads.HideBanner(Services::Config().ads.units.banner);
  EXPECT_FALSE(overlay->IsBannerVisible());
  EXPECT_FALSE(IsPointerOverUi({270, 10}));
}

TEST_F(ViewsTest, ConsentCardIsModalAndAcceptClosesItOnce) {
  const auto log = DataDir() / "views.log";
  Debug::SetLogFile(log);
  Canvas& game = CreateCanvas(EmptyScene(), "Game");
  Button& under = CreateButton(game.GetTransform(), "Everywhere", kStretch, {.label = "继续"});
  int gameClicks = 0, closed = 0;
  under.onClick.AddListener([&] { ++gameClicks; });

  Services::Consent().ShowTermsOfServiceDialog([&] { ++closed; });
  EXPECT_TRUE(dialog->IsVisible());
  Tap({20, 20});  // the dimmed backdrop
  // Each link opens its text on a page of the game, which its Back button closes.
  for (bool privacy : {false, true}) {
    SCOPED_TRACE(privacy ? "privacy" : "terms");
    Tap(CentreOf(privacy ? dialog->PrivacyButton() : dialog->TermsButton()));
    EXPECT_TRUE(dialog->IsPageOpen(privacy));
    EXPECT_FALSE(dialog->IsPageOpen(!privacy));
    Object& page = dialog->Page(privacy);
    EXPECT_EQ(page.GetTransform().Find("Title")->GetObject().GetComponent<Text>()->GetText(),
              privacy ? "Privacy Policy" : "Terms of Service");
    auto* list = page.GetTransform().Find("Text")->GetObject().GetComponent<ScrollList>();
    ASSERT_NE(list, nullptr);
    EXPECT_GE(list->Content()->GetTransform().ChildCount(), 3u) << "the text itself, paragraph by paragraph";
    Tap(CentreOf(privacy ? dialog->TermsButton() : dialog->PrivacyButton()));  // covered by the page: nothing
    EXPECT_TRUE(dialog->IsPageOpen(privacy));
    EXPECT_FALSE(dialog->IsPageOpen(!privacy));
    Tap(CentreOf(*page.GetTransform().Find("Back")->GetObject().GetComponent<Button>()));
    EXPECT_FALSE(dialog->IsPageOpen(privacy));
  }
  EXPECT_TRUE(dialog->IsVisible());
  EXPECT_EQ(gameClicks, 0);
  Tap(CentreOf(dialog->AcceptButton()));
  EXPECT_FALSE(dialog->IsVisible());
  EXPECT_FALSE(Services::Consent().IsShowing());
  EXPECT_EQ(closed, 1);
  Tap({270, 480});
  EXPECT_EQ(gameClicks, 1);
  EXPECT_EQ(closed, 1);
  Debug::SetLogFile({});
  std::stringstream lines;
  lines << std::ifstream(log).rdbuf();
  const std::string text = lines.str();
  EXPECT_LT(text.find("Open link " + Services::Consent().TermsUrl()), text.find("Open link " + Services::Consent().PrivacyUrl()));
  EXPECT_NE(text.find("Open link " + Services::Consent().PrivacyUrl()), std::string::npos);
}

TEST_F(ViewsTest, ViewsAttachOnceAndPickUpADialogAlreadyOpen) {
  // Restart the services with the dialog already asked for before the views come.
  Services::Start(DataDir(), ServicesConfig{});
  int closed = 0;
  Services::Consent().ShowTermsOfServiceDialog([&] { ++closed; });
  AttachServiceViews();
  AttachServiceViews();
  RunFrames(1);  // the old services' views go at the end of the frame
  std::vector<ConsentDialogCanvas*> views;
  Services::LocalAds().GetObject().GetComponents(views);
  ASSERT_EQ(views.size(), 1u);
  EXPECT_TRUE(views[0]->IsVisible());
  int visibleCanvases = 0;
  for (Canvas* c : Canvas::ActiveCanvases()) visibleCanvases += c->SortOrder() == ConsentDialogCanvas::kSortOrder;
  EXPECT_EQ(visibleCanvases, 1);
  Tap(CentreOf(views[0]->AcceptButton()));
  EXPECT_EQ(closed, 1);
}

}  // namespace
