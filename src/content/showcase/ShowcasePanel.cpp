/*
 * Lays out a sample panel of the UI widgets: a coin counter and a level line at the top, and below
 * them a card with a slider, a toggle and two buttons. The amounts are fixed examples, and the
 * labels come from the text table. Each interactive widget has a listener that only writes to the
 * log, so using the panel changes no game state.
 */
#include "content/showcase/ShowcasePanel.h"

#include <fmt/format.h>

#include "platform/core/Log.h"
#include "platform/ui/UiBuilder.h"
#include "platform/core/Texts.h"

namespace Content {

using namespace Platform::Ui;

namespace {
const Platform::Vec4 kCard{1, 1, 1, 0.94f};
const Platform::Vec4 kInk{0.16f, 0.18f, 0.26f, 1};
const Platform::Vec4 kGold{1.0f, 0.78f, 0.2f, 1};
const Platform::Vec4 kGreen{0.24f, 0.74f, 0.42f, 1};
const Platform::Vec4 kSoft{0.9f, 0.92f, 0.96f, 1};
}  // namespace

void BuildShowcasePanel(Platform::Scene& scene) {
  Canvas& canvas = CreateCanvas(scene, "ShowcaseCanvas", {.sortOrder = 1});
  Platform::Transform& root = canvas.GetTransform();

  // Top bar: the coin counter on the left, the level in the middle.
  Image& coins = CreateImage(root, "Coins", {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {40, -60}, .size = {340, 110}},
                             {.color = {0.1f, 0.12f, 0.2f, 0.75f}, .cornerRadius = 55});
  CreateImage(coins.GetTransform(), "CoinIcon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {60, 0}, .size = {76, 76}},
              {.color = kGold, .cornerRadius = 38, .raycastTarget = false});
  // The text is 340 - 120 = 220 wide and shifted right by 50, so it runs from 110 to 330. The icon
  // ends at 60 + 38 = 98 and stays clear of it.
  CreateText(coins.GetTransform(), "CoinText", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {50, 0}, .size = {-120, 0}},
             {.text = Platform::TrF(Platform::TextId::CoinsAmount, 100), .fontSize = 52, .color = {1, 1, 1, 1}, .alignment = TextAnchor::MiddleLeft, .wrap = false});
  // The counter reaches down to 60 + 110 = 170, so this line starts 20 below it.
  CreateText(root, "LevelText", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -190}, .size = {600, 110}},
             {.text = Platform::TrF(Platform::TextId::LevelNumber, 1), .fontSize = 80, .color = {1, 1, 1, 1}});

  // The card with the widgets.
  Image& card = CreateImage(root, "Card", {.position = {0, -180}, .size = {900, 1000}}, {.color = kCard, .cornerRadius = 60});
  Platform::Transform& c = card.GetTransform();
  CreateText(c, "Title", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -50}, .size = {-80, 120}},
             {.text = Platform::Tr(Platform::TextId::GameTitle), .fontSize = 84, .color = kInk, .bestFit = true});
  CreateText(c, "SliderLabel", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -210}, .size = {-120, 70}},
             {.text = Platform::Tr(Platform::TextId::ShowcaseStrength), .fontSize = 48, .color = kInk, .alignment = TextAnchor::MiddleLeft});
  // Centred 320 below the card's top and 70 high, it spans 285 to 355, just under the label, which
  // ends at 210 + 70 = 280.
  Slider& slider = CreateSlider(c, "Slider", {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .position = {0, -320}, .size = {760, 70}},
                                {.track = kSoft, .fill = kGreen, .value = 0.6f});
  // Attached after the starting value of 0.6 is set, so that value itself is not logged. The
  // listener captures nothing and so depends on no widget's lifetime.
  slider.onValueChanged.AddListener([](float v) { Platform::Debug::Log("Showcase slider at {:.2f}", v); });

  Toggle& toggle = CreateToggle(c, "Toggle", {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 0.5f}, .position = {70, -450}, .size = {90, 90}},
                                {.box = kSoft, .check = kGreen, .isOn = true});
  toggle.onValueChanged.AddListener([](bool on) { Platform::Debug::Log("Showcase sound {}", on ? "on" : "off"); });
  // Shares the toggle's height of -450 and its vertical pivot, so their middles line up. It runs
  // from 190 to 830 on the 900 wide card, leaving 70 at the right, as the toggle does at the left.
  CreateText(c, "ToggleLabel", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .position = {190, -450}, .size = {-260, 80}},
             {.text = Platform::Tr(Platform::TextId::ShowcaseSound), .fontSize = 48, .color = kInk, .alignment = TextAnchor::MiddleLeft});

  Button& go = CreateButton(c, "ContinueButton", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 300}, .size = {640, 150}},
                            {.label = Platform::Tr(Platform::TextId::Continue), .background = {.color = kGreen, .cornerRadius = 75}, .text = {.fontSize = 68, .color = {1, 1, 1, 1}}});
  go.onClick.AddListener([] { Platform::Debug::Log("Showcase: 继续"); });
  // Both buttons are placed from the card's bottom edge. This one spans 65 to 175 and the one
  // above 225 to 375, which leaves a gap of 50.
  Button& no = CreateButton(c, "NoThanksButton", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 120}, .size = {480, 110}},
                            {.label = Platform::Tr(Platform::TextId::NoThanks), .background = {.color = kSoft, .cornerRadius = 55}, .text = {.fontSize = 50, .color = {0.45f, 0.48f, 0.56f, 1}}});
  // The message is a literal, not taken from the text table, so it reads the same whatever label
  // the button shows.
  no.onClick.AddListener([] { Platform::Debug::Log("Showcase: 不,谢谢!"); });
}

}  // namespace Content
