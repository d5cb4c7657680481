/*
 * Builds the shop, the warning, rating and weekly gift dialogs and the level label from UI
 * primitives, and registers them as scenes or templates. RegisterMenuScenes has to run first: it
 * stores the card template the shop builder reads and hands the scene builders to SceneManager. A
 * builder creates its widgets, adds a controller component, gives it references to those widgets
 * and ties clicks to its methods; from then on the controller runs the screen. The shop reaches
 * the player, the cameras and the main menu through LevelShopPreview. The preview scenes boot the
 * real game, wait for the menu and then open one screen. Pictures drawn here are kept in function
 * statics, so they are made once and shared.
 */
#include "content/ui/MenuScenes.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ads/BannerAdjuster.h"
#include "ads/RewardVideoAdController.h"
#include "characters/CharacterGameLogic.h"
#include "content/race/StagedRun.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/Camera.h"
#include "persistence/ShopDataService.h"
#include "platform/ui/UiBuilder.h"
#include "ui/Dialogs.h"
#include "ui/GameCanvasManager.h"
#include "ui/ShopController.h"
#include "platform/core/Texts.h"
#include "util/GameUtility.h"

namespace Content {

namespace {

using namespace Platform;
using namespace Platform::Ui;
using namespace Selvarin::Game::UI;
using Selvarin::Database::Tables::ShopItemType;
using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Selvarin::Game::Managers::SceneLoader;
using Selvarin::Game::Managers::SelvarinGameManager;

// Dialogs sit over the level's canvases and under the banner and the ads.
constexpr int kShopSortOrder = 100;
constexpr int kDialogSortOrder = 200;
// Above both other orders, so a warning raised from the shop or from another dialog is drawn over
// it.
constexpr int kWarningSortOrder = 300;

const Vec4 kInk{0.16f, 0.18f, 0.26f, 1};
const Vec4 kMuted{0.36f, 0.39f, 0.48f, 1};
const Vec4 kWhite{1, 1, 1, 1};
const Vec4 kGreen{0.24f, 0.74f, 0.42f, 1};
const Vec4 kBlue{0.22f, 0.55f, 0.96f, 1};
const Vec4 kGold{1.0f, 0.8f, 0.22f, 1};
const Vec4 kPill{0.1f, 0.12f, 0.2f, 0.78f};
const Vec4 kPanel{0.95f, 0.96f, 0.99f, 0.98f};
const Vec4 kCloseGrey{0.88f, 0.9f, 0.94f, 1};

// Anchor and pivot are both the parent's top centre, so y is negative to go down: y = -70 puts the
// element's top edge 70 units below the parent's top.
RectDef FromTop(float y, Vec2 size, float x = 0) {
  return {.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0.5f, 1}, .position = {x, y}, .size = size};
}
// The mirror of FromTop: y is positive here, the distance from the parent's bottom edge up to the
// element's bottom edge.
RectDef FromBottom(float y, Vec2 size, float x = 0) {
  return {.anchorMin = {0.5f, 0}, .anchorMax = {0.5f, 0}, .pivot = {0.5f, 0}, .position = {x, y}, .size = size};
}
// The inset is given as positive distances from the corner and negated here, unlike the raw y that
// FromTop takes.
RectDef TopRight(Vec2 inset, Vec2 size) {
  return {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-inset.x, -inset.y}, .size = size};
}

// Draws a filled circle with a soft rim. Pixels outside it are never written, so they keep
// whatever a new Picture starts with.
std::shared_ptr<Picture> Disc(int side, const Vec4& color) {
  auto p = std::make_shared<Picture>(side, side);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Takes the pixel's centre, hence the 0.5, and maps it to -1..1 across the picture.
      const float dx = (x + 0.5f) / side * 2 - 1, dy = (y + 0.5f) / side * 2 - 1;
      // The distance to the rim, converted from the -1..1 range to pixels and clamped, becomes the
      // opacity. With side 64, a pixel centre at radius 0.984 is 0.016 * 32, about half a pixel,
      // inside and gets half the alpha; from one pixel inward it is full.
      const float edge = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * side * 0.5f, 0.0f, 1.0f);
      if (edge > 0) p->SetPixel(x, y, Vec4(Vec3(color), color.a * edge));
    }
  p->MarkChanged();
  return p;
}

// A five-pointed star with straight edges, tinted by the colour.
std::shared_ptr<Picture> StarPicture(const Vec4& color) {
  constexpr int kSide = 96;
  Vec2 points[10];
  // Even points are the tips at radius 0.98, odd ones the notches at 0.42, going round from the
  // top in steps of 36 degrees. The 0.06 shift brings the star nearer the middle of its square:
  // the top tip lies at 0.92 and the two lowest at about -0.85, instead of 0.98 and -0.79.
  for (int i = 0; i < 10; ++i) {
    const float angle = 3.14159265f * i / 5, radius = i % 2 ? 0.42f : 0.98f;
    points[i] = {std::sin(angle) * radius, std::cos(angle) * radius - 0.06f};
  }
  // Even-odd test: a ray from q towards greater x flips the flag at each edge it crosses, and an
  // odd number of crossings means inside. Because both ends are compared with the same strict
  // sign, a corner shared by two edges is not counted twice, and a horizontal edge is skipped
  // before its zero height could become a divisor.
  auto inside = [&](Vec2 q) {
    bool in = false;
    // j trails i by one and starts at the last point, which closes the outline with the edge from
    // point 9 to point 0.
    for (int i = 0, j = 9; i < 10; j = i++)
      if ((points[i].y > q.y) != (points[j].y > q.y) &&
          q.x < (points[j].x - points[i].x) * (q.y - points[i].y) / (points[j].y - points[i].y) + points[i].x)
        in = !in;
    return in;
  };
  auto p = std::make_shared<Picture>(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      // Four samples per pixel smooth the slanted edges: three hits out of four give 0.75 of the
      // colour's alpha. The y term is flipped so that the upper tip falls in the first rows.
      int hits = 0;
      for (float oy : {0.25f, 0.75f})
        for (float ox : {0.25f, 0.75f}) hits += inside({(x + ox) / kSide * 2 - 1, 1 - (y + oy) / kSide * 2});
      if (hits) p->SetPixel(x, y, Vec4(Vec3(color), color.a * hits / 4.0f));
    }
  p->MarkChanged();
  return p;
}

