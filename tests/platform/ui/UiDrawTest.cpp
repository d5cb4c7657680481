// Draws a canvas for real in a hidden GL 3.3 window and checks the Chinese text reached the pixels.
#include <gtest/gtest.h>

#include "UiDrawFixture.h"

using namespace Platform;
using namespace Platform::Ui;

namespace {

// As bytes this is about 92, 158, 230, far enough from the white card to tell the two apart in
// every channel.
const Vec4 kBackground{0.36f, 0.62f, 0.9f, 1};

class UiDrawTest : public Testing::UiDrawTest {
 protected:
  // Pixels in a screen rectangle that differ from `color`.
  static int CountOther(const std::vector<uint8_t>& px, const Rect& r, const Vec4& color) {
    // The bounds are cut to whole pixels and the upper ones are left out. The rectangle must lie
    // inside the 540x960 window, because the index is not checked.
    int n = 0;
    for (int y = int(r.y); y < int(r.YMax()); ++y)
      for (int x = int(r.x); x < int(r.XMax()); ++x) {
        const uint8_t* p = &px[(size_t(y) * kW + size_t(x)) * 4];
        // The colour runs from 0 to 1 and is scaled to bytes here. The allowance of 60 over three
        // channels absorbs rounding and the faintest glyph edges.
        if (std::abs(p[0] - color.r * 255) + std::abs(p[1] - color.g * 255) + std::abs(p[2] - color.b * 255) > 60) ++n;
      }
    return n;
  }
};

TEST_F(UiDrawTest, ChineseTextButtonsAndSliderReachThePixels) {
  Canvas& canvas = CreateCanvas(EmptyScene(), "Canvas");
  const Vec4 card{1, 1, 1, 1};
  // The canvas scale is 0.5 on this screen, so the card is 450x650 px in the middle: x 45 to 495,
  // y 155 to 805, with corners of radius 30 px.
  Image& panel = CreateImage(canvas.GetTransform(), "Card", {.size = {900, 1300}}, {.color = card, .cornerRadius = 60});
  Transform& c = panel.GetTransform();
  const Vec4 ink{0.16f, 0.18f, 0.26f, 1};
  // Anchor and pivot both sit at the top middle, so the position is the gap from the card's top
  // edge down to the label's. 60 units are 30 px, which puts this label at y 715 to 775.
  Text& coins = CreateText(c, "Coins", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -60}, .size = {500, 120}},
                           {.text = "100 金币", .fontSize = 72, .color = ink});
  Text& level = CreateText(c, "Level", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -200}, .size = {500, 120}},
                           {.text = "关卡 1", .fontSize = 72, .color = ink});
  // This label covers y 585 to 635, clear of "Level" above it and the slider below. It has to stay
  // on bare card, since a single foreign pixel fails the zero check further down.
  Text& empty = CreateText(c, "Empty", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -340}, .size = {500, 100}},
                           {.text = "", .fontSize = 72, .color = ink});
  Slider& slider = CreateSlider(c, "Slider", {.anchorMin = {0.5f, 0.5f}, .anchorMax = {0.5f, 0.5f}, .position = {0, 60}, .size = {700, 70}},
                                {.value = 0.6f});
  // Anchored to the card's bottom edge, so the position counts upwards: 330 units put the button's
  // centre 165 px above it, at y 320.
  Button& go = CreateButton(c, "Continue", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 330}, .size = {620, 150}},
                            {.label = "继续", .background = {.color = {0.24f, 0.74f, 0.42f, 1}, .cornerRadius = 75}, .text = {.fontSize = 68, .color = {1, 1, 1, 1}}});
  Button& no = CreateButton(c, "NoThanks", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 150}, .size = {460, 110}},
                            {.label = "不,谢谢!", .background = {.color = {0.9f, 0.92f, 0.96f, 1}, .cornerRadius = 55},
                             .text = {.fontSize = 50, .color = {0.4f, 0.43f, 0.52f, 1}}});
  (void)slider;

  const char* out = "ui_draw_test.png";
  // The picture is written before any check runs, so it is there to look at when one fails.
  const auto px = DrawFrame(kBackground, out);

  // Glyph ink inside the labels; nothing where the label is empty.
  auto textRect = [](Text& t) { return t.GetObject().GetComponent<RectTransform>()->ScreenRect(); };
  EXPECT_GT(CountOther(px, textRect(coins), card), 300) << "see " << out;
  EXPECT_GT(CountOther(px, textRect(level), card), 300) << "see " << out;
  EXPECT_EQ(CountOther(px, textRect(empty), card), 0) << "see " << out;
  // The button labels are lighter or darker than their buttons.
  const Rect goRect = go.GetObject().GetComponent<RectTransform>()->ScreenRect();
  // The button is 310 px wide with rounded ends of about 38 px. Skipping 30 percent, 93 px, on
  // each side keeps the ends out, where card pixels would be counted as text.
  const Rect goLabel{goRect.x + goRect.width * 0.3f, goRect.y + 10, goRect.width * 0.4f, goRect.height - 20};
  EXPECT_GT(CountOther(px, goLabel, {0.24f, 0.74f, 0.42f, 1}), 300) << "see " << out;
  const Rect noRect = no.GetObject().GetComponent<RectTransform>()->ScreenRect();
  // The same cut for a 230 px button: 20 percent is 46 px, more than its corner radius of about 28
  // px.
  const Rect noLabel{noRect.x + noRect.width * 0.2f, noRect.y + 10, noRect.width * 0.6f, noRect.height - 20};
  EXPECT_GT(CountOther(px, noLabel, {0.9f, 0.92f, 0.96f, 1}), 200) << "see " << out;
  // Rounded corners: the card's very corner shows the background.
  const Rect cardRect = panel.GetObject().GetComponent<RectTransform>()->ScreenRect();
  // One pixel in from the corner lies about 40 px from the centre of the 30 px arc, so it is
  // outside the rounded shape.
  const uint8_t* corner = &px[(size_t(cardRect.y + 1) * kW + size_t(cardRect.x + 1)) * 4];
  // Blue is about 230 in the background and 255 in the card, so a tolerance of 3 still tells a
  // square corner from a round one.
  EXPECT_NEAR(corner[2], kBackground.b * 255, 3);
  EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
