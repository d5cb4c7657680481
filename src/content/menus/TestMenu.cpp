/*
 * Builds a settings panel and the button that opens it, each on its own canvas under one menu
 * object. The controller sits on that object, outside the panel, so it stays active while the
 * panel is hidden. Inputs are stored in the controller as they are built and are not read here;
 * the open, cancel and apply buttons call the controller through a Ref. Rows are placed by index
 * on a card of fixed height, so adding one means checking the space below.
 */
#include "content/menus/TestMenu.h"

#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"
#include "ui/TestMenuController.h"
#include "platform/core/Texts.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using Selvarin::Game::UI::TestMenuController;

const Vec4 kInk{0.16f, 0.18f, 0.26f, 1};
const Vec4 kRowBack{0.94f, 0.95f, 0.97f, 1};
const Vec4 kBlue{0.22f, 0.5f, 0.95f, 1};

// The card fits a landscape desktop screen too (about 1290 canvas units high at 1280×1024).
constexpr float kCardHeight = 1180;
constexpr float kRowHeight = 100;
constexpr float kRowStep = 108;
// The title spans -36 to -126 from the card's top, so 24 units stay free above the first row.
constexpr float kFirstRow = -150;

// Rows are 80 narrower than the card: 820 of 900 units. The top edge is -150 - 108 * i, so row 0
// runs from -150 to -250 and row 6 from -798 to -898, with gaps of 8.
RectDef Row(int i) {
  return {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, kFirstRow - i * kRowStep}, .size = {-80, kRowHeight}};
}

Transform& RowWithLabel(Transform& card, int i, const char* name, const char* label) {
  Image& row = CreateImage(card, name, Row(i), {.color = kRowBack, .cornerRadius = 28, .raycastTarget = false});
  // The label gets the left 55% of the row less its inset: 451 - 32 = 419 units. It ends at 451,
  // while a field on the right begins at 820 - 5 - 340 = 475, so they do not meet.
  CreateText(row.GetTransform(), "Label", {.anchorMin = {0, 0}, .anchorMax = {0.55f, 1}, .pivot = {0, 0.5f}, .position = {32, 0}, .size = {-32, 0}},
             {.text = label, .fontSize = 44, .color = kInk, .alignment = TextAnchor::MiddleLeft, .wrap = false, .bestFit = true, .minFontSize = 28});
  return row.GetTransform();
}

Toggle& ToggleRow(Transform& card, int i, const char* name, const char* label, bool on) {
  Transform& row = RowWithLabel(card, i, name, label);
  return CreateToggle(row, "Toggle", {.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}, .pivot = {1, 0.5f}, .position = {-10, 0}, .size = {90, 90}},
                      {.box = {0.82f, 0.85f, 0.9f, 1}, .check = {0.24f, 0.74f, 0.42f, 1}, .isOn = on});
}

InputField& FieldRow(Transform& card, int i, const char* name, const char* label) {
  Transform& row = RowWithLabel(card, i, name, label);
  // The 0 is a placeholder and not a value, so an untouched field is still empty.
  return CreateInputField(row, "Field", {.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}, .pivot = {1, 0.5f}, .position = {-5, 0}, .size = {340, 90}},
                          {.placeholder = "0", .fontSize = 44});
}

}  // namespace

