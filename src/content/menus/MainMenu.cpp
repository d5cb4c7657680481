/*
 * Builds the level scene's menu canvas in code and hands its widgets to the canvas manager as
 * references, so the manager can show, hide or redraw them without searching the scene. Taps go
 * the other way, mainly through listeners that hold a Ref to a controller and do nothing once it
 * is gone. The item reward gets a canvas of its own with a higher sort order, starts hidden and
 * has its own controller, which the manager receives last.
 */
#include "content/menus/MainMenu.h"

#include "content/ui/MenuScenes.h"

#include "ads/RewardVideoAdController.h"
#include "platform/core/Object.h"
#include "platform/ui/UiBuilder.h"
#include "ui/CharacterRewardController.h"
#include "ui/CurrentCoinsController.h"
#include "ui/Dialogs.h"
#include "ui/GameCanvasManager.h"
#include "ui/MenuIcons.h"
#include "ui/RewardWidgets.h"
#include "platform/core/Texts.h"
#include "ui/ShopController.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using Selvarin::Game::UI::GameCanvasManager;
namespace Icons = Selvarin::Game::UI::MenuIcons;

const Vec4 kPill{0.1f, 0.12f, 0.2f, 0.7f};
const Vec4 kGold{1.0f, 0.8f, 0.22f, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGreen{0.24f, 0.74f, 0.42f, 1};

// Square round buttons, 136 units: 68 dots on a 540-wide phone window, above the 44 a finger needs.
constexpr float kSide = 136;
constexpr float kMargin = 40;
constexpr float kGap = 24;
// Nothing to read or tap in the top 4% of the screen (77 of 1920 units): notches and status bars live there.
constexpr float kTopClear = 84;

// Anchor and pivot are both the top right corner, so offsets are negative. A step is 136 + 24 =
// 160: row 0 starts at -84, row 4 at -84 - 640 = -724 and ends at -860.
RectDef TopRight(int row) {
  return {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-kMargin, -kTopClear - row * (kSide + kGap)}, .size = {kSide, kSide}};
}
// Here y is not stepped, so callers keep the left column free of overlaps by hand: coins run from
// -84 to -194, the gift from -200 to -350, the shop from -440 to -590.
RectDef TopLeft(float y, Vec2 size) {
  return {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {kMargin, y}, .size = size};
}

// A round dark button with a centred icon; the icon image is returned for switches.
Image& IconButton(Transform& parent, const char* name, const RectDef& rect, std::shared_ptr<Picture> icon,
                  std::function<void(GameCanvasManager&)> action, Ref<GameCanvasManager> manager) {
  // The radius follows the width alone: 136 gives 40.8, and the 150 unit buttons get 45.
  Button& button = CreateButton(parent, name, rect, {.background = {.color = kPill, .cornerRadius = rect.size.x * 0.3f}});
  // The icon lets taps through to the button under it. It must stay a direct child of the button,
  // because BuildMainMenu reaches the button through the icon's parent.
  Image& image = CreateImage(button.GetTransform(), "Icon", {.size = rect.size * 0.72f}, {.picture = std::move(icon), .raycastTarget = false});
  // The action moves into the listener and lives as long as it does; the manager is looked up at
  // each tap, so a tap after its destruction is ignored.
  button.onClick.AddListener([manager, action = std::move(action)] {
    if (auto* m = manager.Get()) action(*m);
  });
  return image;
}

// A wide video button: the video mark and a label.
Button& VideoButton(Transform& parent, const char* name, const RectDef& rect, Text*& label) {
  Button& button = CreateButton(parent, name, rect, {.background = {.color = kGreen, .cornerRadius = rect.size.y / 2}});
  CreateImage(button.GetTransform(), "VideoIcon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {90, 0}, .size = {96, 96}},
              {.picture = Icons::Video(), .raycastTarget = false});
  // Stretched to the button, then 200 narrower and shifted 60 right to leave room for the video
  // mark: 440 of 640 units remain for the words. The pointer is set before the return, so callers
  // may start it at null.
  label = &CreateText(button.GetTransform(), "Text", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {60, 0}, .size = {-200, 0}},
                      {.text = "", .fontSize = 64, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 32});
  return button;
}