// A white "play" triangle in a red rounded badge: the rewarded-video mark.
std::shared_ptr<Picture> VideoIcon() {
  constexpr int kSide = 64;
  auto p = std::make_shared<Picture>(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const float u = (x + 0.5f) / kSide, v = (y + 0.5f) / kSide;
      // Distance beyond an inner box with half sizes 0.32 and 0.26; staying within 0.16 of that
      // box gives a rounded rectangle. The badge therefore reaches 0.48 to either side of the
      // centre and 0.42 up and down.
      const float cx = std::max(std::abs(u - 0.5f) - 0.32f, 0.0f), cy = std::max(std::abs(v - 0.5f) - 0.26f, 0.0f);
      if (cx * cx + cy * cy > 0.16f * 0.16f) continue;
      // The triangle's left side stands at u = 0.38, where its half height is 0.30 * 0.62 = 0.186,
      // and it narrows to a point at u = 0.68.
      const bool play = u > 0.38f && u < 0.68f && std::abs(v - 0.5f) < (0.68f - u) * 0.62f;
      p->SetPixel(x, y, play ? Vec4(1) : Vec4(0.93f, 0.26f, 0.3f, 1));
    }
  p->MarkChanged();
  return p;
}

// The radius of 60 is half of the 120 side, which makes the button round. No click handler is set
// here; the caller adds its own to the returned button.
Button& CloseButton(Transform& parent, Vec2 inset = {30, 30}) {
  return CreateButton(parent, "CloseButton", TopRight(inset, {120, 120}),
                      {.label = "✕", .background = {.color = kCloseGrey, .cornerRadius = 60}, .text = {.fontSize = 60, .color = kInk}});
}

// Translated labels differ in length, so the text stays on one line and may shrink from size 58
// down to 30. As with CloseButton, the caller adds the click handler.
Button& WideButton(Transform& parent, const char* name, const std::string& label, const RectDef& rect, const Vec4& color) {
  return CreateButton(parent, name, rect,
                      {.label = label, .background = {.color = color, .cornerRadius = 70},
                       .text = {.fontSize = 58, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 30}});
}

// A modal card over a dimmed backdrop that takes every tap missing the card.
Image& ModalCard(Scene& scene, const char* name, int sortOrder, Vec2 size) {
  // The backdrop is created before the card, so the card is drawn over it and receives the taps
  // that land on it. Callers get just the card and build their content inside it.
  Canvas& canvas = CreateCanvas(scene, name, {.sortOrder = sortOrder});
  CreateImage(canvas.GetTransform(), "Backdrop", kStretch, {.color = {0.05f, 0.07f, 0.12f, 0.6f}});
  return CreateImage(canvas.GetTransform(), "Card", {.size = size}, {.color = kWhite, .cornerRadius = 60});
}

// On the 900 wide warning card the centred 600 units run from 150 to 750, and the close button,
// 120 wide and inset by 30, begins at 750. A wider title or a narrower card would make the two
// overlap.
Text& Title(Transform& card, const std::string& text, float y = -70) {
  // Narrow enough to keep clear of the close button in the card's corner.
  return CreateText(card, "Title", FromTop(y, {600, 110}),
                    {.text = text, .fontSize = 66, .color = kInk, .wrap = false, .bestFit = true, .minFontSize = 36});
}

Text& Body(Transform& card, const std::string& text, float y, float height) {
  return CreateText(card, "Body", FromTop(y, {780, height}),
                    {.text = text, .fontSize = 46, .color = kMuted, .bestFit = true, .minFontSize = 26});
}

// ---------------------------------------------------------------------------------------------
// The level scene's side of the shop.

