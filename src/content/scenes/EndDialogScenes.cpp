/*
 * Builds three dialog scenes in code: the level-complete screen, the lose screen and the screen
 * shown while a video loads. The helpers create a widget, put its controller on the same object
 * and connect its clicks. The two end-screen builders then hand these controllers to a manager on
 * the canvas and add what depends on the dialog, namely the callback that loads the menu and the
 * flying coins. Within an end screen, the paying controllers share one coin counter, so it has to
 * be made before them.
 */
#include "content/scenes/EndDialogScenes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/RewardVideoAdController.h"
#include "managers/EndDialogManagers.h"
#include "core/SceneLoader.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Dialogs.h"
#include "ui/Loading.h"
#include "ui/MenuIcons.h"
#include "ui/RankingBox.h"
#include "ui/RewardWidgets.h"
#include "ui/UIParticleSystem.h"
#include "platform/core/Texts.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using namespace SelvarinKit::Menu;
using Selvarin::Advertising::RewardVideoAdController;
using Selvarin::Game::Managers::LevelCompleteManager;
using Selvarin::Game::Managers::LooseDialogManager;

// Over the level's canvases, under the advertisement and the consent dialog.
constexpr int kDialogSortOrder = 20;
// Red, green, blue and alpha from 0 to 1. The alpha of 0.78 lets the level shine through dimly
// behind a dialog.
const Vec4 kBackdrop{0.04f, 0.05f, 0.12f, 0.78f};
const Vec4 kPill{0.1f, 0.12f, 0.2f, 0.85f};
const Vec4 kGold{1.0f, 0.8f, 0.22f, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGreen{0.22f, 0.78f, 0.36f, 1};
const Vec4 kOrange{1.0f, 0.55f, 0.15f, 1};
const Vec4 kGrey{0.32f, 0.35f, 0.45f, 0.95f};
// The rim, labels, reward pill, claim button and wheel coins are placed from these two values and
// follow a change. The title, ranking box and continue button have fixed places, so a larger wheel
// can run into them.
constexpr float kWheelRadius = 220;
constexpr Vec2 kWheelCentre{0, -55};

RectDef Centre(Vec2 at, Vec2 size) { return {.position = at, .size = size}; }
// Anchor and pivot both sit in the top left corner, so a negative y moves down: {40, -60} leaves
// 40 units free at the left and 60 above.
RectDef TopLeft(Vec2 at, Vec2 size) {
  return {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = at, .size = size};
}

// Wrapping is off, so a long translation stays on one line instead of breaking at the width of its
// rect.
Text& Label(Transform& parent, const char* name, const RectDef& rect, std::string text, float size, Vec4 color) {
  return CreateText(parent, name, rect, {.text = std::move(text), .fontSize = size, .color = color, .wrap = false});
}

// Two discs, the lighter inner one 62% as wide; a corner radius of half the side turns a square
// image into a circle. Neither is a raycast target, so a coin lying on a button does not take the
// button's taps.
Image& Coin(Transform& parent, const char* name, Vec2 at, float size) {
  Image& coin = CreateImage(parent, name, Centre(at, {size, size}), {.color = kGold, .cornerRadius = size / 2, .raycastTarget = false});
  CreateImage(coin.GetTransform(), "Inner", Centre({0, 0}, {size * 0.62f, size * 0.62f}),
              {.color = {1.0f, 0.9f, 0.45f, 1}, .cornerRadius = size * 0.31f, .raycastTarget = false});
  return coin;
}

// A round gold coin, the flying coins' picture.
std::shared_ptr<Picture> CoinPicture() {
  // Drawn on the first call and shared by all later ones, so the particle systems use one picture.
  static const std::shared_ptr<Picture> coin = [] {
    constexpr int kSide = 48;
    auto p = std::make_shared<Picture>(kSide, kSide);
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // The centre of the pixel is mapped to the range -1 to 1: x = 0 gives 0.5 / 48 * 2 - 1,
        // about -0.98.
        const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
        const float r = std::sqrt(dx * dx + dy * dy);
        // (1 - r) * 24 is the distance to the rim in pixels, so the alpha fades from 1 to 0 over
        // the outermost pixel and the edge looks smooth. Pixels outside the circle are skipped.
        const float edge = std::clamp((1 - r) * kSide * 0.5f, 0.0f, 1.0f);
        if (edge <= 0) continue;
        // The same 0.62 proportion and colours as in Coin, so flying coins match the ones on the
        // widgets.
        const Vec4 c = r < 0.62f ? Vec4{1.0f, 0.9f, 0.45f, 1} : kGold;
        p->SetPixel(x, y, Vec4(Vec3(c), edge));
      }
    p->MarkChanged();
    return p;
  }();
  return coin;
}

