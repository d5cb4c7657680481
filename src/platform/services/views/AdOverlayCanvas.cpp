#include "platform/services/views/AdOverlayCanvas.h"

#include <cmath>
#include <string>

#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/input/Input.h"
#include "platform/services/views/ViewArt.h"
#include "platform/ui/TranslatedText.h"
#include "platform/ui/UiBuilder.h"
#include "platform/core/Texts.h"

namespace Platform {

using namespace Ui;

namespace {

const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kNavy{0.1f, 0.2f, 0.45f, 1};
const Vec4 kShell{1, 0.55f, 0.2f, 1};
const Vec4 kShellLight{1, 0.76f, 0.36f, 1};
const Vec4 kSnail{0.6f, 0.88f, 0.4f, 1};
const Vec4 kGold{1, 0.83f, 0.2f, 1};
const Vec4 kInk{0.16f, 0.18f, 0.26f, 1};

// Phones measure in dots of 1/160 inch.
constexpr float kDotsPerInch = 160;

RectTransform& RectOf(Component& c) { return *c.GetObject().GetComponent<RectTransform>(); }

RectDef At(Vec2 position, Vec2 size) { return {.position = position, .size = size}; }

// A corner radius of half the side makes the square image round. The shape is no hit target, so
// the drawing never takes a tap.
void Circle(Transform& parent, const char* name, Vec2 position, float diameter, const Vec4& color) {
  CreateImage(parent, name, At(position, {diameter, diameter}), {.color = color, .cornerRadius = diameter * 0.5f, .raycastTarget = false});
}

// Half the shorter side rounds the ends fully: a 240 by 80 pill gets a radius of 40.
void Pill(Transform& parent, const char* name, Vec2 position, Vec2 size, const Vec4& color) {
  CreateImage(parent, name, At(position, size), {.color = color, .cornerRadius = std::min(size.x, size.y) * 0.5f, .raycastTarget = false});
}

// The made-up game the stand-in advertises: a racing snail on a sunny track.
void DrawSnailScene(Transform& card) {
  Circle(card, "Sun", {-260, 230}, 210, {1, 0.9f, 0.3f, 1});
  Circle(card, "SunGlow", {-260, 230}, 150, {1, 0.96f, 0.55f, 1});
  Pill(card, "Cloud", {230, 250}, {240, 80}, {1, 1, 1, 0.85f});
  Pill(card, "CloudTop", {200, 295}, {140, 80}, {1, 1, 1, 0.85f});
  Pill(card, "CloudSmall", {-40, 120}, {160, 56}, {1, 1, 1, 0.6f});

  CreateImage(card, "Ground", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .position = {0, 0}, .size = {0, 560}},
              {.color = {0.36f, 0.78f, 0.36f, 1}, .cornerRadius = 64, .raycastTarget = false});
  Pill(card, "Track", {0, -320}, {820, 130}, {0.98f, 0.86f, 0.6f, 1});
  // Five marks, 160 apart and centred on the track: x runs -320, -160, 0, 160, 320.
  for (int i = 0; i < 5; ++i) Pill(card, "Lane", {-320.0f + 160.0f * float(i), -320}, {90, 16}, {1, 1, 1, 0.8f});

  // The middle line is shifted by 20 to stagger the three: x is -300, -280, -300 while y goes down
  // by 55 each time.
  for (int i = 0; i < 3; ++i) Pill(card, "Speed", {-300.0f + 20.0f * float(i % 2), -60.0f - 55.0f * float(i)}, {170, 24}, {1, 1, 1, 0.75f});
  Pill(card, "Foot", {40, -275}, {380, 90}, kSnail);
  Pill(card, "StalkLeft", {175, -160}, {20, 110}, kSnail);
  Pill(card, "StalkRight", {215, -150}, {20, 110}, kSnail);
  Circle(card, "Head", {190, -228}, 120, kSnail);
  Circle(card, "EyeLeft", {175, -100}, 52, kWhite);
  Circle(card, "EyeRight", {215, -90}, 52, kWhite);
  Circle(card, "PupilLeft", {182, -100}, 24, kInk);
  Circle(card, "PupilRight", {222, -90}, 24, kInk);
  // The four shell circles share one centre and shrink from 310 to 64, so they must be created
  // from largest to smallest for the rings to show.
  Circle(card, "Shell", {-20, -110}, 310, kShell);
  Circle(card, "ShellRing", {-20, -110}, 220, kShellLight);
  Circle(card, "ShellInner", {-20, -110}, 140, kShell);
  Circle(card, "ShellCore", {-20, -110}, 64, kShellLight);
}

}  // namespace