class LevelShopPreview final : public ShopPreview {
 public:
  // The player is looked up afresh on each call and not stored, because RebuildPlayer can replace
  // it while the shop is open. The result is null while there is no game manager, no player or no
  // shop animator.
  Animator* ShopAnimator() override {
    auto* player = Player();
    return player ? player->ShopAnimator.Get() : nullptr;
  }
  void SetFattiness(float value) override {
    if (auto* player = Player()) player->SetFattiness(value);
  }
  void UseShopCamera(bool shop) override {
    auto* game = SelvarinGameManager::GetInstance();
    if (!game) return;
    // An empty camera reference leaves the active camera as it was. Going back to the menu camera
    // does not bring the menu itself back; ShowMainMenu is a separate call.
    FollowCamera* camera = shop ? game->virtualCameraShopFront.Get() : game->virtualCameraMenu.Get();
    if (camera) game->SetActiveCamera(*camera);
    if (shop) SetMainMenuVisible(false);  // the menu's button hides it too; a shop opened otherwise must match
  }
  void RebuildPlayer() override {
    if (auto* game = SelvarinGameManager::GetInstance()) game->CreateRealPlayer();
  }
  void ShowMainMenu() override {
    if (auto* canvases = GameCanvasManager::GetInstance()) canvases->ShowMainMenu();
  }
  void DeactivateShopFlagWithDelay() override {
    if (auto* canvases = GameCanvasManager::GetInstance()) canvases->DeactivateShopFlagWithDelay();
  }

 private:
  // Null both before a game manager exists and while it has no player, so callers check the result
  // before using it.
  static Selvarin::Game::Character::CharacterGameLogic* Player() {
    auto* game = SelvarinGameManager::GetInstance();
    return game ? game->RealPlayer : nullptr;
  }
  static void SetMainMenuVisible(bool visible) {
    if (auto* canvases = GameCanvasManager::GetInstance())
      if (auto* menu = canvases->mainMenuCanvas.Get()) menu->SetActive(visible);
  }
};

// ---------------------------------------------------------------------------------------------
// The shop.

constexpr int kGridColumns = 3;
// Three cards and two gaps take 3 * 300 + 2 * 30 = 960 units across. BuildCard gives its root the
// same size, and the pieces inside the card are placed to suit it.
constexpr Vec2 kCardSize{300, 370};
constexpr float kCardGap = 30;

// Lays the cards out in rows of three and gives the grid the height they need.
class CardGrid final : public Component {
 public:
  // Places the cards from the grid's top centre and then sets the grid's height to match, so that
  // the list can scroll over the full set. A child without a RectTransform is passed over and
  // takes up no slot.
  void Arrange() {
    auto* rect = GetObject().GetComponent<RectTransform>();
    int index = 0;
    for (Transform* child : GetTransform().Children()) {
      auto* card = child->GetObject().GetComponent<RectTransform>();
      if (!card) continue;
      // The fifth card has index 4, so column 1 and row 1. With a row width of 960 its left edge
      // is at -480 + 330 = -150 and its top at -30 - 400 = -430.
      const int column = index % kGridColumns, row = index / kGridColumns;
      const float rowWidth = kGridColumns * kCardSize.x + (kGridColumns - 1) * kCardGap;
      card->Set({.anchorMin = {0.5f, 1}, .anchorMax = {0.5f, 1}, .pivot = {0, 1},
                 .position = {-rowWidth / 2 + column * (kCardSize.x + kCardGap), -kCardGap - row * (kCardSize.y + kCardGap)},
                 .size = kCardSize});
      ++index;
    }
    // Rounds up so that a part-filled row counts: seven cards give (7 + 2) / 3 = 3 rows and a
    // height of 30 + 3 * 400 + 60 = 1290. The last 60 is spare room under the final row.
    const int rows = (index + kGridColumns - 1) / kGridColumns;
    if (rect) rect->SetSizeDelta({0, kCardGap + rows * (kCardSize.y + kCardGap) + 60});
  }

 protected:
  // The cards come once, when the shop opens, so the grid is laid out again only when they change.
  void OnLateUpdate() override {
    const std::size_t count = GetTransform().Children().size();
    if (count == arrangedCount_) return;
    arrangedCount_ = count;
    Arrange();
  }

 private:
  // Starts at the largest size_t, which no real child count equals, so the first late update does
  // a layout even for an empty grid.
  std::size_t arrangedCount_ = static_cast<std::size_t>(-1);
};