// Flying coins that start at `at`. Made after everything else on the canvas, so they fly over it.
UIParticleSystem& CoinFly(Transform& root, const char* name, Vec2 at) {
  RectTransform& rect = CreateElement(root, name, Centre(at, {10, 10}));
  auto& fly = rect.GetObject().AddComponent<UIParticleSystem>();
  fly.Particle = CoinPicture();
  return fly;
}

// The player's coins, top left, counting up as rewards come in.
CurrentCoinsController& CoinCounter(Transform& root) {
  Image& pill = CreateImage(root, "Current Coins", TopLeft({40, -60}, {360, 110}), {.color = kPill, .cornerRadius = 55, .raycastTarget = false});
  Image& icon = Coin(pill.GetTransform(), "CoinIcon", {-120, 0}, 76);
  Text& text = Label(pill.GetTransform(), "CoinText", Centre({40, 0}, {220, 100}), "0", 56, kWhite);
  auto& counter = pill.GetObject().AddComponent<CurrentCoinsController>();
  counter.coinText = text;
  counter.coinImage = icon.GetObject();
  counter.UpdateCoins();
  return counter;
}

Canvas& DialogCanvas(Scene& scene, const char* name) {
  Canvas& canvas = CreateCanvas(scene, name, {.sortOrder = kDialogSortOrder});
  // Made before the other children, so that what the builders add later is drawn over it.
  CreateImage(canvas.GetTransform(), "Backdrop", kStretch, {.color = kBackdrop});  // takes every tap
  return canvas;
}

// A video button: a play badge and a label.
Button& VideoButton(Transform& parent, const char* name, Vec2 at, Vec2 size, Vec4 color, const std::string& label) {
  // The button's own label stays empty because the text has to sit to the right of the badge. For
  // a size of 640 by 160 the badge is 110 wide around x = -230 and ends at -175, while the text
  // box is 480 wide around x = 70 and starts at -170.
  Button& button = CreateButton(parent, name, Centre(at, size), {.label = "", .background = {.color = color, .cornerRadius = size.y / 2}});
  CreateImage(button.GetTransform(), "Video Icon", Centre({-size.x / 2 + size.y / 2 + 10, 0}, {size.y - 50, size.y - 50}),
              {.picture = Selvarin::Game::UI::MenuIcons::Video(), .raycastTarget = false});
  Label(button.GetTransform(), "Text", Centre({size.y / 2 - 10, 0}, {size.x - size.y, size.y}), label, 64, kWhite);
  return button;
}

// The continue button: its label shows the coins it pays.
ContinueController& ContinueButton(Transform& parent, const char* name, Vec2 at, CurrentCoinsController& counter) {
  Button& button = CreateButton(parent, name, Centre(at, {560, 140}),
                                {.label = "", .background = {.color = kGrey, .cornerRadius = 70}, .text = {.fontSize = 58, .color = kWhite}});
  // This word stands above the button, not on it: its box runs from 70 to 130 over the centre, and
  // the button's upper edge is at 70. The face of the button is left to the coin amount.
  Label(button.GetTransform(), "Continue", Centre({0, 100}, {560, 60}), Tr(TextId::Continue), 48, {0.8f, 0.84f, 0.95f, 1});
  Text& text = Label(button.GetTransform(), "Text", kStretch, "", 58, kWhite);
  auto& next = button.GetObject().AddComponent<ContinueController>();
  next.text = text;
  next.currentCoinsController = counter;
  // Capturing the controller by reference holds because it is a component of the very object whose
  // button calls the listener.
  button.onClick.AddListener([&next] { next.OnContinue(); });
  return next;
}