void BuildTestMenu(Scene& scene) {
  Object& menu = scene.CreateObject("TestMenu");
  Canvas& canvas = CreateCanvas(scene, "TestMenuCanvas", {.sortOrder = 900}, {}, &menu.GetTransform());
  Transform& root = canvas.GetTransform();
  auto& controller = menu.AddComponent<TestMenuController>();
  controller.isInTestMode = true;
  const Ref<TestMenuController> c = controller;

  // Bottom left, clear of the banner advertisement and of the menu's own buttons; under the shop
  // and the dialogs, whose cards reach that corner.
  Canvas& buttonCanvas = CreateCanvas(scene, "TestButtonCanvas", {.sortOrder = 10}, {}, &menu.GetTransform());
  Button& open = CreateButton(buttonCanvas.GetTransform(), "ShowTestMenu", {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 0}, .position = {30, 150}, .size = {170, 96}},
                              {.label = Tr(TextId::TestButton), .background = {.color = {0.1f, 0.12f, 0.2f, 0.75f}, .cornerRadius = 30},
                               .text = {.fontSize = 44, .color = {1, 1, 1, 1}}});
  open.onClick.AddListener([c] {
    if (auto* m = c.Get()) m->OnShowClicked();
  });

  // Modal: the backdrop takes every tap that misses the card.
  Image& panel = CreateImage(root, "TestMenuPanel", kStretch, {.color = {0.05f, 0.07f, 0.12f, 0.72f}});
  controller.panelToShow = panel.GetObject();
  Image& cardImage = CreateImage(panel.GetTransform(), "Card", {.size = {900, kCardHeight}}, {.color = {1, 1, 1, 1}, .cornerRadius = 48});
  Transform& card = cardImage.GetTransform();
  CreateText(card, "Title", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -36}, .size = {-80, 90}},
             {.text = Tr(TextId::TestMenuTitle), .fontSize = 64, .color = kInk, .wrap = false});

  controller.levelInputField = FieldRow(card, 0, "LevelRow", Tr(TextId::TestLevel));
  controller.coinInputField = FieldRow(card, 1, "CoinRow", Tr(TextId::TestCoins));
  // The advertisement toggles start ticked and the two after them clear, so hiding the interface
  // or unlocking everything takes a deliberate tick.
  controller.bannerToggle = ToggleRow(card, 2, "BannerRow", Tr(TextId::TestBannerAds), true);
  controller.interstitialToggle = ToggleRow(card, 3, "InterstitialRow", Tr(TextId::TestInterstitialAds), true);
  controller.rewardedToggle = ToggleRow(card, 4, "RewardedRow", Tr(TextId::TestRewardedVideos), true);
  controller.disableUiToggle = ToggleRow(card, 5, "DisableUiRow", Tr(TextId::TestDisableUi), false);
  controller.unlockAllToggle = ToggleRow(card, 6, "UnlockAllRow", Tr(TextId::TestUnlockAll), false);

  // Stands where row 7 would: from -906 to -1006, 14 units above the buttons, whose top is at 1180
  // - 160 = 1020. One more row needs this 7 raised and a taller card, since the message would then
  // end at -1114.
  Text& message = CreateText(card, "TestMenuMessage", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, kFirstRow - 7 * kRowStep}, .size = {-80, 100}},
                             {.text = "", .fontSize = 36, .color = {0.85f, 0.2f, 0.2f, 1}, .bestFit = true, .minFontSize = 22});
  controller.messageText = message;

  const RectDef buttonAt{.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0}, .position = {0, 40}, .size = {380, 120}};
  // Copies that differ in x alone: 205 to either side with a width of 380 gives -395 to -15 and 15
  // to 395, a gap of 30.
  RectDef cancelAt = buttonAt, acceptAt = buttonAt;
  cancelAt.position.x = -205;
  acceptAt.position.x = 205;
  Button& cancel = CreateButton(card, "TestMenuCancel", cancelAt,
                                {.label = Tr(TextId::Cancel), .background = {.color = {0.86f, 0.88f, 0.92f, 1}, .cornerRadius = 60},
                                 .text = {.fontSize = 52, .color = kInk}});
  Button& accept = CreateButton(card, "TestMenuAccept", acceptAt,
                                {.label = Tr(TextId::TestApply), .background = {.color = kBlue, .cornerRadius = 60}, .text = {.fontSize = 52, .color = {1, 1, 1, 1}}});
  cancel.onClick.AddListener([c] {
    if (auto* m = c.Get()) m->OnCancel();
  });
  accept.onClick.AddListener([c] {
    if (auto* m = c.Get()) m->OnAccept();
  });
  // Hidden once the references are taken; the open button is on the other canvas and stays
  // visible.
  panel.GetObject().SetActive(false);
}

}  // namespace Content