// The level-progress reward over the menu: the next free item half hidden under its cover,
// how far it is open, and the video, collect and continue buttons.
Selvarin::Game::UI::CharacterRewardController& BuildCharacterReward(Scene& scene) {
  using Selvarin::Advertising::RewardVideoAdController;
  Canvas& canvas = CreateCanvas(scene, "CharacterRewardCanvas", {.sortOrder = 5});
  // Sits on the canvas object and not on the panel, because the panel is switched off at the end
  // while the canvas stays active.
  auto& reward = canvas.GetObject().AddComponent<Selvarin::Game::UI::CharacterRewardController>();
  auto& increaseVideo = canvas.GetObject().AddComponent<RewardVideoAdController>("character_reward_percent");
  auto& collectVideo = canvas.GetObject().AddComponent<RewardVideoAdController>("character_reward_collect");
  RectTransform& panel = CreateElement(canvas.GetTransform(), "CharacterReward", kStretch);
  Transform& p = panel.GetTransform();
  CreateImage(p, "Backdrop", kStretch, {.color = {0.04f, 0.05f, 0.12f, 0.72f}});  // takes every tap
  // The card's parts are placed from its centre, with the edges at 620 above and below. Going
  // down: title 540, subtitle 455, picture 130, percentage -205, video button -345, continue -515.
  // The last one ends at -575, which leaves 45 units.
  Image& card = CreateImage(p, "Card", {.position = {0, 40}, .size = {900, 1240}}, {.color = {0.14f, 0.16f, 0.28f, 0.97f}, .cornerRadius = 60});
  Transform& c = card.GetTransform();
  CreateText(c, "Title", {.position = {0, 540}, .size = {800, 110}},
             {.text = Tr(TextId::NewItem), .fontSize = 88, .color = kGold, .wrap = false, .bestFit = true, .minFontSize = 40});
  CreateText(c, "Subtitle", {.position = {0, 455}, .size = {800, 64}},
             {.text = Tr(TextId::RewardSubtitle), .fontSize = 44, .color = {0.8f, 0.84f, 0.95f, 1}, .wrap = false,
              .bestFit = true, .minFontSize = 28});
  // A radius of half the side turns a square into a disc: 270 of 540, and 220 of 440 for the core.
  // Both come before the picture so that it is drawn over them.
  Image& ray = CreateImage(c, "Ray", {.position = {0, 130}, .size = {540, 540}}, {.color = {1.0f, 0.85f, 0.3f, 0.35f}, .cornerRadius = 270, .raycastTarget = false});
  CreateImage(ray.GetTransform(), "RayCore", {.size = {440, 440}}, {.color = {1.0f, 0.9f, 0.45f, 0.45f}, .cornerRadius = 220, .raycastTarget = false});
  Image& picture = CreateImage(c, "CharacterImage", {.position = {0, 130}, .size = {420, 420}}, {.raycastTarget = false});
  // Shares the picture's centre and is 440 against 420, so it reaches 10 units past it on each
  // side. The reward controller gets it as its slider: the filled part hides the item.
  Image& cover = CreateImage(c, "Cover", {.position = {0, 130}, .size = {440, 440}},
                             {.color = {0.08f, 0.09f, 0.16f, 0.92f}, .cornerRadius = 40, .fill = FillMethod::Vertical, .raycastTarget = false});
  Text& percent = CreateText(c, "PercentText", {.position = {0, -205}, .size = {600, 90}},
                             {.text = "", .fontSize = 84, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 40});
  Text* increaseLabel = nullptr;
  Text* collectLabel = nullptr;
  Button& increase = VideoButton(c, "PercentIncreaseButton", {.position = {0, -345}, .size = {640, 150}}, increaseLabel);
  // Has the same rect as the percentage button, so the two would overlap if both were active; the
  // reward controller receives both objects below.
  Button& collect = VideoButton(c, "CollectButton", {.position = {0, -345}, .size = {640, 150}}, collectLabel);
  collectLabel->SetText(Tr(TextId::Collect));
  Button& next = CreateButton(c, "ContinueButton", {.position = {0, -515}, .size = {480, 120}},
                              {.label = "", .background = {.color = {0.32f, 0.35f, 0.45f, 0.95f}, .cornerRadius = 60}});
  Text& nextLabel = CreateText(next.GetTransform(), "Text", kStretch,
                               {.text = Tr(TextId::Continue), .fontSize = 54, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 28});
  auto& carryOn = next.GetObject().AddComponent<SelvarinKit::Menu::ContinueController>();
  carryOn.text = nextLabel;
  carryOn.giveCoin = false;
  // Capturing by reference works because carryOn is a component of the object that carries this
  // button, so the two go together.
  next.onClick.AddListener([&carryOn] { carryOn.OnContinue(); });

  reward.slider = cover;
  reward.ray = ray.GetObject();
  reward.collectButton = collect.GetObject();
  reward.percentIncreaseButton = increase.GetObject();
  reward.percentIncreaseText = *increaseLabel;
  reward.characterImage = picture;
  reward.percentText = percent;
  reward.continueController = carryOn;
  reward.panel = panel.GetObject();
  // A Ref and not the plain reference: the listeners outlive this function and must notice when
  // the reward is gone.
  const Ref<Selvarin::Game::UI::CharacterRewardController> r = reward;
  carryOn.clickCallback = [r] {
    if (auto* w = r.Get()) w->Close();
  };
  // The ad controller is a bare reference, but it lives on the same canvas object as the reward,
  // whose Ref is tested first. Keep both on one object.
  increase.onClick.AddListener([r, &increaseVideo] {
    if (auto* w = r.Get()) w->ShowIncreasePercentageVideo(increaseVideo);
  });
  collect.onClick.AddListener([r, &collectVideo] {
    if (auto* w = r.Get()) w->ShowCollectVideo(collectVideo);
  });
  // Hidden last, once the references are wired; the reward controller holds the panel object and
  // can switch it on.
  panel.GetObject().SetActive(false);
  return reward;
}

}  // namespace