// The video loading screen comes up at once: the end screen shows that it waits for a video.
ShowVideoEvent VideoOf(RewardVideoAdController& video) {
  // The callback can outlive the scene's objects, so it keeps a Ref and looks the controller up at
  // each call. When the controller is gone the result is false and neither of the two functions is
  // passed on.
  Ref<RewardVideoAdController> ref(video);
  return [ref](std::function<void()> onReward, std::function<void()> onCancel) {
    auto* v = ref.Get();
    return v && v->ShowVideo(std::move(onReward), std::move(onCancel), true);
  };
}

// The x3 offer, read left to right: "X 3 =", the coins it pays, the coin.
X3CoinController& X3Offer(Transform& parent, Vec2 at, CurrentCoinsController& counter, RewardVideoAdController& video) {
  // The label is empty because the texts below take its place. On the 700 wide button the badge
  // ends at x = -195, the "X 3 =" box runs from -145 to 45, the amount from 35 to 205 and the coin
  // from 228 to 292. The two text boxes overlap by 10 units, so there is little room for wider
  // ones.
  Button& button = VideoButton(parent, "X3 Coins", at, {700, 170}, kOrange, "");
  Text& times = Label(button.GetTransform(), "XTime", Centre({-50, 0}, {190, 150}), "", 56, kWhite);
  Text& coins = Label(button.GetTransform(), "CoinToGet", Centre({120, 0}, {170, 150}), "0", 72, kWhite);
  Coin(button.GetTransform(), "CoinIcon", {260, 0}, 64);
  auto& x3 = button.GetObject().AddComponent<X3CoinController>();
  x3.xTimeText = times;
  x3.coinToGetText = coins;
  x3.currentCoinsController = counter;
  x3.showVideoCallback = VideoOf(video);
  button.onClick.AddListener([&x3] { x3.ShowVideo(); });
  return x3;
}

// Multipliers other than 5 and 3 share the blue, so a new value in kWheelSegments works without a
// case here but looks like its neighbours of that colour.
Vec4 SegmentColour(int multiplier) {
  switch (multiplier) {
    case 5: return {0.95f, 0.25f, 0.35f, 1};
    case 3: return {0.2f, 0.72f, 0.42f, 1};
    default: return {0.25f, 0.55f, 0.95f, 1};
  }
}