void AdOverlayCanvas::OnCreate() { Build(); }

// Does its work once; adCanvas_ marks that it is done. The methods that show, hide or update
// something call it too, so they do not depend on OnCreate having run first.
void AdOverlayCanvas::Build() {
  if (adCanvas_) return;
  BuildAd();
  BuildBanner();
}

void AdOverlayCanvas::BuildAd() {
  Scene& scene = GetObject().GetScene();
  adCanvas_ = &CreateCanvas(scene, "AdOverlay", {.sortOrder = kAdSortOrder}, {}, &GetTransform());
  Transform& root = adCanvas_->GetTransform();
  // The backdrop is a hit target over the whole screen: nothing below sees a tap while the ad runs.
  CreateImage(root, "Backdrop", kStretch, {.color = {0.03f, 0.04f, 0.08f, 0.94f}});

  Image& cardImage = CreateImage(root, "Card", At({0, -40}, {900, 1400}),
                                 {.color = kWhite, .picture = ServiceViews::VerticalGradient({0.38f, 0.78f, 1, 1}, {0.78f, 0.95f, 1, 1}),
                                  .cornerRadius = 64});
  Transform& card = cardImage.GetTransform();
  DrawSnailScene(card);
  const RectDef title{.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -90}, .size = {-80, 170}};
  // The shadow is the same text in the same box, moved 6 right and 8 down. It is created before
  // the title so that it lies beneath it.
  RectDef shadow = title;
  shadow.position += Vec2{6, -8};
  Translated(CreateText(card, "TitleShadow", shadow, {.text = Tr(TextId::AdTitle), .fontSize = 132, .color = {0.05f, 0.15f, 0.4f, 0.55f}, .wrap = false, .bestFit = true}), TextId::AdTitle);
  Translated(CreateText(card, "Title", title, {.text = Tr(TextId::AdTitle), .fontSize = 132, .color = kWhite, .wrap = false, .bestFit = true}), TextId::AdTitle);
  Translated(CreateText(card, "Tagline", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -270}, .size = {-120, 80}},
             {.text = Tr(TextId::AdTagline), .fontSize = 48, .color = kNavy, .bestFit = true}), TextId::AdTagline);
  Image& tag = CreateImage(card, "AdTag", {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {34, -30}, .size = {84, 48}},
                           {.color = {0, 0, 0, 0.35f}, .cornerRadius = 14, .raycastTarget = false});
  Translated(CreateText(tag.GetTransform(), "Label", kStretch, {.text = Tr(TextId::AdBadge), .fontSize = 48, .color = kWhite, .wrap = false}), TextId::AdBadge);

  CreateText(card, "Rating", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 250}, .size = {600, 70}},
             {.text = "★★★★★  4.9", .fontSize = 54, .color = {1, 0.95f, 0.6f, 1}, .wrap = false});
  // Looks like a button, but a tap anywhere on the card is the same tap on the ad.
  Image& play = CreateImage(card, "PlayFree", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 120}, .size = {580, 140}},
                            {.color = kGold, .cornerRadius = 70});
  Translated(CreateText(play.GetTransform(), "Label", kStretch, {.text = Tr(TextId::AdPlayFree), .fontSize = 66, .color = {0.36f, 0.2f, 0.04f, 1}, .wrap = false}), TextId::AdPlayFree);
  // Kept for hit tests and for the pressed tint, which both work on the whole card.
  card_ = &cardImage;

  Image& pill = CreateImage(root, "Countdown", {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {40, -60}, .size = {330, 96}},
                            {.color = {0, 0, 0, 0.55f}, .cornerRadius = 48, .raycastTarget = false});
  countdown_ = &CreateText(pill.GetTransform(), "Label", kStretch, {.text = "", .fontSize = 44, .color = kWhite, .wrap = false});

  // The offset of -53 lines the button up with the countdown pill: 53 plus half of 110 and 60 plus
  // half of 96 both put the centre 108 below the top edge.
  close_ = &CreateImage(root, "Close", {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-40, -53}, .size = {110, 110}},
                        {.color = {1, 1, 1, 0.22f}, .cornerRadius = 55});
  CreateText(close_->GetTransform(), "Label", kStretch, {.text = "✕", .fontSize = 58, .color = kWhite, .wrap = false});
  // Stays hidden until ShowAd, which fills the countdown label before switching the canvas on.
  adCanvas_->GetObject().SetActive(false);
}

