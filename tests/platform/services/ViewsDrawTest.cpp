// Renders the ad overlay, the banner and the consent card in a hidden GL window; the PNGs are
// kept for a look.
#include <gtest/gtest.h>

#include "platform/services/ViewsFixture.h"
#include "platform/ui/UiDrawFixture.h"

using namespace Platform;
using namespace Platform::Ui;

namespace {

const Vec4 kGame{0.36f, 0.62f, 0.9f, 1};  // a mid-blue "game" under the views

class ViewsDrawTest : public Testing::ViewsFixture<Testing::UiDrawTest> {
 protected:
  /// Pixels inside `r` far from the colour at its centre: text or shapes drawn there.
  static int Ink(const std::vector<uint8_t>& px, const Rect& r) {
    // The reference colour comes from 2 px inside the corner with the smallest x and y, so that
    // spot has to be plain background for the count to mean anything.
    const uint8_t* bg = At(px, {r.x + 2, r.y + 2});
    int n = 0;
    for (int y = int(r.y); y < int(r.YMax()); ++y)
      for (int x = int(r.x); x < int(r.XMax()); ++x) {
        const uint8_t* p = At(px, {float(x), float(y)});
        // The comparison applies to the whole sum and adds 0 or 1: differences of 40, 30 and 20
        // make 90 and do not count, 91 would.
        n += std::abs(p[0] - bg[0]) + std::abs(p[1] - bg[1]) + std::abs(p[2] - bg[2]) > 90;
      }
    return n;
  }
};

TEST_F(ViewsDrawTest, AdBannerAndConsentReachThePixels) {
  // At 160 dots per inch one dot is one pixel, so the 50-dot banner covers y 0 to 50: the samples
  // below at y 10 and y 200 fall inside and above it.
  Device::MutableFacts().dotsPerInch = 160;
  auto& ads = Services::Ads();
  ads.CreateBanner(Services::Config().ads.units.banner);
  ads.ShowBanner(Services::Config().ads.units.banner);
  ASSERT_TRUE(RunUntil([&] { return overlay->IsBannerVisible(); }, 120));
  const auto banner = DrawFrame(kGame, "views_banner.png");
  EXPECT_GT(At(banner, {270, 10})[0], 200) << "the white strip, see views_banner.png";
  // The game colour has red 0.36 * 255, about 92, well under the white strip's 255.
  EXPECT_LT(At(banner, {270, 200})[0], 120) << "the game above it";

  StartAd(AdKind::Rewarded);
  const auto ad = DrawFrame(kGame, "views_ad.png");
  const Rect closeRect = overlay->CloseButton().GetObject().GetComponent<RectTransform>()->ScreenRect();
  const Rect labelRect = overlay->CountdownLabel().GetObject().GetComponent<RectTransform>()->ScreenRect();
  // Only the middle half of the button is counted, a quarter in from each side, so its outline
  // cannot pass for the cross.
  EXPECT_GT(Ink(ad, {closeRect.x + closeRect.width * 0.25f, closeRect.y + closeRect.height * 0.25f, closeRect.width * 0.5f, closeRect.height * 0.5f}), 40)
      << "the cross, see views_ad.png";
  EXPECT_GT(Ink(ad, labelRect), 200) << "the countdown, see views_ad.png";
  // The game's blue is about 230, so a value under 60 shows that the backdrop covers it.
  EXPECT_LT(At(ad, {5, 480})[2], 60) << "the dark backdrop hides the game";
  // The ad is closed first so that it is not drawn together with the consent card.
  Tap(Testing::CentreOf(overlay->CloseButton()));
  RunFrames(2);

  Services::Consent().ShowTermsOfServiceDialog([] {});
  const auto consent = DrawFrame(kGame, "views_consent.png");
  EXPECT_GT(Ink(consent, dialog->AcceptButton().GetObject().GetComponent<RectTransform>()->ScreenRect()), 300) << "see views_consent.png";
  // GL holds an error until it is read, so this one check covers all three drawn frames.
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}


}  // namespace
