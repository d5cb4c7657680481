/*
 * Builds small canvases without a window and compares the rectangles that `ScreenRect()` gives
 * with ones worked out by hand, as the screen size, an element's scale or a list's scroll position
 * changes. Elements are placed in canvas units, which the canvas scale turns into pixels. The
 * later tests turn to pictures: finding them by path, and putting off their drawing or painting
 * until it is needed.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"

using namespace Platform;
using namespace Platform::Ui;

namespace {

// The fixture starts at 540×960, where a canvas unit is half a pixel, so tests that want one unit
// per pixel set 1080×1920 first.
class UiLayoutTest : public Testing::UiTest {};

// x and y are the lower-left corner, with y growing upwards. A failure is reported at the lines in
// here, so `what` is what tells the caller's rectangles apart.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  EXPECT_NEAR(r.x, x, 0.01f) << what;
  EXPECT_NEAR(r.y, y, 0.01f) << what;
  EXPECT_NEAR(r.width, w, 0.01f) << what;
  EXPECT_NEAR(r.height, h, 0.01f) << what;
}

TEST_F(UiLayoutTest, AnchoredRectanglesFollowTheScreenSize) {
  Scene& scene = EmptyScene();
  Canvas& canvas = CreateCanvas(scene, "Canvas");
  // A badge in the top-right corner, a panel inset from every edge and a bar along the bottom.
  RectTransform& badge = CreateElement(canvas.GetTransform(), "Badge",
                                       {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-20, -40}, .size = {200, 100}});
  // With stretched anchors the size is added to the span between them: -80 about the centred pivot
  // leaves 40 units free on each side.
  RectTransform& panel = CreateElement(canvas.GetTransform(), "Panel", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-80, -80}});
  RectTransform& bar = CreateElement(panel.GetTransform(), "Bar", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .size = {0, 120}});

  // The expected scale is the geometric mean of width/1080 and height/1920. For 1080×2400 that is
  // sqrt(1 × 1.25) = 1.11803, which puts the badge's left edge at 1080 - 220 × 1.11803 = 834.03
  // pixels.
  struct Case {
    int w, h;
    float scale;
  } cases[] = {{1080, 1920, 1.0f}, {540, 960, 0.5f}, {1080, 2400, 1.11803f}, {720, 1280, 0.66667f}};
  for (const Case& c : cases) {
    // No frame runs after this, so the scale and the rectangles must follow the new size at once.
    SetScreen(c.w, c.h);
    const float s = canvas.ScaleFactor();
    EXPECT_NEAR(s, c.scale, 1e-4f) << c.w << "x" << c.h;
    const float cw = c.w / s, ch = c.h / s;  // the screen in canvas units
    ExpectRect(badge.ScreenRect(), (cw - 220) * s, (ch - 140) * s, 200 * s, 100 * s, "badge");
    ExpectRect(panel.ScreenRect(), 40 * s, 40 * s, (cw - 80) * s, (ch - 80) * s, "panel");
    ExpectRect(bar.ScreenRect(), 40 * s, 40 * s, (cw - 80) * s, 120 * s, "bar");
  }
}

TEST_F(UiLayoutTest, ScaleOfAnElementGrowsItAndItsChildrenAboutItsPivot) {
  SetScreen(1080, 1920);
  Scene& scene = EmptyScene();
  Canvas& canvas = CreateCanvas(scene, "Canvas");
  RectTransform& box = CreateElement(canvas.GetTransform(), "Box", {.size = {200, 100}});  // centred
  // Covers the left half of the box, 100×100 before scaling. Doubled with its parent it is 200×200
  // and still starts at the box's lower-left corner.
  RectTransform& inner = CreateElement(box.GetTransform(), "Inner", {.anchorMin = {0, 0}, .anchorMax = {0.5f, 1}, .pivot = {0, 0}, .size = {0, 0}});
  box.GetTransform().SetLocalScale({2, 2, 1});
  ExpectRect(box.ScreenRect(), 540 - 200, 960 - 100, 400, 200, "box");
  ExpectRect(inner.ScreenRect(), 540 - 200, 960 - 100, 200, 200, "inner");
}

TEST_F(UiLayoutTest, ScrollListStacksRowsAndScrollsWithinItsContent) {
  SetScreen(1080, 1920);
  Scene& scene = EmptyScene();
  Canvas& canvas = CreateCanvas(scene, "Canvas");
  ScrollList& list = CreateScrollList(canvas.GetTransform(), "List", {.size = {600, 500}}, 20);
  for (int i = 0; i < 5; ++i) CreateElement(list.Content()->GetTransform(), "Row", {.size = {0, 180}});
  RunFrames(1);
  // 5 rows of 180 with 4 gaps of 20: 980 units of content in a 500-unit window.
  EXPECT_FLOAT_EQ(list.MaxScroll(), 480);
  EXPECT_FLOAT_EQ(list.VerticalNormalizedPosition(), 1);
  const auto& rows = list.Content()->GetTransform().Children();
  const Rect top = rows[0]->GetObject().GetComponent<RectTransform>()->ScreenRect();
  // The window is centred on (540, 960), so it spans x 240..840 and y 710..1210. The first row
  // hangs from its top edge, and its width of 0 stretches to the full 600.
  ExpectRect(top, 240, 960 + 250 - 180, 600, 180, "first row at the top");

  // Position 1 is the top and 0 the bottom, so the offset is (1 - position) × 480. The rows must
  // move without waiting for a frame.
  list.SetVerticalNormalizedPosition(0);
  EXPECT_FLOAT_EQ(list.ScrollOffset(), 480);
  const Rect last = rows[4]->GetObject().GetComponent<RectTransform>()->ScreenRect();
  EXPECT_NEAR(last.y, 960 - 250, 0.01f);  // the last row sits on the bottom edge

  list.SetVerticalNormalizedPosition(7);  // out of range stays at an end
  EXPECT_FLOAT_EQ(list.ScrollOffset(), 0);
}

TEST_F(UiLayoutTest, PictureLibraryFindsRegisteredPathsAndKeepsThePictureOnAMiss) {
  PictureLibrary::Register("Shop/Skin/0", Picture::Solid({1, 0, 0, 1}));
  PictureLibrary::Register("Shop/Skin/1", Picture::Solid({0, 1, 0, 1}));
  PictureLibrary::Register("Shop/Color/0", Picture::Solid({0, 0, 1, 1}));
  EXPECT_EQ(PictureLibrary::PathsUnder("Shop/Skin/"), (std::vector<std::string>{"Shop/Skin/0", "Shop/Skin/1"}));

  Scene& scene = EmptyScene();
  Canvas& canvas = CreateCanvas(scene, "Canvas");
  Image& icon = CreateImage(canvas.GetTransform(), "Icon", {});
  EXPECT_TRUE(icon.SetPicture("Shop/Skin/1"));
  EXPECT_EQ(icon.GetPicture(), PictureLibrary::Load("Shop/Skin/1"));
  EXPECT_FALSE(icon.SetPicture("Shop/Skin/404"));
  EXPECT_EQ(icon.GetPicture(), PictureLibrary::Load("Shop/Skin/1"));
  // Pictures are registered through static calls, not on the fixture, so they are cleared here to
  // keep them from the tests that follow.
  PictureLibrary::Clear();
}

TEST_F(UiLayoutTest, APictureRegisteredByItsDrawingIsDrawnAtItsFirstLoadOnly) {
  int drawn = 0;
  PictureLibrary::RegisterMade("Shop/Skin/2", [&drawn] {
    ++drawn;
    return Picture::Solid({1, 1, 0, 1});
  });
  EXPECT_TRUE(PictureLibrary::Contains("Shop/Skin/2"));
  EXPECT_EQ(drawn, 0) << "registering draws nothing";
  const auto first = PictureLibrary::Load("Shop/Skin/2");
  ASSERT_NE(first, nullptr);
  // Both loads must give the same picture object, not merely an equal one.
  EXPECT_EQ(PictureLibrary::Load("Shop/Skin/2"), first);
  EXPECT_EQ(drawn, 1);
  // The registered drawing refers to the local `drawn`, so the library is emptied before that goes
  // out of scope.
  PictureLibrary::Clear();
}

TEST_F(UiLayoutTest, APaintedPictureIsPaintedAtTheFirstReadOfItsPixelsOnceAndUnderLaterEdits) {
  int painted = 0;
  // The painter calls `SetPixel` on the very picture being painted, and this must not set off a
  // second painting.
  Picture picture(2, 1, [&painted](Picture& p) {
    ++painted;
    p.SetPixel(0, 0, {1, 0, 0, 1});
    p.SetPixel(1, 0, {1, 0, 0, 1});
  });
  EXPECT_EQ(picture.Width(), 2);
  EXPECT_EQ(painted, 0) << "its size is known without its pixels";
  // The edit first has both pixels painted red, then turns the second blue. Were the painting left
  // until `Pixels()`, it would cover the edit.
  picture.SetPixel(1, 0, {0, 0, 1, 1});
  EXPECT_EQ(painted, 1) << "an edit lands on the painted pixels";
  EXPECT_EQ(picture.Pixels(), (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}));
  EXPECT_EQ(painted, 1);
}

}  // namespace