// Fills one card made from the "ShopItemCard" template. The price and level texts are only
// starting values: ShopItemController is given a reference to each changeable part and takes over
// from there.
void BuildCard(Object& root) {
  // The lambda runs once, on the first card, and later cards share its picture, as they do the
  // coin and video pictures below.
  static const auto tick = [] {
    auto p = std::make_shared<Picture>(48, 48);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) {
        const float u = (x + 0.5f) / 48, v = (y + 0.5f) / 48;
        // True within 0.085 of the segment from a to b, which on 48 pixels makes a stroke about 8
        // thick. Clamping t to 0..1 measures past the ends from the end point, so the stroke has
        // round caps; a segment of zero length would divide by zero.
        auto near = [&](float ax, float ay, float bx, float by) {
          const float dx = bx - ax, dy = by - ay;
          const float t = std::clamp(((u - ax) * dx + (v - ay) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
          const float ex = u - (ax + dx * t), ey = v - (ay + dy * t);
          return std::sqrt(ex * ex + ey * ey) < 0.085f;
        };
        // The two strokes share the point (0.42, 0.74), the low corner of the tick, so they join
        // without a gap.
        if (near(0.2f, 0.52f, 0.42f, 0.74f) || near(0.42f, 0.74f, 0.8f, 0.3f)) p->SetPixel(x, y, Vec4(1));
      }
    p->MarkChanged();
    return p;
  }();
  static const auto coin = Disc(64, kGold);
  static const auto video = VideoIcon();

  // CardGrid passes over children without a RectTransform, so the card needs this one to be given
  // a place.
  root.AddComponent<RectTransform>(RectDef{.size = kCardSize});
  root.AddComponent<Image>(ImageDef{.color = kWhite, .cornerRadius = 40});
  auto& button = root.AddComponent<Button>();
  Transform& t = root.GetTransform();
  // This and the other images laid on the card have raycastTarget off, so a tap on them is left
  // for the button on the card's root.
  Image& picture = CreateImage(t, "Picture", FromTop(-24, {230, 230}), {.raycastTarget = false});

  Image& priceBox = CreateImage(t, "PriceBox", FromBottom(24, {250, 84}), {.color = kPill, .cornerRadius = 42, .raycastTarget = false});
  Transform& p = priceBox.GetTransform();
  const RectDef iconRect{.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {44, 0}, .size = {54, 54}};
  // The coin and video icons use the same rect, and the price and level texts also overlap in the
  // box. The controller gets each one separately so it can choose between them.
  Image& coinIcon = CreateImage(p, "CoinIcon", iconRect, {.picture = coin, .raycastTarget = false});
  Image& adIcon = CreateImage(p, "AdIcon", iconRect, {.picture = video, .raycastTarget = false});
  // Stretched over the box, then 90 narrower and moved right by 36: in the 250 wide box, with a
  // centred pivot, it runs from 81 to 241 and clears the icon, which ends at 71.
  Text& price = CreateText(p, "CoinNeedText", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {36, 0}, .size = {-90, 0}},
                           {.text = "0", .fontSize = 46, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 24});
  Text& level = CreateText(p, "LevelNeedText", kStretch,
                           {.text = "", .fontSize = 44, .color = kGold, .wrap = false, .bestFit = true, .minFontSize = 24});

  Image& select = CreateImage(t, "SelectItem", TopRight({14, 14}, {72, 72}), {.color = kGreen, .cornerRadius = 36, .raycastTarget = false});
  CreateImage(select.GetTransform(), "Tick", {.size = {52, 52}}, {.picture = tick, .raycastTarget = false});
  // Created after the other pieces so that it is drawn over them and dims the whole card. It
  // starts switched off.
  Image& loading = CreateImage(t, "Loading", kStretch, {.color = {0.1f, 0.12f, 0.2f, 0.55f}, .cornerRadius = 40, .raycastTarget = false});
  CreateText(loading.GetTransform(), "LoadingText", kStretch, {.text = "...", .fontSize = 80, .color = kWhite});
  loading.GetObject().SetActive(false);

  auto& card = root.AddComponent<ShopItemController>();
  card.button = button;
  card.image = picture;
  card.priceBox = priceBox.GetObject();
  card.coinIcon = coinIcon.GetObject();
  card.adIcon = adIcon.GetObject();
  card.coinNeedText = price;
  card.levelNeedText = level;
  card.selectItem = select.GetObject();
  card.loading = loading.GetObject();
}

// Returns the text and not the pill, since the amount is what changes: the shop puts its
// CoinCounter on that text's object.
Text& CoinPill(Transform& parent, const RectDef& rect) {
  static const auto coin = Disc(64, kGold);
  Image& pill = CreateImage(parent, "Coins", rect, {.color = kPill, .cornerRadius = 55, .raycastTarget = false});
  CreateImage(pill.GetTransform(), "CoinIcon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {60, 0}, .size = {76, 76}},
              {.picture = coin, .raycastTarget = false});
  return CreateText(pill.GetTransform(), "CoinText", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .position = {50, 0}, .size = {-130, 0}},
                    {.text = TrF(TextId::CoinsAmount, 0), .fontSize = 52, .color = kWhite, .alignment = TextAnchor::MiddleLeft, .wrap = false,
                     .bestFit = true, .minFontSize = 28});
}

// Set by RegisterMenuScenes and read when the shop scene is built, so registration must come
// before the first load of "Shop".
TemplateId g_cardTemplate;