// Needs no canvas manager, so a counter can go under another parent too. The counter belongs to
// the pill object; the caller gets a reference, not ownership.
SelvarinKit::Menu::CurrentCoinsController& CreateCoinCounter(Transform& parent, const char* name) {
  Image& pill = CreateImage(parent, name, TopLeft(-kTopClear, {360, 110}), {.color = kPill, .cornerRadius = 55, .raycastTarget = false});
  CreateImage(pill.GetTransform(), "CoinIcon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {60, 0}, .size = {76, 76}},
              {.color = kGold, .cornerRadius = 38, .raycastTarget = false});
  Text& text = CreateText(pill.GetTransform(), "CoinText", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {50, 0}, .size = {-120, 0}},
                          {.text = TrF(TextId::CoinsAmount, 0), .fontSize = 52, .color = kWhite, .alignment = TextAnchor::MiddleLeft, .wrap = false,
                           .bestFit = true, .minFontSize = 30});
  auto& counter = pill.GetObject().AddComponent<SelvarinKit::Menu::CurrentCoinsController>();
  counter.coinText = text;
  counter.suffix = Tr(TextId::CoinsSuffix);
  // Called last, when coinText and suffix are in place, so that the pill does not keep the text
  // built with 0 coins.
  counter.UpdateCoins();
  return counter;
}

