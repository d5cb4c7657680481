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

RectDef FromTop(float y, Vec2 size) { return {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, y}, .size = size}; }

// The two texts the links open, a paragraph an entry. The game keeps everything on the device
// and its services are local stand-ins, and the texts say so.
// zh: 服务条款
constexpr const char* kTermsTitle = "Terms of Service";
// zh: 隐私政策
constexpr const char* kPrivacyTitle = "Privacy Policy";
// zh: 返回
constexpr const char* kBack = "Back";
constexpr const char* kTermsText[] = {
    // zh: 《哑铃冲刺》是一款在本设备上玩的游戏,你可以免费游玩。
    "Dumbbell Dash is a game you play on this device, for free.",
    // zh: 游戏会显示广告,其中一些你可以选择观看以获得游戏金币。金币和商店物品没有金钱价值,不能兑换或退款。
    "The game shows advertisements; some of them you may choose to watch for coins. Coins and shop items have no money "
    "value and cannot be exchanged or refunded.",
    // zh: 请注意安全:适时休息;边走边玩时请留意周围。
    "Please play safely: take breaks, and watch your surroundings when you play on the move.",
    // zh: 游戏按现状提供。我们尽力让它正常运行,但不能保证没有错误;设备或存储出故障时,进度可能丢失。
    "The game is offered as it is. We try to keep it working but cannot promise it is free of faults; progress can be "
    "lost if the device or its storage fails.",
    // zh: 这些条款可能随游戏更新而改变;以游戏中显示的条款为准。
    "These terms may change with an update of the game; the terms shown in the game are the ones that apply.",
};
constexpr const char* kPrivacyText[] = {
    // zh: 游戏存储的一切都留在本设备上:数据库中的进度、金币和商店物品,你的设置,以及数据文件夹中的游戏事件记录。
    "Everything the game stores stays on this device: your progress, coins and shop items in its database, your "
    "settings, and a record of game events in its data folder.",
    // zh: 游戏不会把任何数据发送到设备之外。它使用的广告、统计和其他服务都是在设备上运行的本地替身。
    "The game sends nothing off the device. The advertising, analytics and other services it uses are stand-ins that "
    "run on the device itself.",
    // zh: 唯一的例外是开发者可以在 services.json 中打开的网络检查:它只询问那里写的地址是否应答,不发送其他内容。
    "The one exception is an internet check a developer can switch on in services.json: it only asks the address "
    "written there whether it answers, and sends nothing else.",
    // zh: 游戏在安装时生成一个随机的广告编号,与你的设置保存在一起。它不会询问你的姓名、电子邮件、联系人或位置。
    "The game makes a random advertising id when it is installed and keeps it with your settings. It never asks for "
    "your name, e-mail, contacts or location.",
    // zh: 要删除游戏存储的一切,请删除游戏的数据文件夹或卸载游戏。
    "To remove everything the game has stored, delete the game's data folder or uninstall the game.",
};

constexpr float kPageTextSize = 40;
constexpr float kPageTextWidth = 760;

// A paragraph's height when wrapped at the page's width: generous, so no line is ever cut.
float ParagraphHeight(const std::string& text) {
  const float perLine = kPageTextWidth / (kPageTextSize * 0.5f);
  const float lines = std::ceil(static_cast<float>(text.size()) / perLine);
  return lines * kPageTextSize * 1.35f + 12;
}

// A full card over the dialog's own: the title, the text to scroll and a way back.
template <size_t N>
Object& TextPage(Transform& root, const char* name, const char* title, const char* const (&paragraphs)[N], Button*& back) {
  Image& page = CreateImage(root, name, {.size = {920, 1120}}, {.color = {1, 1, 1, 1}, .cornerRadius = 60});
  Transform& p = page.GetTransform();
  CreateText(p, "Title", FromTop(-60, {800, 100}), {.text = title, .fontSize = 64, .color = kInk, .wrap = false, .bestFit = true});
  ScrollList& list = CreateScrollList(p, "Text", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -190}, .size = {-160, -420}}, 28);
  for (const char* paragraph : paragraphs)
    CreateText(list.Content()->GetTransform(), "Paragraph", {.size = {0, ParagraphHeight(paragraph)}},
               {.text = paragraph, .fontSize = kPageTextSize, .color = kMuted, .alignment = TextAnchor::UpperLeft});
  back = &CreateButton(p, "Back", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 130}, .size = {500, 130}},
                       {.label = kBack, .background = {.color = kLinkBack, .cornerRadius = 65}, .text = {.fontSize = 56, .color = kLink}});
  page.GetObject().SetActive(false);
  return page.GetObject();
}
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
  termsDef.label = kTermsTitle;
  privacyDef.label = kPrivacyTitle;
  terms_ = &CreateButton(c, "TermsLink", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {-200, 330}, .size = {380, 96}}, termsDef);
  privacy_ = &CreateButton(c, "PrivacyLink", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {200, 330}, .size = {380, 96}}, privacyDef);
  accept_ = &CreateButton(c, "Accept", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 150}, .size = {640, 150}},
                          {.label = Tr(TextId::Accept), .background = {.color = kGreen, .cornerRadius = 75}, .text = {.fontSize = 64, .color = {1, 1, 1, 1}}});
  // The links open the texts in the game itself: nothing is fetched from anywhere.
  Button* termsBack = nullptr;
  Button* privacyBack = nullptr;
  termsPage_ = &TextPage(root, "TermsPage", kTermsTitle, kTermsText, termsBack);
  privacyPage_ = &TextPage(root, "PrivacyPage", kPrivacyTitle, kPrivacyText, privacyBack);
  terms_->onClick.AddListener([this] {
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

void ConsentDialogCanvas::Show(const std::string&, const std::string&) {
  Build();
  canvas_->GetObject().SetActive(true);
}

void ConsentDialogCanvas::Hide() {
  Build();
  termsPage_->SetActive(false);
  privacyPage_->SetActive(false);
  canvas_->GetObject().SetActive(false);
}

bool ConsentDialogCanvas::IsPageOpen(bool privacy) const {
  const Object* page = privacy ? privacyPage_ : termsPage_;
  return page && page->ActiveInHierarchy();
}

bool ConsentDialogCanvas::IsVisible() const { return canvas_ && canvas_->GetObject().ActiveSelf(); }

void ConsentDialogCanvas::OnDestroy() {
  if (ConsentDialog* d = dialog_.Get()) d->SetView(nullptr);
}

}  // namespace Platform