void BuildShopScene(Scene& scene) {
  // Follows the screen's width: the three tabs and the three cards of a row always fit across.
  Canvas& canvas = CreateCanvas(scene, "ShopCanvas", {.sortOrder = kShopSortOrder, .matchWidthOrHeight = 0});
  Transform& root = canvas.GetTransform();

  // The top part stays clear: the player's character stands there as the preview.
  Button& close = CreateButton(root, "CloseButton", {.anchorMin = {0, 1}, .anchorMax = {0, 1}, .pivot = {0, 1}, .position = {40, -84}, .size = {130, 130}},
                               {.label = "✕", .background = {.color = kPill, .cornerRadius = 65}, .text = {.fontSize = 64, .color = kWhite}});
  Text& coins = CoinPill(root, {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-40, -70}, .size = {400, 110}});

  // Lifted over the banner, so its last row of cards stays where a finger reaches it, and no taller
  // than the space up to the character's feet.
  Image& panel = CreateImage(root, "Panel", {.anchorMin = {0, 0}, .anchorMax = {1, 0}, .pivot = {0.5f, 0}, .size = {0, 860}},
                             {.color = kPanel, .cornerRadius = 70});
  panel.GetObject().AddComponent<Selvarin::Advertising::BannerAdjuster>();
  Transform& p = panel.GetTransform();

  // PreviewOpener finds the controller through the scene name "Shop" and this object name. If
  // either is renamed, the shop previews still open but silently skip their tab change.
  Object& shopObject = scene.CreateObject("Shop");
  auto& shop = shopObject.AddComponent<ShopController>();
  shopObject.AddComponent<Selvarin::Advertising::RewardVideoAdController>("shop");
  shop.shopItemTemplate = g_cardTemplate;
  shop.preview = std::make_shared<LevelShopPreview>();
  // The counter sits on the coin text's own object; the shop gets it below as
  // currentCoinsController.
  auto& counter = coins.GetObject().AddComponent<CoinCounter>();
  counter.text = coins;
  Text& change = CreateText(root, "CoinChange", {.anchorMin = {1, 1}, .anchorMax = {1, 1}, .pivot = {1, 1}, .position = {-60, -185}, .size = {300, 70}},
                            {.text = "", .fontSize = 52, .color = {1.0f, 0.45f, 0.4f, 1}, .alignment = TextAnchor::MiddleRight, .wrap = false});
  change.GetObject().SetActive(false);
  counter.changeText = change;
  shop.currentCoinsController = counter;
  shop.tabTextActiveColor = kWhite;
  shop.tabTextDeActiveColor = kMuted;

  struct TabLook {
    ShopItemType type;
    const char* label;  // names the tab's objects
    TextId text;
  };
  // This order is the order on screen, left to right, and the order in shop.tabs. ToggleTab is
  // given the enum's value and not the position in this list.
  const TabLook looks[] = {{ShopItemType::Sticker, "Stickers", TextId::TabStickers}, {ShopItemType::Color, "Colours", TextId::TabColours}, {ShopItemType::Head, "Heads", TextId::TabHeads}};
  // Tabs are 310 wide and 340 apart, which leaves gaps of 30 and centres the row: the middles are
  // at -340, 0 and 340.
  float x = -340;
  for (const TabLook& look : looks) {
    Button& tabButton = CreateButton(p, std::string("Tab") + look.label, FromTop(-36, {310, 124}, x),
                                     {.label = "", .background = {.color = {0.86f, 0.88f, 0.93f, 1}, .cornerRadius = 62}});
    // Created before the label so that the label is drawn on top of the highlight.
    Image& highlight = CreateImage(tabButton.GetTransform(), "UpperTabBg", kStretch, {.color = kBlue, .cornerRadius = 62, .raycastTarget = false});
    Text& label = CreateText(tabButton.GetTransform(), "TabText", kStretch,
                             {.text = Tr(look.text), .fontSize = 50, .color = kMuted, .wrap = false, .bestFit = true, .minFontSize = 28});
    // Copied to an int for the handler to keep: look refers to a local array that is gone by the
    // time of a tap. The shop may be captured by reference because it lives in the same scene as
    // the button.
    const int type = static_cast<int>(look.type);
    tabButton.onClick.AddListener([&shop, type] { shop.ToggleTab(type); });

    // The three pages fill the same area, starting 190 below the panel's top, while the tabs end
    // at 36 + 124 = 160. In the 860 high panel a page is 660 high and stops 10 above the bottom.
    ScrollList& page = CreateScrollList(p, std::string("Page") + look.label,
                                        {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -190}, .size = {-40, -200}});
    // The height of 400 is only a start; CardGrid replaces it at its first late update.
    RectTransform& grid = CreateElement(page.Content()->GetTransform(), "Grid", {.size = {0, 400}});
    grid.GetObject().AddComponent<CardGrid>();
    shop.tabs.push_back({.shopItemType = look.type, .upperTabBg = highlight.GetObject(), .text = label, .placeToCreate = grid.GetObject()});
    x += 340;
  }
  close.onClick.AddListener([&shop] { shop.Unload(); });
}

// ---------------------------------------------------------------------------------------------
// The dialogs.

void BuildWarningDialog(Scene& scene) {
  Image& card = ModalCard(scene, "WarningDialog", kWarningSortOrder, {900, 720});
  Transform& c = card.GetTransform();
  // Title and body start empty because the wording comes with each WarningDialogController::Show
  // call.
  Text& title = Title(c, "", -80);
  Text& text = Body(c, "", -220, 250);
  // Accept and Ok take the same spot, and the controller holds both. Ok and the close button are
  // tied to Close below; the accept button is left to the controller, since its action arrives
  // with Show, where a null action means there is nothing to accept.
  Button& accept = WideButton(c, "AcceptButton", Tr(TextId::Continue), FromBottom(60, {560, 140}), kGreen);
  Button& ok = WideButton(c, "OkButton", Tr(TextId::Ok), FromBottom(60, {560, 140}), kBlue);
  Button& close = CloseButton(c);
  Object& o = scene.CreateObject("WarningDialogController");
  auto& dialog = o.AddComponent<WarningDialogController>();
  dialog.titleText = title;
  dialog.descriptionText = text;
  dialog.acceptButton = accept;
  dialog.okButton = ok;
  close.onClick.AddListener([&dialog] { dialog.Close(); });
  ok.onClick.AddListener([&dialog] { dialog.Close(); });
}