// The wheel: coloured segments round a hub and a hand that sweeps over them.
SpinWheelEOL& Wheel(Transform& parent, Vec2 at, CurrentCoinsController& counter, RewardVideoAdController& video) {
  RectTransform& root = CreateElement(parent, "Spin Wheel", Centre(at, {2 * kWheelRadius, 2 * kWheelRadius}));
  Transform& t = root.GetTransform();
  const float rim = 2 * kWheelRadius + 40;
  CreateImage(t, "Rim", Centre({0, 0}, {rim, rim}), {.color = {0.98f, 0.85f, 0.3f, 1}, .cornerRadius = rim / 2, .raycastTarget = false});
  // Disc k covers (k + 1) / n of the circle, and the smaller discs drawn over it leave just its
  // last n-th visible. With n = 4 the discs cover 360, 270, 180 and 90 degrees, and disc 2 shows
  // between 180 and 270.
  const int n = static_cast<int>(std::size(kWheelSegments));
  // Radial fills start at the top and run clockwise: the widest first, each next one covers less.
  for (int k = n - 1; k >= 0; --k)
    CreateImage(t, "Segment", Centre({0, 0}, {2 * kWheelRadius, 2 * kWheelRadius}),
                {.color = SegmentColour(kWheelSegments[k]), .cornerRadius = kWheelRadius, .fill = FillMethod::Radial360,
                 .fillAmount = static_cast<float>(k + 1) / static_cast<float>(n), .raycastTarget = false});
  auto& wheel = root.GetObject().AddComponent<WheelAnimation>();
  // The animation receives the same array that colours and labels the sectors. The three have to
  // keep one order, or the hand would point at a different multiplier than the one shown.
  wheel.segments.assign(std::begin(kWheelSegments), std::end(kWheelSegments));
  wheel.radius = kWheelRadius - 30;
  // The hand is a row of discs: six dark dots that grow from 30 to 45 units, then a white head of
  // 64 with a dark centre. All are created at the hub and listed from the smallest to the head;
  // their places along the hand are not set here.
  for (int i = 0; i < 7; ++i) {
    const float size = i == 6 ? 64 : 30 + 3 * static_cast<float>(i);
    Image& part = CreateImage(t, "Pointer", Centre({0, 0}, {size, size}),
                              {.color = i == 6 ? kWhite : Vec4{0.12f, 0.12f, 0.2f, 1}, .cornerRadius = size / 2, .raycastTarget = false});
    if (i == 6) CreateImage(part.GetTransform(), "Tip", Centre({0, 0}, {34, 34}), {.color = {0.12f, 0.12f, 0.2f, 1}, .cornerRadius = 17, .raycastTarget = false});
    wheel.pointer.emplace_back(part.GetObject().GetComponent<RectTransform>());
  }
  // Made after the hand, so the hub covers its inner end.
  CreateImage(t, "Hub", Centre({0, 0}, {130, 130}), {.color = {0.12f, 0.12f, 0.2f, 1}, .cornerRadius = 65, .raycastTarget = false});
  Coin(t, "Hub Coin", {0, 0}, 84);
  // The labels last: the hand sweeps under them, so each stays readable.
  for (int k = 0; k < n; ++k) {
    // The angle of the sector's middle, clockwise from the top, which is why x takes the sine and
    // y the cosine. With n = 4 and k = 0 it is 45 degrees, and at r = 145.2 the label lands near
    // (103, 103).
    const float a = glm::radians((static_cast<float>(k) + 0.5f) * 360.0f / static_cast<float>(n));
    const float r = kWheelRadius * 0.66f;
    Label(t, "Segment Label", Centre({r * std::sin(a), r * std::cos(a)}, {140, 90}), "x" + std::to_string(kWheelSegments[k]), 64, kWhite);
  }

  // With the wheel centred at y = -55 this pill lies at -365 and the claim button at -520. The
  // claim button's lower edge at -600 just clears the word over the continue button, whose box
  // begins at -640.
  Image& pill = CreateImage(parent, "Wheel Reward", Centre({at.x, at.y - kWheelRadius - 90}, {420, 120}),
                            {.color = kPill, .cornerRadius = 60, .raycastTarget = false});
  Coin(pill.GetTransform(), "CoinIcon", {-140, 0}, 80);
  Text& coins = Label(pill.GetTransform(), "CoinText", Centre({40, 0}, {280, 110}), "0", 72, kGold);
  auto& spin = root.GetObject().AddComponent<SpinWheelEOL>();
  spin.coinText = coins;
  spin.currentCoinsController = counter;
  spin.showVideoEvent = VideoOf(video);
  Button& claim = VideoButton(parent, "Claim", {at.x, at.y - kWheelRadius - 245}, {640, 160}, kGreen, Tr(TextId::Claim));
  claim.onClick.AddListener([&spin] { spin.ShowVideo(); });
  return spin;
}

