#pragma once
// The progress towards the next free character item, over the main menu after a completed
// level: each level opens a share of the next reward item, a rewarded video adds one more, and
// a fully open item is collected with a video and worn at once.
#include <functional>

#include "persistence/Tables.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
namespace Ui {
class Image;
class Text;
}  // namespace Ui
}  // namespace Platform
namespace Selvarin::Advertising {
class RewardVideoAdController;
}
namespace SelvarinKit::Menu {
class ContinueController;
}

namespace Selvarin::Game::UI {

class CharacterRewardController final : public Platform::Component {
 public:
  /// An item this far open can be collected.
  static constexpr float kOpenEnough = 0.95f;

  float timeToLerp = 1.5f;
  /// The cover over the item's picture: its fill runs from 1 (nothing open) to 0 (all open).
  Platform::Ref<Platform::Ui::Image> slider;
  Platform::Ref<Platform::Object> ray;
  Platform::Ref<Platform::Object> collectButton;
  Platform::Ref<Platform::Object> percentIncreaseButton;
  Platform::Ref<Platform::Ui::Text> percentIncreaseText;  // the label inside the increase button
  Platform::Ref<Platform::Ui::Image> characterImage;
  Platform::Ref<Platform::Ui::Text> percentText;
  Platform::Ref<SelvarinKit::Menu::ContinueController> continueController;
  /// What is shown and hidden; the controller's own object stays active.
  Platform::Ref<Platform::Object> panel;
  /// Rebuilds the player's character so that it wears its selection (the game manager's).
  std::function<void()> rebuildPlayer;

  /// At scene start: opens the widget when a level has been completed and a reward is open.
  void CheckForOpening();
  /// The increase button: a video adds one level's share and brings every reward a level closer.
  void ShowIncreasePercentageVideo(Advertising::RewardVideoAdController& controller);
  /// The collect button: a video hands the item over and the player wears it.
  void ShowCollectVideo(Advertising::RewardVideoAdController& controller);
  /// Leaves the reward state, hides the widget and lets the rate-us dialog decide to open.
  void Close();

  /// The widget is on screen.
  bool IsOpen() const;
  /// The reward item being opened (as last saved).
  const Database::Tables::ShopItem& ShopItem() const { return _shopItem; }
  /// Levels the current reward spans.
  int LevelNeedToOpen() const { return _levelNeedToOpen; }
  /// The progress animation has ended.
  bool IsSettled() const { return _settled; }

 private:
  Platform::Sequence Progress(bool isStartLerp);
  Platform::Sequence CollectSoon();
  void OnIncreasePercentReward();
  void OnCollectReward();
  /// One video at a time; onReward runs on this widget if it is still there when the video pays.
  void ShowRewardVideo(Advertising::RewardVideoAdController& controller, void (CharacterRewardController::*onReward)());

  Database::Tables::ShopItem _shopItem;
  int _levelNeedToOpen = 1;
  bool _settled = false;
};

}  // namespace Selvarin::Game::UI