// The strip, icon, text and badge get no real size here, because their sizes depend on the banner
// height in canvas units. LayoutBanner fills them in once the banner is visible.
void AdOverlayCanvas::BuildBanner() {
  bannerCanvas_ = &CreateCanvas(GetObject().GetScene(), "AdBanner", {.sortOrder = kBannerSortOrder}, {}, &GetTransform());
  Image& strip = CreateImage(bannerCanvas_->GetTransform(), "Strip", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .size = {0, 0}},
                             {.color = kWhite});
  bannerStrip_ = strip.GetObject().GetComponent<RectTransform>();
  Transform& s = strip.GetTransform();
  CreateImage(s, "Rule", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .size = {0, 3}},
              {.color = {0.82f, 0.84f, 0.9f, 1}, .raycastTarget = false});
  bannerIcon_ = &CreateImage(s, "Icon", {}, {.color = {0.38f, 0.78f, 1, 1}, .raycastTarget = false});
  // Anchors from 0.2 to 0.8 keep the shell at 60 percent of the icon at any size, so the layout
  // only has to set its corner radius.
  bannerShell_ = &CreateImage(bannerIcon_->GetTransform(), "Shell", {.anchorMin = {0.2f, 0.2f}, .anchorMax = {0.8f, 0.8f}, .size = {0, 0}},
                              {.color = kShell, .raycastTarget = false});
  bannerText_ = &Translated(CreateText(s, "Text", {}, {.text = Tr(TextId::AdBanner), .fontSize = 40, .color = kInk,
                                             .alignment = TextAnchor::MiddleLeft, .wrap = false, .bestFit = true, .minFontSize = 6}), TextId::AdBanner);
  bannerBadge_ = &CreateImage(s, "AdBadge", {}, {.color = kGold, .raycastTarget = false});
  Translated(CreateText(bannerBadge_->GetTransform(), "Label", kStretch, {.text = Tr(TextId::AdBadge), .fontSize = 30, .color = kInk, .wrap = false, .bestFit = true, .minFontSize = 4}), TextId::AdBadge);
  bannerCanvas_->GetObject().SetActive(false);
}

// The kind must be set before the countdown, which picks its wording by it. Setting shownSecond_
// to -1 forces a new label even if the last ad stopped at the same second, and clearing the press
// drops a finger left over from that ad.
void AdOverlayCanvas::ShowAd(AdKind kind, double secondsLeft) {
  Build();
  kind_ = kind;
  Press(Target::None, -1);
  shownSecond_ = -1;
  UpdateCountdown(secondsLeft);
  adCanvas_->GetObject().SetActive(true);
}

// Rounds up to whole seconds: 4.2 shows 5, and 0.3 still shows 1.
void AdOverlayCanvas::UpdateCountdown(double secondsLeft) {
  Build();
  // At zero the ad closes in the same frame: the last whole second stays up until then.
  const int second = static_cast<int>(std::ceil(secondsLeft));
  if (second <= 0 || second == shownSecond_) return;  // the label changes once a second, not every frame
  shownSecond_ = second;
  countdown_->SetText(TrF(kind_ == AdKind::Rewarded ? TextId::AdRewardIn : TextId::AdSecondsLeft, second));
}

void AdOverlayCanvas::HideAd() {
  Build();
  adCanvas_->GetObject().SetActive(false);
}

// A height of zero keeps the banner hidden even when `visible` is true. The canvas is switched
// before the layout because LayoutBanner does nothing for a hidden banner, and the unit height of
// -1 makes it lay out even if the height is the same as before.
void AdOverlayCanvas::SetBannerVisible(bool visible, float heightDots) {
  Build();
  bannerDots_ = visible ? heightDots : 0;
  bannerCanvas_->GetObject().SetActive(visible && heightDots > 0);
  bannerUnits_ = -1;
  LayoutBanner();
}

// Both queries may be asked before Build; a canvas that does not exist yet counts as not visible.
bool AdOverlayCanvas::IsAdVisible() const { return adCanvas_ && adCanvas_->GetObject().ActiveSelf(); }
bool AdOverlayCanvas::IsBannerVisible() const { return bannerCanvas_ && bannerCanvas_->GetObject().ActiveSelf(); }

// Converts dots to screen pixels: 50 dots on a screen of 320 dots per inch give 50 * 320 / 160 =
// 100 pixels. A hidden banner takes up 0.
float AdOverlayCanvas::BannerHeightPixels() const {
  return IsBannerVisible() ? bannerDots_ * Device::Facts().dotsPerInch / kDotsPerInch : 0;
}

Ui::Rect AdOverlayCanvas::BannerScreenRect() const { return IsBannerVisible() ? bannerStrip_->ScreenRect() : Ui::Rect{}; }