// Three full-size panels share one canvas and one manager: the ordinary result, the gem level's
// result and the offer of a gem level. Just the offer is switched off here; the manager receives
// all three objects.
void BuildLevelComplete(Scene& scene) {
  Canvas& canvas = DialogCanvas(scene, "LevelCompleteCanvas");
  Transform& root = canvas.GetTransform();
  Object& self = canvas.GetObject();
  auto& manager = self.AddComponent<LevelCompleteManager>();
  // The canvas object holds two controllers of the same type, so their references are passed on
  // directly: a lookup by type could not tell the wheel's video from that of the x3 offer.
  auto& video = self.AddComponent<RewardVideoAdController>("spin_wheel");
  auto& x3Video = self.AddComponent<RewardVideoAdController>("x3_coin");
  auto& counter = CoinCounter(root);
  manager.currentCoinsController = counter;
  // One handler serves the wheel, the x3 offer and both continue buttons. It refers to the manager
  // on the canvas object, the root of the widgets that keep copies of it.
  auto load = [&manager] { manager.LoadMenu(); };

  RectTransform& ordinary = CreateElement(root, "Ordinary Level Complete", kStretch);
  Label(ordinary.GetTransform(), "Title", Centre({0, 735}, {1000, 120}), Tr(TextId::LevelComplete), 88, kGold);
  manager.rankingBox = CreateRankingBox(ordinary.GetTransform(), Centre({0, 449}, {940, RankingBoxHeight(3)}));
  SpinWheelEOL& wheel = Wheel(ordinary.GetTransform(), {kWheelCentre.x, kWheelCentre.y}, counter, video);
  wheel.getRewardEvent = load;
  manager.spinWheelEol = wheel;
  ContinueController& next = ContinueButton(ordinary.GetTransform(), "Continue", {0, -770}, counter);
  next.clickCallback = load;
  manager.levelCompleteContinueController = next;
  manager.ordinaryLevelCompleteDialog = ordinary.GetObject();

  RectTransform& gem = CreateElement(root, "Gem Level Complete", kStretch);
  Label(gem.GetTransform(), "Title", Centre({0, 620}, {1000, 160}), Tr(TextId::BonusCollected), 96, kGold);
  Coin(gem.GetTransform(), "Big Coin", {0, 250}, 300);
  manager.gemLevelCoinText = Label(gem.GetTransform(), "Gem Coins", Centre({0, 20}, {800, 170}), "0", 150, kWhite);
  X3CoinController& x3 = X3Offer(gem.GetTransform(), {0, -260}, counter, x3Video);
  x3.rewardGetCallback = load;
  manager.x3CoinController = x3;
  ContinueController& gemNext = ContinueButton(gem.GetTransform(), "Gem Continue", {0, -560}, counter);
  gemNext.clickCallback = load;
  manager.gemLevelContinueController = gemNext;
  manager.gemLevelCompleteDialog = gem.GetObject();

  // The offer of the coming gem level: play it after a video, or skip it.
  RectTransform& offer = CreateElement(root, "Gem Level Dialog", kStretch);
  // Sits on the same object as the dialog controller and is added before it; no field set here
  // connects the two.
  offer.GetObject().AddComponent<RewardVideoAdController>("gem_level");
  auto& offerDialog = offer.GetObject().AddComponent<Selvarin::Game::UI::GemLevelDialogController>();
  Image& card = CreateImage(offer.GetTransform(), "Card", Centre({0, 0}, {900, 900}), {.color = {0.16f, 0.18f, 0.3f, 1}, .cornerRadius = 60});
  Label(card.GetTransform(), "Title", Centre({0, 300}, {820, 140}), Tr(TextId::BonusLevelTitle), 96, kGold);
  // Label would turn wrapping off, so this longer text is created directly and keeps the default.
  CreateText(card.GetTransform(), "Text", Centre({0, 110}, {760, 220}),
             {.text = Tr(TextId::BurstBoxes), .fontSize = 56, .color = kWhite});
  Button& play = VideoButton(card.GetTransform(), "Play", {0, -120}, {640, 170}, kGreen, Tr(TextId::Play));
  play.onClick.AddListener([&offerDialog] { offerDialog.LoadGemLevel(); });
  // The background has zero alpha, so skipping looks like plain text and stands back behind the
  // green play button.
  Button& skip = CreateButton(card.GetTransform(), "Skip", Centre({0, -320}, {480, 120}),
                              {.label = Tr(TextId::NoThanks), .background = {.color = {0, 0, 0, 0}}, .text = {.fontSize = 54, .color = {0.8f, 0.84f, 0.95f, 1}}});
  skip.onClick.AddListener([&offerDialog] { offerDialog.JustLoadMenu(); });
  // Done once the children and listeners are in place; the manager then gets the inactive object.
  offer.GetObject().SetActive(false);
  manager.gemLevelDialog = offer.GetObject();

  // The start points repeat the places of the widgets that pay: -55 - 220 - 90 = -365 is the
  // centre of the wheel's reward pill, and the others equal the positions passed to the buttons
  // above. Moving one of those widgets means moving its coins as well.
  wheel.uiParticleSystem = CoinFly(root, "Wheel Coins", {kWheelCentre.x, kWheelCentre.y - kWheelRadius - 90});
  next.uiParticleSystem = CoinFly(root, "Continue Coins", {0, -770});
  x3.uiParticleSystem = CoinFly(root, "X3 Coins Fly", {0, -260});
  gemNext.uiParticleSystem = CoinFly(root, "Gem Continue Coins", {0, -560});
}

