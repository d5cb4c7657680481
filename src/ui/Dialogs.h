#pragma once
// The game's small screens: the message dialog, the rate-us stars, the weekly gifts, the offer of
// a gem level, and the level label with its progress dots.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
namespace Ui {
class Button;
class Image;
class Picture;
class Text;
}  // namespace Ui
}  // namespace Platform

namespace Selvarin::Advertising {
class RewardVideoAdController;
}

namespace Selvarin::Game::UI {

inline constexpr const char* kWarningDialogScene = "Warning Dialog";
inline constexpr const char* kRateUsDialogScene = "RateUs Dialog";
inline constexpr const char* kWeeklyAchievementScene = "WeeklyAchievement";

/// A title, a text and an optional accept action over the current scene.
class WarningDialogController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> titleText, descriptionText;
  Platform::Ref<Platform::Ui::Button> acceptButton;
  /// Shown instead of the accept button when there is no action: it closes the dialog.
  Platform::Ref<Platform::Ui::Button> okButton;

  /// Stores the message, enters the warning state and opens the dialog.
  static void Show(std::string title, std::string description, std::function<void()> action);
  /// The close button, and the end of a run: closes the dialog (nothing when none is open)
  /// and leaves the warning state.
  static void Close();

 protected:
  void OnStart() override;

 private:
  static inline std::string _titleString, _descriptionString;
  static inline std::function<void()> _warningDialogAction;
};

/// Five stars after a winning streak; five send the player to the store page.
class RateUsDialogController final : public Platform::Component {
 public:
  static constexpr int NumberOfGamesToShow = 1;
  static constexpr int WinStreakToShow = 2;
  static constexpr double PassTimeFromPrevDialog = 86400;

  Platform::Ref<Platform::Object> thanksUs, voteDialog;
  std::vector<Platform::Ref<Platform::Ui::Button>> stars;
  std::shared_ptr<Platform::Ui::Picture> activeStarSprite, deactivateStarSprite;

  /// Opens the dialog when its time has come (online, not rated five, a day since, a streak).
  static void LoadVoteDialogIfNecessary();
  /// The submit button.
  void ShowStore();
  void CloseVoteDialog();
  void CloseThanksUs();

  int Result() const { return _analyticsResult; }
  /// The store page that five stars open (the app's market link).
  static std::string StorePageUrl();

 protected:
  void OnStart() override;

 private:
  void Vote(int stars);

  bool _shouldShowStore = false;
  bool _isAnalyticsSend = false;
  bool _isVoteDone = false;
  static inline std::string _analyticsReason;
  static inline int _analyticsResult = 0;
};

enum class WeeklyAchievementType { Coin = 0, Item = 1 };

struct WeeklyAchievement {
  WeeklyAchievementType type = WeeklyAchievementType::Coin;
  int id = 0;      // the shop item of an Item gift
  int amount = 0;  // the coins of a Coin gift
};

/// The ladder of daily gifts: claimed rows gone, the next one open once its timer runs out.
class WeeklyAchievementDialogManager final : public Platform::Component {
 public:
  std::vector<WeeklyAchievement> weeklyAchievements;
  Platform::Ref<Platform::Object> claimButton;
  Platform::Ref<Platform::Ui::Text> weeklyAchievementTimerText;
  Platform::Ref<Platform::Object> weeklyAchievementTimerBox;
  /// One row per gift, in order; each row's first child is the cover of a gift not yet open
  /// (the next gift's too, until its wait is over).
  Platform::Ref<Platform::Object> scrollViewContentsParent;
  /// Back to the main menu (the level scene's canvas manager).
  std::function<void()> showMainMenu;
  /// A run has started in the level under the screen.
  std::function<bool()> isGameStarted;

  /// The claim button, and a tap on the next gift's row once it is open.
  void GetAchievement();
  /// The close button.
  void Unload();

  /// "{0:D2}:{1:D2}:{2:D2}" of the hours, minutes and seconds parts of `seconds`.
  static std::string FormatCountdown(int64_t seconds);

 protected:
  void OnStart() override;

 private:
  Platform::Sequence Countdown();
  Platform::Ref<Platform::Object> _nextGiftCover;
};

/// After a level: play the coming gem level for a video, or skip it.
class GemLevelDialogController final : public Platform::Component {
 public:
  /// The play button.
  void LoadGemLevel();
  /// The skip button.
  void JustLoadMenu();
};

/// "关卡 n" and the dots of the current stretch of levels.
class LevelNumberController final : public Platform::Component {
 public:
  Platform::Ref<Platform::Ui::Text> gameLevelText, gameLevelShortText;
  Platform::Vec4 currentItemColor{1, 0.8f, 0.22f, 1}, passedItemColor{0.3f, 0.78f, 0.45f, 1},
      notPassedItemColor{1, 1, 1, 0.45f};
  float currentItemHeight = 60, otherItemsHeight = 40;
  Platform::Ref<Platform::Object> contentParent4, contentParent6;
  std::vector<Platform::Ref<Platform::Ui::Image>> content4Images, content6Images;

  /// The dot of the current level among the shown row.
  int CurrentDot() const { return _currentDot; }

 protected:
  void OnStart() override;

 private:
  int _currentDot = -1;
};

/// A picture that switches between several (the shop button's icon).
class MultipleImageSelector final : public Platform::Component {
 public:
  explicit MultipleImageSelector(std::vector<std::shared_ptr<Platform::Ui::Picture>> pictures = {}, int defaultIndex = 0)
      : sprites(std::move(pictures)), defaultImageIndex(defaultIndex) {}

  std::vector<std::shared_ptr<Platform::Ui::Picture>> sprites;
  int defaultImageIndex = 0;
  /// Shows picture `index`; outside the list the picture stays and a warning is logged.
  void SelectImage(int index);

 protected:
  void OnCreate() override { SelectImage(defaultImageIndex); }
};

}  // namespace Selvarin::Game::UI
