#include "platform/services/views/ConsentDialogCanvas.h"

#include "platform/core/Object.h"
#include "platform/services/views/ViewArt.h"
#include "platform/ui/UiBuilder.h"
#include "platform/core/Texts.h"

namespace Platform {

using namespace Ui;

namespace {
const Vec4 kInk{0.16f, 0.18f, 0.26f, 1};
const Vec4 kMuted{0.36f, 0.39f, 0.48f, 1};
const Vec4 kGreen{0.24f, 0.74f, 0.42f, 1};
const Vec4 kLink{0.16f, 0.45f, 0.95f, 1};
const Vec4 kLinkBack{0.91f, 0.94f, 1, 1};

RectDef FromTop(float y, Vec2 size) { return {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, y}, .size = size}; }
}  // namespace

void ConsentDialogCanvas::OnCreate() { Build(); }

void ConsentDialogCanvas::Build() {
  if (canvas_) return;
  canvas_ = &CreateCanvas(GetObject().GetScene(), "ConsentDialog", {.sortOrder = kSortOrder}, {}, &GetTransform());
  Transform& root = canvas_->GetTransform();
  // Modal: the dimmed backdrop takes every tap that misses the card.
  CreateImage(root, "Backdrop", kStretch, {.color = {0.05f, 0.07f, 0.12f, 0.72f}});
  Image& card = CreateImage(root, "Card", {.size = {920, 1120}}, {.color = {1, 1, 1, 1}, .cornerRadius = 60});
  Transform& c = card.GetTransform();

  Image& badge = CreateImage(c, "Badge", FromTop(-60, {150, 150}), {.color = {0.86f, 0.96f, 0.9f, 1}, .cornerRadius = 75, .raycastTarget = false});
  CreateImage(badge.GetTransform(), "BadgeInner", {.size = {104, 104}}, {.color = kGreen, .cornerRadius = 52, .raycastTarget = false});
  CreateImage(badge.GetTransform(), "Tick", {.size = {84, 84}}, {.picture = ServiceViews::TickMark(), .raycastTarget = false});
  CreateText(c, "Title", FromTop(-240, {800, 100}), {.text = Tr(TextId::ConsentTitle), .fontSize = 64, .color = kInk, .wrap = false, .bestFit = true});
  CreateText(c, "Body", FromTop(-360, {780, 300}),
             {.text = Tr(TextId::ConsentBody),
              .fontSize = 42, .color = kMuted, .bestFit = true, .minFontSize = 24});

  const ButtonDef link{.background = {.color = kLinkBack, .cornerRadius = 48}, .text = {.fontSize = 40, .color = kLink}};
  ButtonDef termsDef = link, privacyDef = link;
  termsDef.label = Tr(TextId::TermsLink);
  privacyDef.label = Tr(TextId::PrivacyLink);
  terms_ = &CreateButton(c, "TermsLink", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {-200, 330}, .size = {380, 96}}, termsDef);
  privacy_ = &CreateButton(c, "PrivacyLink", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {200, 330}, .size = {380, 96}}, privacyDef);
  accept_ = &CreateButton(c, "Accept", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 150}, .size = {640, 150}},
                          {.label = Tr(TextId::Accept), .background = {.color = kGreen, .cornerRadius = 75}, .text = {.fontSize = 64, .color = {1, 1, 1, 1}}});
  terms_->onClick.AddListener([this] {
    if (ConsentDialog* d = dialog_.Get()) d->OpenLink(false);
  });
  privacy_->onClick.AddListener([this] {
    if (ConsentDialog* d = dialog_.Get()) d->OpenLink(true);
  });
  accept_->onClick.AddListener([this] {
    if (ConsentDialog* d = dialog_.Get()) d->Close();
  });
  canvas_->GetObject().SetActive(false);
}

void ConsentDialogCanvas::Show(const std::string&, const std::string&) {
  Build();
  canvas_->GetObject().SetActive(true);
}

void ConsentDialogCanvas::Hide() {
  Build();
  canvas_->GetObject().SetActive(false);
}

bool ConsentDialogCanvas::IsVisible() const { return canvas_ && canvas_->GetObject().ActiveSelf(); }

void ConsentDialogCanvas::OnDestroy() {
  if (ConsentDialog* d = dialog_.Get()) d->SetView(nullptr);
}

}  // namespace Platform
