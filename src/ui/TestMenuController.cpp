/*
 * Drives a panel that shows the player's level and coins, takes edits and publishes the ad toggles
 * as Advertising::TestMenu::switches. OnCreate registers the instance and hides its object;
 * Initialize has to follow, because it brings the callbacks that the other steps call and hooks up
 * the toggles. Opening the panel refreshes the fields, accepting checks both before calling back
 * into the game, and cancelling resets the toggles. Destroying the registered instance clears the
 * switches.
 */
#include "ui/TestMenuController.h"

#include <charconv>

#include "ads/TestMenuQueries.h"
#include "persistence/LevelDataService.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::UI {

namespace {
TestMenuController* g_instance = nullptr;

void SetToggle(const Platform::Ref<Platform::Ui::Toggle>& t, bool on) {
  if (auto* toggle = t.Get()) toggle->SetIsOn(on);
}
}  // namespace

TestMenuController* TestMenuController::GetInstance() { return g_instance; }

void TestMenuController::OnCreate() {
  g_instance = this;
  // Nothing to reach before the boot's hooks arrive (a staged scene never brings them).
  GetObject().SetActive(false);
}

void TestMenuController::OnDestroy() {
  // When a later menu has taken over g_instance, the old one leaves both the pointer and the
  // published switches alone.
  if (g_instance != this) return;
  g_instance = nullptr;
  Advertising::TestMenu::switches = {};
}

void TestMenuController::PublishSwitches() const {
  // This is a snapshot, refreshed by Initialize and by toggle changes; writing isInTestMode
  // afterwards does not update it.
  Advertising::TestMenu::switches = {.inTestMode = isInTestMode,
                                     .banner = ShouldShowBanner(),
                                     .interstitial = ShouldShowInterstitial(),
                                     .rewarded = ShouldShowRewarded()};
}

void TestMenuController::Initialize(TestMenuCallbacks callbacks) {
  g_instance = this;
  callbacks_ = std::move(callbacks);
  Platform::Object& self = GetObject();
  if (!self.GetTransform().Parent()) Platform::Engine::Current().Scenes().KeepAcrossScenes(self);
  // isInTestMode has to be set before Initialize, since the object's visibility is taken from it
  // here.
  self.SetActive(isInTestMode);
  if (auto* panel = panelToShow.Get()) panel->SetActive(false);
  FillFields();
  Say("");
  // The listeners ignore the value passed and read all three toggles again. The other two toggles
  // need none, as they do not feed the switches.
  for (auto* t : {&bannerToggle, &interstitialToggle, &rewardedToggle})
    if (auto* toggle = t->Get()) toggle->onValueChanged.AddListener([this](bool) { PublishSwitches(); });
  PublishSwitches();
}

bool TestMenuController::IsPanelOpen() const { return panelToShow.Get() && panelToShow->ActiveInHierarchy(); }

void TestMenuController::FillFields() {
  if (auto* field = levelInputField.Get(); field && callbacks_.getPlayerLevel) {
    // Remembered so that OnAccept can tell an edited level from an untouched one.
    _shownLevel = callbacks_.getPlayerLevel();
    field->SetText(std::to_string(_shownLevel));
  }
  if (auto* field = coinInputField.Get(); field && callbacks_.getPlayerCoin)
    field->SetText(std::to_string(callbacks_.getPlayerCoin()));
}

void TestMenuController::OnShowClicked() {
  if (callbacks_.hideBanners) callbacks_.hideBanners();
  // The panel outlives the scenes: coins and levels won since the boot must not be set back.
  FillFields();
  Say("");
  if (auto* panel = panelToShow.Get()) panel->SetActive(true);
}

// Blanks are trimmed first, then from_chars must consume all the rest: " 12 " gives 12, while
// "12a", "+5", blank text and numbers too large for int give nothing. "-3" gives -3, so range
// checks are the caller's job.
std::optional<int> TestMenuController::ParseWholeNumber(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  const size_t last = text.find_last_not_of(" \t");
  int value = 0;
  const char* begin = text.data() + first;
  // One past the last non-blank character, as from_chars takes an exclusive end.
  const char* end = text.data() + last + 1;
  const auto [stop, error] = std::from_chars(begin, end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

void TestMenuController::Say(const std::string& message) {
  if (auto* text = messageText.Get()) {
    text->SetText(message);
    text->GetObject().SetActive(!message.empty());
  }
}

void TestMenuController::OnAccept() {
  // Both fields are checked before either is applied, so a typo never leaves half a change.
  const std::string levelText = levelInputField.Get() ? levelInputField->GetText() : "";
  // A missing input field reads as empty text, which the parser turns into a refusal.
  const std::string coinText = coinInputField.Get() ? coinInputField->GetText() : "";
  const std::optional<int> level = ParseWholeNumber(levelText);
  const std::optional<int> coins = ParseWholeNumber(coinText);
  // The empty case is tested first, so the level is dereferenced only when there is one.
  if (!level || !Database::LevelDataService::IsReachableLevel(*level)) {
    Say(Platform::TrF(Platform::TextId::TestLevelRefused, Database::LevelDataService::kMaxLevel, levelText));
    return;
  }
  // Zero coins are accepted; only negative or unreadable amounts are refused.
  if (!coins || *coins < 0) {
    Say(Platform::TrF(Platform::TextId::TestCoinsRefused, coinText));
    return;
  }
  Say("");
  // A level left as shown keeps the player where it is (on its stage too).
  if (*level != _shownLevel) callbacks_.updatePlayerLevel(*level);
  // From here on the callbacks are called unguarded, and an empty std::function throws when
  // called, so the boot has to supply them.
  callbacks_.updatePlayerCoin(*coins);
  if (IsOn(unlockAllToggle)) callbacks_.activateAllShopItems();
  if (auto* panel = panelToShow.Get()) panel->SetActive(false);
  if (!IsOn(bannerToggle)) callbacks_.hideBanners();
  // Comes last, so the level, coins and unlocks are applied before the menu loads.
  callbacks_.loadMenu();
}

// Only the toggles are reset; edited field text stays until OnShowClicked fills the fields again.
void TestMenuController::OnCancel() {
  SetToggle(interstitialToggle, true);
  SetToggle(rewardedToggle, true);
  SetToggle(bannerToggle, true);
  SetToggle(disableUiToggle, false);
  SetToggle(unlockAllToggle, false);
  Say("");
  if (auto* panel = panelToShow.Get()) panel->SetActive(false);
}

// Outside test mode ads are allowed whatever the toggles say; inside it, a missing toggle counts
// as off.
bool TestMenuController::ShouldShowBanner() const { return !isInTestMode || IsOn(bannerToggle); }
bool TestMenuController::ShouldShowInterstitial() const { return !isInTestMode || IsOn(interstitialToggle); }
bool TestMenuController::ShouldShowRewarded() const { return !isInTestMode || IsOn(rewardedToggle); }
bool TestMenuController::ShouldDisableUI() const { return isInTestMode && IsOn(disableUiToggle); }

}  // namespace Selvarin::Game::UI