// Wired like the level-complete screen but with a single panel, so the widgets hang directly on
// the canvas. Both ways out, the x3 video and the continue button, get the same handler that loads
// the menu through the manager.
void BuildLoose(Scene& scene) {
  Canvas& canvas = DialogCanvas(scene, "LooseCanvas");
  Transform& root = canvas.GetTransform();
  Object& self = canvas.GetObject();
  auto& manager = self.AddComponent<LooseDialogManager>();
  auto& video = self.AddComponent<RewardVideoAdController>("x3_coin");
  auto& counter = CoinCounter(root);
  manager.currentCoinsController = counter;
  auto load = [&manager] { manager.LoadMenu(); };

  Label(root, "Title", Centre({0, 700}, {1000, 150}), Tr(TextId::YouLost), 116, {1.0f, 0.42f, 0.45f, 1});
  manager.firstFinisherText = Label(root, "Subtitle", Centre({0, 575}, {1000, 80}), Tr(TextId::AnotherRacerFirst), 56, {0.8f, 0.84f, 0.95f, 1});
  manager.rankingBox = CreateRankingBox(root, Centre({0, 250}, {940, RankingBoxHeight(4)}));
  Label(root, "Keep", Centre({0, -100}, {900, 90}), Tr(TextId::KeepOrTriple), 52, kWhite);
  X3CoinController& x3 = X3Offer(root, {0, -280}, counter, video);
  x3.rewardGetCallback = load;
  manager.x3CoinController = x3;
  ContinueController& next = ContinueButton(root, "Continue", {0, -600}, counter);
  next.clickCallback = load;
  manager.continueController = next;
  // Created last and at the positions of the two buttons, so the coins rise from them and pass
  // over the rest; keep the numbers equal.
  x3.uiParticleSystem = CoinFly(root, "X3 Coins Fly", {0, -280});
  next.uiParticleSystem = CoinFly(root, "Continue Coins", {0, -600});
}

// One sort order above the end screens, so it covers the dialog that asked for the video. Its
// backdrop remains a raycast target and keeps taps from reaching the buttons underneath.
void BuildVideoLoading(Scene& scene) {
  Canvas& canvas = CreateCanvas(scene, "VideoLoadingCanvas", {.sortOrder = kDialogSortOrder + 1});
  Transform& root = canvas.GetTransform();
  CreateImage(root, "Backdrop", kStretch, {.color = kBackdrop});
  Image& spinner = CreateImage(root, "Loading", Centre({0, 80}, {160, 160}), {.color = kWhite, .cornerRadius = 80, .raycastTarget = false});
  auto& loading = spinner.GetObject().AddComponent<Loading>();
  Label(root, "Text", Centre({0, -100}, {900, 100}), Tr(TextId::LoadingVideo), 60, kWhite);
  canvas.GetObject().AddComponent<VideoLoadingDialog>().loading = loading;
}

}  // namespace

void RegisterEndDialogScenes() {
  SceneManager::Register(kLevelCompleteDialogScene, BuildLevelComplete);
  SceneManager::Register(kLooseDialogScene, BuildLoose);
  SceneManager::Register(kVideoLoadingDialogScene, BuildVideoLoading);
}

}  // namespace Content
