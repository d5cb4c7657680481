/*
 * Reports what the current frame shows, in picture pixels from the top-left corner. Texts are
 * collected as they are drawn: BeginShownTexts empties the shared list, each NoteShownText adds at
 * most one entry, and ShownTexts reads the result. Buttons are not recorded but found on request,
 * by walking the active overlay canvases and testing what lies topmost at each one's centre.
 */
#include "platform/ui/ScreenContent.h"

#include <algorithm>

#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/View.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasWalk.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LabelKeepOut.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Platform::Ui {

namespace {

bool g_listing = false;
std::vector<ShownText> g_texts;

// Picture pixels per screen unit, across and down.
Vec2 PictureScale() {
  const auto& facts = Device::Facts();
  const ViewState& view = CurrentView();
  // A view 540 wide on a screen 1080 wide gives 0.5; a screen size that is not positive gives 1,
  // which avoids dividing by zero.
  return {facts.screenWidth > 0 ? float(view.width) / float(facts.screenWidth) : 1,
          facts.screenHeight > 0 ? float(view.height) / float(facts.screenHeight) : 1};
}

bool IsUnder(const Object& o, const Object& root) {
  for (const Transform* t = &o.GetTransform(); t; t = t->Parent())
    if (&t->GetObject() == &root) return true;
  return false;
}

}  // namespace

Rect ToPicture(const Rect& r) {
  const Vec2 s = PictureScale();
  const float screenH = float(Device::Facts().screenHeight);
  // The top edge becomes the new y because the axis flips: with a screen 1000 high and scale 0.5,
  // y 100 and height 50 give (1000 - 150) * 0.5 = 425.
  return {r.x * s.x, (screenH - r.YMax()) * s.y, r.width * s.x, r.height * s.y};
}

void ListShownTexts(bool on) {
  g_listing = on;
  if (!on) g_texts.clear();
}

bool ListingShownTexts() { return g_listing; }

const std::vector<ShownText>& ShownTexts() { return g_texts; }

void BeginShownTexts() { g_texts.clear(); }

void NoteShownText(const Text& text, const Mat4& mvp, const Rect& clip, bool world, const Rect& label) {
  // World texts skip `clip` here; they are cut only to the picture, after projection.
  const Rect ink = world ? text.DrawnInk() : text.DrawnInk().Intersect(clip);
  if (ink.width <= 0 || ink.height <= 0 || text.DrawColor().a <= 0.05f) return;
  const ViewState& view = CurrentView();
  // Draw units to picture pixels through the canvas's own projection.
  auto project = [&](Vec2 p, Vec2& out) {
    const Vec4 c = mvp * Vec4(p.x, p.y, 0, 1);
    // At or behind the camera w is zero or negative, and dividing by it would give a meaningless
    // or mirrored point.
    if (c.w <= 1e-4f) return false;
    // Clip space runs from -1 to 1 with y up, the picture from 0 with y down: a y of 0.5 after the
    // division lands a quarter of the way down.
    out = {(c.x / c.w * 0.5f + 0.5f) * float(view.width), (0.5f - c.y / c.w * 0.5f) * float(view.height)};
    return true;
  };
  // Only what lands in the picture is shown.
  const Rect picture{0, 0, float(view.width), float(view.height)};
  auto inPicture = [&](const Rect& r, Rect& out) {
    Vec2 lo{1e9f}, hi{-1e9f};
    // All four corners are projected because a canvas turned in the world does not stay
    // axis-aligned; the result is their bounding box.
    for (const Vec2 corner : {Vec2{r.x, r.y}, Vec2{r.XMax(), r.y}, Vec2{r.x, r.YMax()}, Vec2{r.XMax(), r.YMax()}}) {
      Vec2 p;
      if (!project(corner, p)) return false;  // behind the camera
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
    out = Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}.Intersect(picture);
    return out.width > 0 && out.height > 0;
  };
  Rect rect, whole;
  if (!inPicture(ink, rect)) return;
  // Falls back to the ink's rectangle for overlay texts, and for world labels whose full area has
  // a corner behind the camera or misses the picture.
  if (!world || !inPicture(label, whole)) whole = rect;
  Vec2 base, top;
  // Projecting a point one em above the ink's corner measures the glyph height as it appears,
  // perspective included.
  if (!project({ink.x, ink.y}, base) || !project({ink.x, ink.y + text.DrawnEmSize()}, top)) return;
  g_texts.push_back({text.GetText(), rect, glm::length(top - base), world, world && OwnsWorldLabelKeepOut(text.GetObject()), whole});
}

std::vector<ShownButton> ReachableButtons() {
  std::vector<ShownButton> buttons;
  for (Canvas* canvas : Canvas::ActiveCanvases()) {
    if (canvas->Mode() != RenderMode::ScreenOverlay) continue;
    Walk::VisitCanvas(*canvas, [&](RectTransform& rect, const Rect& drawRect, const Rect& clip) {
      Object& o = rect.GetObject();
      auto* selectable = o.GetComponent<Selectable>();
      if (!selectable || !selectable->IsActiveAndEnabled() || !selectable->Interactable()) return;
      const Rect shown = drawRect.Intersect(clip);
      if (shown.width <= 0 || shown.height <= 0) return;
      // The centre of the visible part is tested, not of the whole button, so a half-scrolled row
      // is still judged where a finger could touch it. A hit on a child, such as the button's
      // label, counts as the button.
      const Graphic* top = RaycastTopmost(shown.Center());
      if (!top || !IsUnder(top->GetObject(), o)) return;
      buttons.push_back({o.Name(), ToPicture(shown)});
    });
  }
  return buttons;
}

}  // namespace Platform::Ui
