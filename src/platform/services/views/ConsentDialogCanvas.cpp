/*
 * Builds the consent card, its two text pages and their buttons once as one canvas tree, then
 * shows and hides it by switching objects active or inactive. Button taps reach the dialog through
 * a Ref that is checked at each use, while the text pages are opened and closed here directly.
 * Creation, Show and Hide each call Build first, so the canvas and page pointers are set before
 * they are used.
 */
#include "platform/services/views/ConsentDialogCanvas.h"

#include <cmath>
#include <string>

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

// Places an element by its top edge, centred across the parent. y runs upwards, so a negative y
// moves it down: FromTop(-240, {800, 100}) covers the band from 240 to 340 units below the
// parent's top.
RectDef FromTop(float y, Vec2 size) { return {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, y}, .size = size}; }

// The two texts the links open, a paragraph an entry. The game keeps everything on the device
// and its services are local stand-ins, and the texts say so.
constexpr TextId kTermsText[] = {TextId::TermsParagraph1, TextId::TermsParagraph2, TextId::TermsParagraph3,
                                 TextId::TermsParagraph4, TextId::TermsParagraph5};
constexpr TextId kPrivacyText[] = {TextId::PrivacyParagraph1, TextId::PrivacyParagraph2, TextId::PrivacyParagraph3,
                                   TextId::PrivacyParagraph4, TextId::PrivacyParagraph5};

constexpr float kPageTextSize = 40;
constexpr float kPageTextWidth = 760;

// A paragraph's height when wrapped at the page's width: generous, so no line is ever cut.
float ParagraphHeight(std::string_view text) {
  // Takes a character as half the font size wide, so 760 / 20 = 38 fit a line. The length is in
  // bytes, so multi-byte UTF-8 text gets extra lines. 100 bytes give ceil(2.63) = 3 lines and 3 *
  // 40 * 1.35 + 12 = 174 units; an empty text still gets 12.
  const float perLine = kPageTextWidth / (kPageTextSize * 0.5f);
  const float lines = std::ceil(static_cast<float>(text.size()) / perLine);
  return lines * kPageTextSize * 1.35f + 12;
}

// A full card over the dialog's own: the title, the text to scroll and a way back.
template <size_t N>
Object& TextPage(Transform& root, const char* name, TextId title, const TextId (&paragraphs)[N], Button*& back) {
  Image& page = CreateImage(root, name, {.size = {920, 1120}}, {.color = {1, 1, 1, 1}, .cornerRadius = 60});
  Transform& p = page.GetTransform();
  CreateText(p, "Title", FromTop(-60, {800, 100}), {.text = Tr(title), .fontSize = 64, .color = kInk, .wrap = false, .bestFit = true});
  // With stretched anchors the size is an inset: 920 - 160 leaves 760 across, which must match
  // kPageTextWidth for the height estimate to hold. Down the page 1120 - 420 leaves 700, starting
  // 190 below the top, so 230 stay free for the Back button.
  ScrollList& list = CreateScrollList(p, "Text", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -190}, .size = {-160, -420}}, 28);
  for (const TextId id : paragraphs) {
    const char* paragraph = Tr(id);
    CreateText(list.Content()->GetTransform(), "Paragraph", {.size = {0, ParagraphHeight(paragraph)}},
               {.text = paragraph, .fontSize = kPageTextSize, .color = kMuted, .alignment = TextAnchor::UpperLeft});
  }
  back = &CreateButton(p, "Back", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 130}, .size = {500, 130}},
                       {.label = Tr(TextId::Back), .background = {.color = kLinkBack, .cornerRadius = 65}, .text = {.fontSize = 56, .color = kLink}});
  page.GetObject().SetActive(false);
  return page.GetObject();
}
}  // namespace

void ConsentDialogCanvas::OnCreate() { Build(); }

void ConsentDialogCanvas::Build() {
  // Without this check a repeat call would create a second canvas and move the button pointers to
  // it.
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
  // The links open the texts in the game itself: nothing is fetched from anywhere.
  Button* termsBack = nullptr;
  Button* privacyBack = nullptr;
  // The pages come after the card under the same root, and siblings draw in order, so an open page
  // covers the card.
  termsPage_ = &TextPage(root, "TermsPage", TextId::TermsLink, kTermsText, termsBack);
  privacyPage_ = &TextPage(root, "PrivacyPage", TextId::PrivacyLink, kPrivacyText, privacyBack);
  terms_->onClick.AddListener([this] {
    // The flag is false for the terms and true for privacy. The page opens even when the dialog is
    // gone.
    if (ConsentDialog* d = dialog_.Get()) d->OpenLink(false);
    termsPage_->SetActive(true);
  });
  privacy_->onClick.AddListener([this] {
    if (ConsentDialog* d = dialog_.Get()) d->OpenLink(true);
    privacyPage_->SetActive(true);
  });
  termsBack->onClick.AddListener([this] { termsPage_->SetActive(false); });
  privacyBack->onClick.AddListener([this] { privacyPage_->SetActive(false); });
  accept_->onClick.AddListener([this] {
    if (ConsentDialog* d = dialog_.Get()) d->Close();
  });
  canvas_->GetObject().SetActive(false);
}

// Both addresses are ignored, since the pages carry their own texts.
void ConsentDialogCanvas::Show(const std::string&, const std::string&) {
  Build();
  canvas_->GetObject().SetActive(true);
}

void ConsentDialogCanvas::Hide() {
  Build();
  // Closing the pages too makes the next Show start at the card, not on a page left open.
  termsPage_->SetActive(false);
  privacyPage_->SetActive(false);
  canvas_->GetObject().SetActive(false);
}

bool ConsentDialogCanvas::IsPageOpen(bool privacy) const {
  const Object* page = privacy ? privacyPage_ : termsPage_;
  // Asks the whole hierarchy, so a page counts as closed while the canvas is hidden; before Build
  // the pointer is null and the answer is false.
  return page && page->ActiveInHierarchy();
}

bool ConsentDialogCanvas::IsVisible() const { return canvas_ && canvas_->GetObject().ActiveSelf(); }

void ConsentDialogCanvas::OnDestroy() {
  // Detaches from the dialog, if it still exists, so that it does not go on calling a destroyed
  // view.
  if (ConsentDialog* d = dialog_.Get()) d->SetView(nullptr);
}

}  // namespace Platform
