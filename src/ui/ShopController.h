#pragma once
// The cosmetic shop: one tab per item type with a grid of cards; items bought with coins or
// rewarded videos, some locked until a level, and worn by selecting them on the preview.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Templates.h"

namespace Platform {
class Animator;
class Object;
namespace Ui {
class Button;
class Image;
class Text;
}  // namespace Ui
}  // namespace Platform

namespace Selvarin::Advertising {
class RewardVideoAdController;
}

namespace Selvarin::Game::UI {

/// The level scene's side of the shop: the preview character, the cameras and the main menu.
/// The level's content supplies it, so the shop does not reach into the game manager.
class ShopPreview {
 public:
  virtual ~ShopPreview() = default;
  /// The preview character's shop-pose animator (null without a player).
  virtual Platform::Animator* ShopAnimator() = 0;
  virtual void SetFattiness(float value) = 0;
  /// The shop's front camera (true) or the menu camera (false).
  virtual void UseShopCamera(bool shop) = 0;
  /// Rebuilds the player's character so it wears the current selection.
  virtual void RebuildPlayer() = 0;
  /// Back to the main menu, and the shop state left 1.5 s later unless the shop opened again.
  virtual void ShowMainMenu() = 0;
  virtual void DeactivateShopFlagWithDelay() = 0;
};

/// "sticker", "color", "head", or "none".
const char* SkinTypeName(Database::Tables::ShopItemType type);
/// The card picture's resource path of an item (locked reward items have their own).
std::string CardPicturePath(const Database::Tables::ShopItem& item, bool locked);

class ShopItemController;

/// The shop's coin counter: the player's coins, refreshed after every change.
class CoinCounter final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> text;
  /// Beside the amount: the last change ("-150"), shown briefly.
  Platform::Ref<Platform::Ui::Text> changeText;
  /// Shows the player's coins now.
  void Refresh();
  /// Shows the new amount at once and the change beside it for a moment.
  void PlayChange(int amount);

 protected:
  void OnStart() override { Refresh(); }
};

struct Tab {
  Database::Tables::ShopItemType shopItemType = Database::Tables::ShopItemType::Head;
  Platform::Ref<Platform::Object> upperTabBg;
  Platform::Ref<Platform::Ui::Text> text;
  /// The grid parent of the cards; the object two levels above it is the tab's page.
  Platform::Ref<Platform::Object> placeToCreate;
  std::vector<Platform::Ref<ShopItemController>> shopItemObjects;
};

class ShopController final : public Platform::Component {
 public:
  enum class TurnState { TurnForward, TurnBack };

  /// The shop scene is open (read by the canvas manager and the cards).
  static inline bool IsOpen = false;

  float fattiness = 30;
  std::vector<Tab> tabs;
  Platform::Vec4 tabTextDeActiveColor{0.45f, 0.47f, 0.55f, 1};
  Platform::Vec4 tabTextActiveColor{1, 1, 1, 1};
  Platform::TemplateId shopItemTemplate;
  Platform::Ref<CoinCounter> currentCoinsController;
  std::shared_ptr<ShopPreview> preview;

  /// Tab buttons: the item type as an integer. Half a second must pass between changes.
  void ToggleTab(int type);
  /// The close button.
  void Unload();
  /// A card was selected: every other card of its tab is unselected and the preview rebuilt.
  void UnCheckOthers(const Database::Tables::ShopItem& item);

  int CurrentTab() const { return _currentTab; }
  TurnState LastTurn() const { return _currentState; }
  const Tab* FindTab(Database::Tables::ShopItemType type) const;

 protected:
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Turn(int previousTab, int newTab);
  static void Show(const Platform::Ref<Platform::Object>& o, bool visible);

  std::map<Database::Tables::ShopItemType, Tab*> _tabsDictionary;
  double _lastToggleTime = 0;
  bool _toggledOnce = false;
  int _currentTab = -1;
  TurnState _currentState = TurnState::TurnForward;
  Platform::Ref<Platform::Animator> _shopAnimator;
  Platform::Ref<Advertising::RewardVideoAdController> _rewardVideoAdController;
};

class ShopItemController final : public Platform::Component {
 public:
  int id = 0;
  Platform::Ref<CoinCounter> currentCoinsController;
  Platform::Ref<Advertising::RewardVideoAdController> rewardVideoAdController;
  std::function<void(const Database::Tables::ShopItem&)> SelectCallback;

  Platform::Ref<Platform::Ui::Text> coinNeedText, levelNeedText;
  Platform::Ref<Platform::Ui::Image> image;
  Platform::Ref<Platform::Object> adIcon, coinIcon, priceBox, selectItem, loading;
  Platform::Ref<Platform::Ui::Button> button;

  /// Shows the item: picture, price or level needed, owned and worn marks.
  void SetData(const Database::Tables::ShopItem& item);
  /// Wears (true) or takes off the item, saved at once.
  void Toggle(bool state);
  /// The card's button: buy, watch a video, or wear.
  void OnClick();

  const Database::Tables::ShopItem& Item() const { return _shopItem; }
  bool IsBought() const { return _isBought; }
  bool IsLocked() const { return _isLocked; }

 protected:
  void OnCreate() override;

 private:
  void SetPicture(const std::string& path);
  void BuyWithCoins();
  void WatchVideo();

  Database::Tables::ShopItem _shopItem;
  bool _isBought = false;
  bool _isLocked = false;
  bool _isShowingVideo = false;
};

/// A mark on the shop button while something in the shop is affordable.
class IndicatorController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Object> indicator;
  void Refresh();

 protected:
  void OnStart() override { Refresh(); }
};

}  // namespace Selvarin::Game::UI
