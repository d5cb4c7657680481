#pragma once
// The developer panel of test builds: ad switches, the player's level and coins, unlock-all.
// It reaches the game's data only through the callbacks the boot sequence hands it.
#include <functional>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::UI {

struct TestMenuCallbacks {
  std::function<int()> getPlayerCoin;
  /// The running level number, the number the level field takes.
  std::function<int()> getPlayerLevel;
  std::function<void(int)> updatePlayerCoin;
  std::function<void(int)> updatePlayerLevel;
  std::function<void()> activateAllShopItems;
  std::function<void()> hideBanners;
  std::function<void()> loadMenu;
};

class TestMenuController final : public Platform::Component {
 public:
  bool isInTestMode = false;
  Platform::Ref<Platform::Object> panelToShow;
  Platform::Ref<Platform::Ui::Toggle> bannerToggle, interstitialToggle, rewardedToggle, disableUiToggle, unlockAllToggle;
  Platform::Ref<Platform::Ui::InputField> levelInputField, coinInputField;
  /// Says why the last accept was refused.
  Platform::Ref<Platform::Ui::Text> messageText;

  /// The test menu of this process, or null.
  static TestMenuController* GetInstance();

  /// Keeps the callbacks, keeps the menu across scenes, shows it only in test mode and fills
  /// the fields with the player's level number and coins.
  void Initialize(TestMenuCallbacks callbacks);
  void OnShowClicked();
  /// Applies the fields and switches and reloads the menu; a field that is not a whole number
  /// refuses the lot with a message.
  void OnAccept();
  /// Puts every switch back to its default and closes the panel.
  void OnCancel();
  bool IsPanelOpen() const;

  bool ShouldShowBanner() const;
  bool ShouldShowInterstitial() const;
  bool ShouldShowRewarded() const;
  bool ShouldDisableUI() const;

  /// The whole number in `text` (blanks around it allowed), or nothing.
  static std::optional<int> ParseWholeNumber(const std::string& text);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  static bool IsOn(const Platform::Ref<Platform::Ui::Toggle>& t) { return t.Get() && t->IsOn(); }
  void PublishSwitches() const;
  void Say(const std::string& message);
  void FillFields();

  TestMenuCallbacks callbacks_;
  int _shownLevel = 0;
};

}  // namespace Selvarin::Game::UI