void BuildRateUsDialog(Scene& scene) {
  // Both star pictures outlive the dialog. The controller gets them as its active and inactive
  // looks, and the stars start with the inactive one.
  static const auto active = StarPicture(kGold);
  static const auto inactive = StarPicture({0.8f, 0.82f, 0.87f, 1});
  Image& card = ModalCard(scene, "RateUsDialog", kDialogSortOrder, {920, 880});
  Transform& c = card.GetTransform();
  Object& controllerObject = scene.CreateObject("RateUsDialogController");
  auto& dialog = controllerObject.AddComponent<RateUsDialogController>();
  dialog.activeStarSprite = active;
  dialog.deactivateStarSprite = inactive;

  RectTransform& vote = CreateElement(c, "VoteDialog", kStretch);
  Title(vote.GetTransform(), Tr(TextId::RateTitle), -90);
  Body(vote.GetTransform(), Tr(TextId::RateBody), -220, 120);
  // Offsets run from -320 to 320 in steps of 160, so stars 140 wide have gaps of 20 and span 780
  // of the card's 920. They enter dialog.stars from left to right, and their taps are left to the
  // controller.
  for (int k = 0; k < 5; ++k) {
    Image& star = CreateImage(vote.GetTransform(), "Star" + std::to_string(k + 1), FromTop(-370, {140, 140}, (k - 2) * 160.0f),
                              {.picture = inactive});
    dialog.stars.emplace_back(star.GetObject().AddComponent<Button>());
  }
  Button& submit = WideButton(vote.GetTransform(), "SubmitButton", Tr(TextId::Submit), FromBottom(70, {560, 140}), kGreen);
  Button& close = CloseButton(vote.GetTransform());
  dialog.voteDialog = vote.GetObject();

  // A second page over the whole card, opaque and created after the vote page, so it hides that
  // page while it is active. The controller gets both pages and each has its own closing button.
  Image& thanks = CreateImage(c, "ThanksUs", kStretch, {.color = kWhite, .cornerRadius = 60});
  Title(thanks.GetTransform(), Tr(TextId::ThankYou), -150);
  Body(thanks.GetTransform(), Tr(TextId::ThanksBody), -300, 200);
  Button& thanksClose = WideButton(thanks.GetTransform(), "ThanksCloseButton", Tr(TextId::Ok), FromBottom(70, {560, 140}), kBlue);
  dialog.thanksUs = thanks.GetObject();

  submit.onClick.AddListener([&dialog] { dialog.ShowStore(); });
  close.onClick.AddListener([&dialog] { dialog.CloseVoteDialog(); });
  thanksClose.onClick.AddListener([&dialog] { dialog.CloseThanksUs(); });
}

// The gifts in order: coins, then shop items worth several videos.
const std::vector<WeeklyAchievement>& WeeklyGifts() {
  // Each entry is type, shop item id, coin amount; coins leave the id at 0 and items leave the
  // amount at 0. The position matters: the rows, their day numbers and the check against the
  // number of claimed gifts depend on it, so reordering the list changes what a player part-way
  // through gets next.
  static const std::vector<WeeklyAchievement> gifts = {
      {WeeklyAchievementType::Coin, 0, 100}, {WeeklyAchievementType::Coin, 0, 200}, {WeeklyAchievementType::Item, 6, 0},
      {WeeklyAchievementType::Coin, 0, 300}, {WeeklyAchievementType::Item, 16, 0}, {WeeklyAchievementType::Coin, 0, 500},
      {WeeklyAchievementType::Item, 24, 0}};
  return gifts;
}