// The ad reads its own taps, as a mediation service's ad does on a phone: the game switches its
// UI dispatcher off while a rewarded ad runs, and the close button must still work then.
// The backdrop keeps the game's own UI from seeing the taps.
void AdOverlayCanvas::OnUpdate() {
  if (!IsAdVisible()) return;
  for (int i = 0; i < Input::TouchCount(); ++i) {
    const Touch& touch = Input::GetTouch(i);
    // Only one finger is followed at a time; others that touch down meanwhile are ignored. A touch
    // that starts on the backdrop hits no target and leaves pressed_ at None, so the next finger
    // can still press.
    if (touch.phase == TouchPhase::Began && pressed_ == Target::None) {
      Press(HitTarget(touch.position), touch.fingerId);
    } else if (touch.fingerId == pressFinger_ && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)) {
      const Target target = pressed_;
      // The release must be on the target where the press began. Sliding off the close button
      // before lifting the finger cancels the tap, and so does a touch that the system cancels.
      const bool click = touch.phase == TouchPhase::Ended && HitTarget(touch.position) == target;
      // The press is cleared before the service is called, so the tint and finger are already
      // reset if that call hides this ad or shows another.
      Press(Target::None, -1);
      LocalAdService* ads = ads_.Get();
      if (!click || !ads) continue;
      if (target == Target::Close) ads->PressClose();
      else if (target == Target::Card) ads->PressAd();
    }
  }
}

// Uses close_ and card_ without a null check. OnUpdate gets here only while the ad is visible, and
// by then BuildAd has set both.
AdOverlayCanvas::Target AdOverlayCanvas::HitTarget(Vec2 position) const {
  // The close button lies over the backdrop, never over the card, so the order does not matter.
  if (close_->GetObject().GetComponent<RectTransform>()->ScreenRect().Contains(position)) return Target::Close;
  if (card_->GetObject().GetComponent<RectTransform>()->ScreenRect().Contains(position)) return Target::Card;
  return Target::None;
}

// Sets the target, the finger and both tints together, so they cannot disagree. Target None also
// resets the finger to -1, whatever was passed, and gives both images their full colour back.
void AdOverlayCanvas::Press(Target target, int finger) {
  pressed_ = target;
  pressFinger_ = target == Target::None ? -1 : finger;
  const Vec4 pressedTint{0.82f, 0.82f, 0.82f, 1};
  close_->SetTint(target == Target::Close ? pressedTint : Vec4(1));
  card_->SetTint(target == Target::Card ? pressedTint : Vec4(1));
}

void AdOverlayCanvas::OnLateUpdate() {
  // The window may be resized or moved to a screen of another density while the banner shows.
  if (IsBannerVisible()) LayoutBanner();
}

// Every size is a share of the height h in canvas units. With 100 pixels and a canvas scale of 2,
// h is 50, the icon side 38, the gap 15 and the badge 65 wide.
void AdOverlayCanvas::LayoutBanner() {
  if (!IsBannerVisible()) return;
  const float h = BannerHeightPixels() / bannerCanvas_->ScaleFactor();
  // OnLateUpdate calls this each frame while the banner shows, so an unchanged height stops here
  // and the parts are not set again.
  if (std::abs(h - bannerUnits_) < 0.01f) return;
  bannerUnits_ = h;
  bannerStrip_->SetSizeDelta({0, h});
  // The badge holds its word at the smallest size a phone reads: two Chinese characters.
  const float side = h * 0.76f, gap = h * 0.3f, badge = h * 1.3f;
  RectOf(*bannerIcon_).Set({.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .pivot = {0, 0.5f}, .position = {gap, 0}, .size = {side, side}});
  bannerIcon_->SetCornerRadius(side * 0.22f);
  bannerShell_->SetCornerRadius(side * 0.3f);
  RectOf(*bannerBadge_).Set({.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}, .pivot = {1, 0.5f}, .position = {-gap, 0}, .size = {badge, h * 0.62f}});
  bannerBadge_->SetCornerRadius(h * 0.12f);
  // The text takes what the icon and badge leave over, with a gap on both sides of each. For h =
  // 50 that is 15 + 38 + 15 = 68 on the left and 15 + 65 + 15 = 95 on the right, so the text is
  // 163 narrower than the strip.
  const float left = gap + side + gap, right = gap + badge + gap;
  RectOf(*bannerText_).Set({.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .position = {left, 0}, .size = {-left - right, -h * 0.3f}});
  bannerText_->SetFontSize(h * 0.42f);
}

// Detaches this view from the ad service, so that the service does not keep a pointer to a
// destroyed component. The reference may already be empty if the service went first.
void AdOverlayCanvas::OnDestroy() {
  if (LocalAdService* ads = ads_.Get()) ads->SetOverlayView(nullptr);
}

}  // namespace Platform
