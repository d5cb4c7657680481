// The ad overlay, banner and consent dialog driven by real taps through the input and UI systems.
#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/core/View.h"
#include "platform/services/Services.h"
#include "platform/services/views/AdOverlayCanvas.h"
#include "platform/services/views/ConsentDialogCanvas.h"
#include "platform/services/views/ServiceViews.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/UiFixture.h"

using namespace Platform;
using namespace Platform::Ui;

namespace {

Vec2 CentreOf(Component& c) { return c.GetObject().GetComponent<RectTransform>()->ScreenRect().Center(); }

class ViewsTest : public Testing::UiTest {
 protected:
  ViewsTest() {
    ServicesConfig config;
    config.ads.loadSeconds = 0.1;
    config.ads.adSeconds = 5;
    Services::Start(DataDir(), config);
    AttachServiceViews();
    overlay = CurrentAdOverlay();
    dialog = CurrentConsentDialog();
    auto& cb = Services::Ads().Callbacks();
    cb.rewardedReceivedReward = [this](const AdInfo&) { ++rewards; };
    cb.rewardedHidden = [this](const AdInfo&) { ++rewardedHidden; };
    cb.interstitialClicked = [this](const AdInfo&) { ++adClicks; };
    cb.interstitialHidden = [this](const AdInfo&) { ++interstitialHidden; };
  }

  /// Loads and shows an ad of `kind`, and runs until the overlay is up.
  void StartAd(AdKind kind) {
    AdService& ads = Services::Ads();
    const auto& units = Services::Config().ads.units;
    if (kind == AdKind::Rewarded) {
      ads.LoadRewardedAd(units.rewarded);
      ASSERT_TRUE(RunUntil([&] { return ads.IsRewardedAdReady(units.rewarded); }, 60));
      ads.ShowRewardedAd(units.rewarded);
    } else {
      ads.LoadInterstitial(units.interstitial);
      ASSERT_TRUE(RunUntil([&] { return ads.IsInterstitialReady(units.interstitial); }, 60));
      ads.ShowInterstitial(units.interstitial);
    }
    ASSERT_TRUE(RunUntil([&] { return overlay->IsAdVisible(); }, 10));
  }

  /// Records each new countdown text until the ad is gone.
  std::vector<std::string> CountdownUntilHidden() {
    std::vector<std::string> seen;
    RunUntil([&] {
      if (overlay->IsAdVisible() && (seen.empty() || seen.back() != overlay->CountdownText())) seen.push_back(overlay->CountdownText());
      return !Services::LocalAds().IsShowingAd();
    }, 60 * 10);
    return seen;
  }

  AdOverlayCanvas* overlay = nullptr;
  ConsentDialogCanvas* dialog = nullptr;
  int rewards = 0, rewardedHidden = 0, adClicks = 0, interstitialHidden = 0;
};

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
  Tap(CentreOf(dialog->TermsButton()));
  Tap(CentreOf(dialog->PrivacyButton()));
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

// Renders the three views in a hidden GL window; the PNGs are kept for a look.
class ViewsDrawTest : public ViewsTest {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test starts Xvfb)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("views test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    CurrentView() = {.width = kW, .height = kH, .hasGpu = true};
  }
  void TearDown() override {
    CurrentView().hasGpu = false;
    GetEngine().RemoveSystem(ui);
    ui.~UiSystem();  // GL objects go while the context lives
    new (&ui) UiSystem();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  /// Draws one frame over a mid-blue "game", saves it and returns the pixels (bottom row first).
  std::vector<uint8_t> DrawFrame(const char* png) {
    glViewport(0, 0, kW, kH);
    glClearColor(0.36f, 0.62f, 0.9f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    RunFrames(1);
    std::vector<uint8_t> px(size_t(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    stbi_flip_vertically_on_write(1);
    stbi_write_png(png, kW, kH, 4, px.data(), kW * 4);
    return px;
  }
  static const uint8_t* At(const std::vector<uint8_t>& px, Vec2 p) { return &px[(size_t(p.y) * kW + size_t(p.x)) * 4]; }
  /// Pixels inside `r` far from the colour at its centre: text or shapes drawn there.
  static int Ink(const std::vector<uint8_t>& px, const Rect& r) {
    const uint8_t* bg = At(px, {r.x + 2, r.y + 2});
    int n = 0;
    for (int y = int(r.y); y < int(r.YMax()); ++y)
      for (int x = int(r.x); x < int(r.XMax()); ++x) {
        const uint8_t* p = At(px, {float(x), float(y)});
        n += std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 90;
      }
    return n;
  }
  static constexpr int kW = 540, kH = 960;
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

TEST_F(ViewsDrawTest, AdBannerAndConsentReachThePixels) {
  Device::MutableFacts().dotsPerInch = 160;
  auto& ads = Services::Ads();
  ads.CreateBanner(Services::Config().ads.units.banner);
  ads.ShowBanner(Services::Config().ads.units.banner);
  ASSERT_TRUE(RunUntil([&] { return overlay->IsBannerVisible(); }, 120));
  const auto banner = DrawFrame("views_banner.png");
  EXPECT_GT(At(banner, {270, 10})[0], 200) << "the white strip, see views_banner.png";
  EXPECT_LT(At(banner, {270, 200})[0], 120) << "the game above it";

  StartAd(AdKind::Rewarded);
  const auto ad = DrawFrame("views_ad.png");
  const Rect closeRect = overlay->CloseButton().GetObject().GetComponent<RectTransform>()->ScreenRect();
  const Rect labelRect = overlay->CountdownLabel().GetObject().GetComponent<RectTransform>()->ScreenRect();
  EXPECT_GT(Ink(ad, {closeRect.x + closeRect.width * 0.25f, closeRect.y + closeRect.height * 0.25f, closeRect.width * 0.5f, closeRect.height * 0.5f}), 40)
      << "the cross, see views_ad.png";
  EXPECT_GT(Ink(ad, labelRect), 200) << "the countdown, see views_ad.png";
  EXPECT_LT(At(ad, {5, 480})[2], 60) << "the dark backdrop hides the game";
  Tap(CentreOf(overlay->CloseButton()));
  RunFrames(2);

  Services::Consent().ShowTermsOfServiceDialog([] {});
  const auto consent = DrawFrame("views_consent.png");
  EXPECT_GT(Ink(consent, dialog->AcceptButton().GetObject().GetComponent<RectTransform>()->ScreenRect()), 300) << "see views_consent.png";
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
