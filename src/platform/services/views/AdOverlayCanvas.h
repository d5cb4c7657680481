#pragma once
// The local ad stand-in on screen: a full-screen made-up advertisement with a countdown and a
// close button, above everything else, and the bottom banner strip.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/services/AdOverlay.h"
#include "platform/services/LocalAdService.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Platform {

class AdOverlayCanvas final : public Component, public AdOverlayView {
 public:
  /// Above every game canvas, so a running ad takes every tap.
  static constexpr int kAdSortOrder = 32000;
  /// Over the game, under the ad and the consent dialog.
  static constexpr int kBannerSortOrder = 30000;

  explicit AdOverlayCanvas(LocalAdService& ads) : ads_(ads) {}

  void ShowAd(AdKind kind, double secondsLeft) override;
  void UpdateCountdown(double secondsLeft) override;
  void HideAd() override;
  void SetBannerVisible(bool visible, float heightDots) override;

  /// The full-screen ad's canvas (inactive while no ad shows).
  Ui::Canvas& AdCanvas() { return *adCanvas_; }
  Ui::Canvas& BannerCanvas() { return *bannerCanvas_; }
  bool IsAdVisible() const;
  bool IsBannerVisible() const;
  const std::string& CountdownText() const { return countdown_->GetText(); }
  Ui::Text& CountdownLabel() { return *countdown_; }
  /// The close button (a cancel while a rewarded countdown runs) and the card (a tap on the ad).
  Ui::Image& CloseButton() { return *close_; }
  Ui::Image& Card() { return *card_; }
  /// The banner strip's height in screen pixels (0 while hidden).
  float BannerHeightPixels() const;
  /// The banner strip in screen units (y up from the bottom); empty while hidden.
  Ui::Rect BannerScreenRect() const;

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnLateUpdate() override;
  void OnDestroy() override;

 private:
  void Build();
  void BuildAd();
  void BuildBanner();
  void LayoutBanner();
  enum class Target { None, Close, Card };
  Target HitTarget(Vec2 position) const;
  void Press(Target target, int finger);

  Ref<LocalAdService> ads_;
  Ui::Canvas* adCanvas_ = nullptr;  // children of this component's object: they go with it
  Ui::Canvas* bannerCanvas_ = nullptr;
  Ui::Image* card_ = nullptr;
  Ui::Image* close_ = nullptr;
  Target pressed_ = Target::None;
  int pressFinger_ = -1;
  Ui::Text* countdown_ = nullptr;
  Ui::RectTransform* bannerStrip_ = nullptr;
  Ui::Image* bannerIcon_ = nullptr;
  Ui::Image* bannerShell_ = nullptr;
  Ui::Image* bannerBadge_ = nullptr;
  Ui::Text* bannerText_ = nullptr;
  AdKind kind_ = AdKind::Rewarded;
  int shownSecond_ = -1;
  float bannerDots_ = 0;
  float bannerUnits_ = 0;  // the strip's height in canvas units at the last layout
};

}  // namespace Platform
