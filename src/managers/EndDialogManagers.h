#pragma once
// The two end-of-run dialogs: the level-complete dialog with the wheel, the x3 offer and the
// continue buttons, and the lose dialog. They pay the run's coins through their widgets and
// lead back to the level in menu mode: on the next stage after a win, the same after a loss.
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}
namespace Platform::Ui {
class Text;
}
namespace SelvarinKit::Menu {
class ContinueController;
class CurrentCoinsController;
class RankingBoxController;
class SpinWheelEOL;
class X3CoinController;
}  // namespace SelvarinKit::Menu

namespace Selvarin::Game::Managers {

/// Metres of the world ranking's score that each floor climbed in a run is worth.
inline constexpr int kMetresPerFloor = 100;
/// Adds the run's height to the player's best score ("HighScore": the metres climbed in every
/// run so far) and returns the score before and after.
std::pair<int, int> AddRunToHighScore(bool win);

class LevelCompleteManager final : public Platform::Component {
 public:
  Platform::Ref<Platform::Object> ordinaryLevelCompleteDialog;
  Platform::Ref<Platform::Object> gemLevelCompleteDialog;
  Platform::Ref<Platform::Object> gemLevelDialog;
  Platform::Ref<SelvarinKit::Menu::SpinWheelEOL> spinWheelEol;
  Platform::Ref<SelvarinKit::Menu::X3CoinController> x3CoinController;
  Platform::Ref<SelvarinKit::Menu::ContinueController> levelCompleteContinueController;
  Platform::Ref<SelvarinKit::Menu::ContinueController> gemLevelContinueController;
  Platform::Ref<SelvarinKit::Menu::CurrentCoinsController> currentCoinsController;
  Platform::Ref<Platform::Ui::Text> gemLevelCoinText;
  Platform::Ref<SelvarinKit::Menu::RankingBoxController> rankingBox;

  static LevelCompleteManager* GetInstance();
  /// On to the next stage: the level in menu mode, or first the offer of a coming gem level.
  void LoadMenu();
  /// The same stage again.
  void ReplayReward();
  /// The coins of the wheel's base (the race formula, also on a gem level).
  int Reward() const { return _reward; }

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  int _reward = 0;
};

class LooseDialogManager final : public Platform::Component {
 public:
  Platform::Ref<SelvarinKit::Menu::CurrentCoinsController> currentCoinsController;
  Platform::Ref<SelvarinKit::Menu::ContinueController> continueController;
  Platform::Ref<SelvarinKit::Menu::X3CoinController> x3CoinController;
  Platform::Ref<SelvarinKit::Menu::RankingBoxController> rankingBox;
  Platform::Ref<Platform::Ui::Text> firstFinisherText;  // names the winner, in its colour

  static LooseDialogManager* GetInstance();
  /// The same stage again, in menu mode.
  void LoadMenu();

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace Selvarin::Game::Managers