void BuildWeeklyAchievementScene(Scene& scene) {
  static const auto coin = Disc(64, kGold);
  static const auto gift = StarPicture({0.95f, 0.4f, 0.55f, 1});
  Image& card = ModalCard(scene, "WeeklyAchievementCanvas", kDialogSortOrder, {960, 1600});
  Transform& c = card.GetTransform();
  Title(c, Tr(TextId::WeeklyTitle), -70);
  Button& close = CloseButton(c);
  // Starts 200 below the card's top and is 470 shorter than the card, so it ends 270 above the
  // bottom. The timer and the claim button reach up to 80 + 150 = 230, which leaves 40 between
  // them and the list.
  ScrollList& list = CreateScrollList(c, "Gifts", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 1}, .position = {0, -200}, .size = {-80, -470}}, 16);
  Transform& rows = list.Content()->GetTransform();
  std::vector<Button*> giftRows;
  int day = 1;
  for (const WeeklyAchievement& g : WeeklyGifts()) {
    Image& row = CreateImage(rows, "Gift" + std::to_string(day), {.size = {0, 140}}, {.color = {1, 0.92f, 0.62f, 1}, .cornerRadius = 40});
    Transform& r = row.GetTransform();
    // The manager does not exist yet, so the buttons are collected here and get their handlers at
    // the end of the function.
    giftRows.push_back(&row.GetObject().AddComponent<Button>());
    // The cover lies under the row's content: a locked gift reads grey with a lock mark.
    Image& cover = CreateImage(r, "Cover", kStretch, {.color = {0.84f, 0.86f, 0.9f, 1}, .cornerRadius = 40, .raycastTarget = false});
    CreateText(cover.GetTransform(), "Locked", {.anchorMin = {1, 0}, .anchorMax = {1, 1}, .pivot = {1, 0.5f}, .position = {-30, 0}, .size = {200, 0}},
               {.text = Tr(TextId::Locked), .fontSize = 40, .color = kMuted, .alignment = TextAnchor::MiddleRight, .wrap = false});
    // The coin wording and icon are the default. An item replaces them with a general name and the
    // star, and then, if the shop data knows the id, with its kind; the star stays when the card
    // picture cannot be loaded.
    std::string what = TrF(TextId::CoinsAmount, g.amount);
    std::shared_ptr<Picture> icon = coin;
    if (g.type == WeeklyAchievementType::Item) {
      what = Tr(TextId::ShopItem);
      icon = gift;
      if (auto item = Selvarin::Database::ShopDataService::GetInstance(0).GetShopItem(g.id)) {
        // Indexed by the numeric value of ShopItemType, so the order here must follow the enum,
        // and a new item type needs an entry of its own.
        static const TextId kinds[] = {TextId::GiftSticker, TextId::GiftColour, TextId::GiftHead};
        what = Tr(kinds[static_cast<int>(item->shopItemType)]);
        if (auto picture = PictureLibrary::Load(CardPicturePath(*item, false))) icon = picture;
      }
    }
    CreateImage(r, "Icon", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .position = {90, 0}, .size = {100, 100}},
                {.picture = icon, .raycastTarget = false});
    // In a row 880 wide the label is 460 wide and runs from 170 to 630, clear of the lock mark,
    // which starts at 880 - 30 - 200 = 650.
    CreateText(r, "Label", {.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0, 0.5f}, .position = {170, 0}, .size = {-420, 0}},
               {.text = TrF(TextId::WeeklyDay, day, what), .fontSize = 48, .color = kInk, .alignment = TextAnchor::MiddleLeft,
                .wrap = false, .bestFit = true, .minFontSize = 28});
    ++day;
  }
  // The timer and the claim button share one spot. The timer shows at first and the button starts
  // switched off; the manager holds both.
  Image& timerBox = CreateImage(c, "TimerBox", FromBottom(80, {600, 150}), {.color = kPill, .cornerRadius = 75, .raycastTarget = false});
  Text& timer = CreateText(timerBox.GetTransform(), "Timer", kStretch, {.text = "00:00:00", .fontSize = 72, .color = kWhite, .wrap = false});
  Button& claim = WideButton(c, "ClaimButton", Tr(TextId::Claim), FromBottom(80, {600, 150}), kGreen);
  claim.GetObject().SetActive(false);

  Object& o = scene.CreateObject("WeeklyAchievementDialogManager");
  auto& manager = o.AddComponent<WeeklyAchievementDialogManager>();
  // The same list the rows were built from, so row i and gift i match.
  manager.weeklyAchievements = WeeklyGifts();
  manager.claimButton = claim.GetObject();
  manager.weeklyAchievementTimerText = timer;
  manager.weeklyAchievementTimerBox = timerBox.GetObject();
  manager.scrollViewContentsParent = list.Content()->GetObject();
  // The manager reaches the menu and the game state through these two functions. Without a canvas
  // manager the first does nothing, and without a game manager the second reports that no game has
  // started.
  manager.showMainMenu = [] {
    if (auto* canvases = GameCanvasManager::GetInstance()) canvases->ShowMainMenu();
  };
  manager.isGameStarted = [] {
    auto* game = SelvarinGameManager::GetInstance();
    return game && game->isGameStarted;
  };
  claim.onClick.AddListener([&manager] { manager.GetAchievement(); });
  // The open gift's row claims it too; the other rows are only shown.
  for (size_t i = 0; i < giftRows.size(); ++i)
    giftRows[i]->onClick.AddListener([&manager, i] {
      // The number of claimed gifts is also the index of the next one: with two claimed, only row
      // 2, the third gift, reacts. Once the seven are claimed no row matches.
      if (SelvarinKit::Utility::GameUtility::GetClaimedWeeklyAchievements() == static_cast<int64_t>(i)) manager.GetAchievement();
    });
  close.onClick.AddListener([&manager] { manager.Unload(); });
}

// ---------------------------------------------------------------------------------------------
// Preview scenes: the real boot and level, then one screen opened once the menu takes taps.

struct Preview {
  // Also the scene's name: RegisterMenuScenes registers it and MenuPreviewSceneNames lists it.
  std::string name;
  std::function<void()> open;
  // A ShopItemType value, or -1 to leave the shop on the tab it opens with.
  int tab = -1;  // shop previews: the tab shown
};

// Runs one preview as a coroutine that goes on through the boot's scene changes. Its object must
// therefore be kept across scenes, which the registration below does before adding this component.
class PreviewOpener final : public Component {
 public:
  explicit PreviewOpener(Preview preview) : preview_(std::move(preview)) {}

 protected:
  void OnStart() override { StartSequence(Open()); }

 private:
  Sequence Open() {
    // The screen is opened only after this wait, because it needs the level and menu that the boot
    // brings up.
    co_await BootIntoMenu();
    preview_.open();
    if (preview_.tab < 0) co_return;
    co_await Seconds(0.6);  // tabs change at most every half second
    // Each step of the search may come back empty, in which case the tab change is skipped and the
    // shop stays as it opened.
    if (Scene* shop = Engine::Current().Scenes().Find("Shop"))
      if (Object* o = shop->FindByName("Shop"))
        if (auto* controller = o->GetComponent<ShopController>()) controller->ToggleTab(preview_.tab);
  }
  // The component's own copy, read again after the coroutine's waits, so it does not depend on the
  // scene that created it.
  Preview preview_;
};