void BuildMainMenu(Scene& scene, GameCanvasManager& manager) {
  Canvas& canvas = CreateCanvas(scene, "MainMenuCanvas", {.sortOrder = 1});
  Transform& root = canvas.GetTransform();
  const Ref<GameCanvasManager> m = manager;
  manager.mainMenuCanvas = canvas.GetObject();
  manager.currentCoinsController = CreateCoinCounter(root, "Coins");

  BuildLevelNumber(root, {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {0, -200}, .size = {480, 200}});

  // The switches down the right edge.
  manager.soundSprites = {Icons::Sound(false), Icons::Sound(true)};
  manager.vibrateSprites = {Icons::Vibrate(false), Icons::Vibrate(true)};
  manager.colourMarksSprites = {Icons::ColourMarks(false), Icons::ColourMarks(true)};
  // The picture pairs are filled before this point because the buttons take their first picture
  // from them. Sound and vibration start with the on picture, colour marks with the off one.
  manager.soundButtonImage = IconButton(root, "SoundButton", TopRight(0), manager.soundSprites.on, &GameCanvasManager::ToggleSound, m);
  manager.vibrateButtonImage = IconButton(root, "VibrateButton", TopRight(1), manager.vibrateSprites.on, &GameCanvasManager::ToggleVibrate, m);
  manager.colourMarksButtonImage =
      IconButton(root, "ColourMarksButton", TopRight(2), manager.colourMarksSprites.off, &GameCanvasManager::ToggleColourMarks, m);
  IconButton(root, "ResetLevelButton", TopRight(3), Icons::Reset(), &GameCanvasManager::ShowReplayDialog, m);
  // The language shown, in its own words: a tap switches to the other one.
  Button& language = CreateButton(root, "LanguageButton", TopRight(4),
                                  {.label = Tr(TextId::LanguageButton),
                                   .background = {.color = kPill, .cornerRadius = kSide * 0.3f},
                                   .text = {.fontSize = 52, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 48}});
  language.onClick.AddListener([m] {
    if (auto* c = m.Get()) c->ToggleLanguage();
  });

  // Weekly gift with its countdown, and the shop, down the left edge under the coins.
  Image& gift = IconButton(root, "WeeklyAchievementButton", TopLeft(-200, {150, 150}), Icons::Gift(), &GameCanvasManager::ShowWeeklyAchievement, m);
  // IconButton returns the icon, so the button is one step up. The manager gets the whole button
  // and the icon separately.
  Transform& giftButton = *gift.GetTransform().Parent();
  manager.weeklyAchievementButton = giftButton.GetObject();
  manager.weeklyAchievementIcon = gift.GetObject();
  // A child of the button, so hiding the button hides the mark too.
  manager.weeklyAchievementReadyMark =
      CreateImage(giftButton, "ReadyMark", {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .position = {-14, -14}, .size = {36, 36}},
                  {.color = {0.95f, 0.25f, 0.25f, 1}, .cornerRadius = 18, .raycastTarget = false})
          .GetObject();
  // Hangs 8 units under the button's bottom left corner. The gift ends at -350, so the box covers
  // -358 to -418, 22 units clear of the shop at -440. Check this gap when moving either button.
  Image& timerBox = CreateImage(giftButton, "WeeklyTimerBox", {.anchorMin = {0, 0}, .anchorMax = {0, 0}, .pivot = {0, 1}, .position = {0, -8}, .size = {190, 60}},
                                {.color = {0.06f, 0.07f, 0.12f, 0.85f}, .cornerRadius = 30, .raycastTarget = false});
  manager.weeklyAchievementTimerBox = timerBox.GetObject();
  manager.weeklyAchievementTimerText =
      CreateText(timerBox.GetTransform(), "WeeklyTimerText", kStretch, {.text = "00:15:00", .fontSize = 38, .color = kWhite, .wrap = false, .bestFit = true});
  Image& shop = IconButton(root, "ShopButton", TopLeft(-440, {150, 150}), Icons::Shop(), &GameCanvasManager::ToggleShop, m);
  Transform& shopButton = *shop.GetTransform().Parent();
  manager.shopButton = shopButton.GetObject();
  // The selector sits on the icon object, not on the button. The order of the pictures matters:
  // plain first, then gold.
  manager.shopIconSelector =
      shop.GetObject().AddComponent<Selvarin::Game::UI::MultipleImageSelector>(std::vector{Icons::Shop(), Icons::ShopGold()});
  auto& affordable = shopButton.GetObject().AddComponent<Selvarin::Game::UI::IndicatorController>();
  affordable.indicator =
      CreateImage(shopButton, "AffordableMark", {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .position = {-14, -14}, .size = {36, 36}},
                  {.color = {0.95f, 0.25f, 0.25f, 1}, .cornerRadius = 18, .raycastTarget = false})
          .GetObject();
  // Unlike the gift's mark, the manager gets the indicator component here and not the dot itself.
  manager.indicatorController = affordable;

  // The rewarded boost, above the hint.
  Button& stronger = CreateButton(root, "StartStrongerButton",
                                  {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 540}, .size = {520, 150}},
                                  {.background = {.color = kGreen, .cornerRadius = 75}});
  Transform& s = stronger.GetTransform();
  CreateImage(s, "VideoIcon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {100, 0}, .size = {104, 104}},
              {.picture = Icons::Video(), .raycastTarget = false});
  CreateImage(s, "DumbbellIcon", {.position = {10, 0}, .size = {120, 120}}, {.picture = Icons::Dumbbell(), .raycastTarget = false});
  // The number comes from the manager's constant, so the label follows when that changes.
  CreateText(s, "Amount", {.anchorMin = {1, 0.5f}, .anchorMax = {1, 0.5f}, .position = {-110, 0}, .size = {150, 110}},
             {.text = "+" + std::to_string(GameCanvasManager::kStrongerStartItems), .fontSize = 72, .color = kWhite, .wrap = false});
  stronger.onClick.AddListener([m] {
    if (auto* c = m.Get()) c->StartStronger();
  });
  manager.startStrongerButton = stronger.GetObject();
  manager.startStrongerVideo = stronger.GetObject().AddComponent<Selvarin::Advertising::RewardVideoAdController>("start_stronger");

  // The whole screen starts the run, so the hint must not catch the tap.
  Image& hint = CreateImage(root, "TapToPlay", {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .position = {0, 330}, .size = {640, 130}},
                            {.color = {0.1f, 0.12f, 0.2f, 0.55f}, .cornerRadius = 65, .raycastTarget = false});
  CreateText(hint.GetTransform(), "TapText", kStretch, {.text = Tr(TextId::TapToPlay), .fontSize = 64, .color = kWhite});

  // Sort order 5 against the menu's 1 puts it over the menu, and being a separate canvas it is not
  // hidden along with mainMenuCanvas.
  manager.characterRewardController = BuildCharacterReward(scene);
}

}  // namespace Content