const std::vector<Preview>& Previews() {
  // Registration and the list of names both read this table, so adding an entry here is enough for
  // a new preview to appear in both.
  static const std::vector<Preview> previews = {
      {"shop", [] { SceneLoader::LoadShop(); }},
      {"shop-stickers", [] { SceneLoader::LoadShop(); }, static_cast<int>(ShopItemType::Sticker)},
      {"shop-colours", [] { SceneLoader::LoadShop(); }, static_cast<int>(ShopItemType::Color)},
      {"shop-heads", [] { SceneLoader::LoadShop(); }},
      {"dialog-warning", [] { WarningDialogController::Show(Tr(TextId::ResetTitle), Tr(TextId::ResetQuestion), [] {}); }},
      {"dialog-notenoughcoin", [] { WarningDialogController::Show(Tr(TextId::NotEnoughCoinsTitle), Tr(TextId::NotEnoughCoinsBody), nullptr); }},
      {"dialog-rateus",
       [] {
         // The state is changed before the overlay is added, so the dialog's scene is requested
         // with the game already in InRateUs.
         GameState::ChangeGameState(GameStateType::InRateUs, true);
         SceneLoader::AddOverlayScene(kRateUsDialogScene);
       }},
      {"dialog-weekly", [] { SceneLoader::LoadWeeklyAchievement(); }},
      // The menu's own level label with its dots: nothing more to open.
      {"dialog-levelnumber", [] {}},
  };
  return previews;
}

}  // namespace

// The names are copied once, on the first call, and the returned reference stays valid for the
// rest of the run.
const std::vector<std::string>& MenuPreviewSceneNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const Preview& p : Previews()) out.push_back(p.name);
    return out;
  }();
  return names;
}

void RegisterMenuScenes() {
  RegisterShopPictures();
  // BuildShopScene copies this id into the controller, so it is set before the shop can be loaded.
  g_cardTemplate = Templates::Register("ShopItemCard", BuildCard);
  SceneManager::Register("Shop", BuildShopScene);
  SceneManager::Register(kWarningDialogScene, BuildWarningDialog);
  SceneManager::Register(kRateUsDialogScene, BuildRateUsDialog);
  SceneManager::Register(kWeeklyAchievementScene, BuildWeeklyAchievementScene);
  // The ad controller and the canvas manager are given functions to call for a warning. Ad
  // warnings pass a null action and merely inform; the canvas manager's pass on what to do when
  // the player accepts.
  Selvarin::Advertising::RewardVideoAdController::SetWarningDialogOpener(
      [](const std::string& title, const std::string& text) { WarningDialogController::Show(title, text, nullptr); });
  GameCanvasManager::SetWarningDialogOpener(
      [](const std::string& title, const std::string& text, std::function<void()> accept) {
        WarningDialogController::Show(title, text, std::move(accept));
      });
  // The handler captures its preview by value, so the builder has its own copy whenever the scene
  // is loaded.
  for (const Preview& preview : Previews())
    SceneManager::Register(preview.name, [preview](Scene& scene) {
      Object& o = scene.CreateObject("PreviewOpener");
      // Without this the opener would go away with its scene when the boot loads the next one, and
      // the coroutine would end before opening anything.
      Engine::Current().Scenes().KeepAcrossScenes(o);
      o.AddComponent<PreviewOpener>(preview);
    });
}

// Sizes follow the given rect: the label takes the upper half and the dots sit a tenth of the
// height above the bottom, both 40 narrower than the pill. The texts and dots are left for the
// returned LevelNumberController to update.
LevelNumberController& BuildLevelNumber(Transform& parent, const RectDef& at) {
  Image& pill = CreateImage(parent, "Level", at, {.color = kPill, .cornerRadius = 60, .raycastTarget = false});
  Text& label = CreateText(pill.GetTransform(), "GameLevelText", FromTop(-14, {at.size.x - 40, at.size.y * 0.5f}),
                           {.text = "", .fontSize = 84, .color = kWhite, .wrap = false, .bestFit = true, .minFontSize = 40});
  auto& levels = pill.GetObject().AddComponent<LevelNumberController>();
  levels.gameLevelText = label;
  // Makes one centred row, adds its dots to out from left to right and returns the row's object,
  // so the controller can hold the row and its dots separately.
  auto dots = [&](const char* name, int count, std::vector<Ref<Image>>& out) -> Object& {
    RectTransform& row = CreateElement(pill.GetTransform(), name, FromBottom(at.size.y * 0.1f, {at.size.x - 40, 70}));
    // Subtracting half of count - 1 centres the row: four dots lie at -114, -38, 38 and 114, and
    // six run from -190 to 190.
    for (int i = 0; i < count; ++i)
      out.emplace_back(CreateImage(row.GetTransform(), "Dot" + std::to_string(i + 1), {.position = {(i - (count - 1) / 2.0f) * 76, 0}, .size = {40, 40}},
                                   {.color = kWhite, .cornerRadius = 30, .raycastTarget = false}));
    return row.GetObject();
  };
  // Both rows occupy the same place, so the controller gets each parent with its images and can
  // show the row that fits the stretch of levels.
  levels.contentParent4 = dots("Dots4", 4, levels.content4Images);
  levels.contentParent6 = dots("Dots6", 6, levels.content6Images);
  return levels;
}

}  // namespace Content
