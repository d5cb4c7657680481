/*
 * Runs the dialog that uncovers a reward item step by step as levels pass. CheckForOpening picks
 * the reward and starts Progress, which animates the cover, stores the new share and then chooses
 * the buttons. A reward video either adds one more step or collects the item, and a video step
 * that completes it collects by itself after a pause. The picked item and its step count are
 * shared by all of these, so the later calls depend on CheckForOpening having found one.
 */
#include "ui/CharacterRewardController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/RewardVideoAdController.h"
#include "analytics/AnalyticsData.h"
#include "core/GameState.h"
#include "persistence/MainDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Object.h"
#include "platform/core/Sequence.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/Dialogs.h"
#include "ui/RewardWidgets.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::UI {

namespace {
using Database::ShopDataService;
using Database::Tables::PriceType;
using Managers::GameState;
using Managers::GameStateType;

// Stores the level number less one. A check at level 5 writes 4, so a second check at level 5
// finds last == n - 1 and closes the panel.
constexpr const char* kLastRewardKey = "LEVEL_NUMBER_FOR_LAST_REWARD";

void Show(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (auto* object = o.Get()) object->SetActive(visible);
}
void SetLabel(const Platform::Ref<Platform::Ui::Text>& label, const std::string& text) {
  if (auto* t = label.Get()) t->SetText(text);
}
Platform::Ref<Platform::Object> ObjectOf(const Platform::Ref<SelvarinKit::Menu::ContinueController>& c) {
  return c ? &c->GetObject() : nullptr;
}
}  // namespace

bool CharacterRewardController::IsOpen() const {
  const auto* p = panel.Get();
  return p && p->ActiveSelf();
}

void CharacterRewardController::CheckForOpening() {
  Show(ray, false);
  Show(percentIncreaseButton, false);
  Show(collectButton, false);
  SetLabel(percentText, "");
  const int n = SelvarinKit::Utility::GameUtility::GetLevelNumber();
  const int last = Platform::Settings::GetInt(kLastRewardKey, 0);
  if (Analytics::SelvarinAnalyticsData::NumberOfGamesSoFar <= 0 || n == 1 || last == n - 1) {
    Show(panel, false);
    return;
  }
  // Written before the search, so the level counts as handled even when no reward is left to show.
  Platform::Settings::SetInt(kLastRewardKey, n - 1);
  // The image is a cover over the picture: fill 1 hides it, and the fill shown later is 1 minus
  // the opened share.
  if (auto* cover = slider.Get()) cover->SetFillAmount(1);
  int prev = 0;
  for (const auto& item : ShopDataService::GetInstance(0).GetRewards()) {
    // A reward whose level has already passed is skipped even if unfinished; its level still
    // serves as the start of the next one's span.
    if (item.levelToGive >= n - 1 && item.rewardOpenPercent < kOpenEnough) {
      _shopItem = item;
      if (auto* image = characterImage.Get()) image->SetPicture("character rewards/" + item.modelLocation);
      // The number of steps from the previous reward to this one: levels 4 and 9 give 5 steps of
      // 20% each. At least 1, because Progress divides by it.
      _levelNeedToOpen = std::max(1, item.levelToGive - prev);
      Show(panel, true);
      // Ends a Progress still running from before, so that two do not move the same cover.
      StopAllSequences();
      StartSequence(Progress(true));
      GameState::ChangeGameState(GameStateType::InRewardDialog, true);
      return;
    }
    prev = item.levelToGive;
  }
  Show(panel, false);
}

// True is the step earned by reaching the level, false the one earned by a video. _settled stays
// false until the buttons are in their final state.
Platform::Sequence CharacterRewardController::Progress(bool isStartLerp) {
  _settled = false;
  const Platform::Ref<Platform::Object> next = ObjectOf(continueController);
  Show(next, false);
  const float start = _shopItem.rewardOpenPercent;
  // The stored share never passes 1, however far the last step reaches.
  const float finish = std::min(1.0f, start + 1.0f / static_cast<float>(_levelNeedToOpen));
  const double t0 = Platform::Time::Now();
  // Timed by the clock, not by frames. With timeToLerp at 0 the body is skipped, so nothing is
  // divided by zero.
  for (double t = 0; t < timeToLerp; t = Platform::Time::Now() - t0) {
    const float value = 1 - (start + (finish - start) * static_cast<float>(t / timeToLerp));
    if (auto* cover = slider.Get()) cover->SetFillAmount(value);
    // Rounding up alone could overshoot: for a finish of one third it would reach 34 near the end,
    // and the floor of the target holds it at 33.
    const int shown = std::min({100, static_cast<int>(std::floor(finish * 100)), static_cast<int>(std::ceil((1 - value) * 100))});
    SetLabel(percentText, std::to_string(shown) + " %");
    co_await Platform::NextFrame();
  }
  if (auto* cover = slider.Get()) cover->SetFillAmount(1 - finish);  // the last frame fell just short
  ShopDataService::GetInstance(0).SetShopItemRewardProgress(_shopItem.id, finish);
  _shopItem.rewardOpenPercent = finish;
  Show(next, true);
  auto* carryOn = continueController.Get();
  // The same threshold CheckForOpening uses to pass over finished rewards.
  if (finish >= kOpenEnough) {
    SetLabel(percentText, "100 %");
    if (auto* cover = slider.Get()) cover->SetFillAmount(0);
    if (carryOn) carryOn->Initialize(Platform::Tr(Platform::TextId::NoThanks), 0);
    Show(ray, true);
    Show(collectButton, true);
    Show(percentIncreaseButton, false);
    // Completed by a video: the player is not asked for another one, so the buttons go and the
    // item is given shortly. _settled is left to CollectSoon.
    if (!isStartLerp) {
      Show(next, false);
      Show(collectButton, false);
      Show(percentIncreaseButton, false);
      StartSequence(CollectSoon());
      co_return;
    }
  } else {
    Show(collectButton, false);
    if (isStartLerp) {
      Show(percentIncreaseButton, true);
      // Integer division, so 3 steps are announced as 33.
      SetLabel(percentIncreaseText, Platform::TrF(Platform::TextId::PercentGain, 100 / _levelNeedToOpen));
      if (carryOn) carryOn->Initialize(Platform::Tr(Platform::TextId::NoThanks), 0);
    } else {
      Show(percentIncreaseButton, false);
      if (carryOn) carryOn->Initialize(Platform::Tr(Platform::TextId::Continue), 0);
    }
  }
  _settled = true;
}

Platform::Sequence CharacterRewardController::CollectSoon() {
  co_await Platform::Seconds(1);
  OnCollectReward();
  _settled = true;
}

// Shared path of both video buttons; the method to run on success is passed in. The global flag
// turns away a second request while one is pending.
void CharacterRewardController::ShowRewardVideo(Advertising::RewardVideoAdController& controller,
                                                void (CharacterRewardController::*onReward)()) {
  if (GameState::IsGettingReward) return;
  GameState::IsGettingReward = true;
  // The video may outlast this widget, so the callback holds a Ref and checks it rather than using
  // a raw pointer.
  const Platform::Ref<CharacterRewardController> self(this);
  const bool asked = controller.ShowVideo(
      [self, onReward] {
        // Declared first, so it is destroyed after the reward method has run, and also when the
        // widget is gone.
        const Managers::RewardFlowEnd ends;
        if (auto* widget = self.Get()) (widget->*onReward)();
      },
      [] { GameState::IsGettingReward = false; }, true);  // the video loading screen at once
  if (!asked) GameState::IsGettingReward = false;
}

void CharacterRewardController::ShowIncreasePercentageVideo(Advertising::RewardVideoAdController& controller) {
  ShowRewardVideo(controller, &CharacterRewardController::OnIncreasePercentReward);
}

void CharacterRewardController::OnIncreasePercentReward() {
  Show(percentIncreaseButton, false);
  StopAllSequences();
  StartSequence(Progress(false));
  // Every reward comes a level closer, but stays above level 0 and after the one before it,
  // the order the stored shop must keep.
  auto& db = Database::MainDataService::GetInstance(0);
  // Example: levels 1, 2, 5 become 1, 2, 4. The first two cannot move without reaching 0 or
  // colliding.
  int previous = 0;
  for (auto item : ShopDataService::GetInstance(0).GetRewards()) {
    item.levelToGive = std::max(previous + 1, item.levelToGive - 1);
    previous = item.levelToGive;
    db.Update(item);
  }
}

void CharacterRewardController::ShowCollectVideo(Advertising::RewardVideoAdController& controller) {
  ShowRewardVideo(controller, &CharacterRewardController::OnCollectReward);
}

// Reached from the collect video and from CollectSoon.
void CharacterRewardController::OnCollectReward() {
  auto& shop = ShopDataService::GetInstance(0);
  {
    // Owned and worn in one commit, rather than three that each wait for the disk.
    Database::Sqlite::Transaction given(Database::MainDataService::GetInstance(0).GetConnection());
    // An item priced in videos gets its full price as progress at once: a price of 3 adds 3. Other
    // price types add 1.
    shop.IncreaseShopItemBuyProgress(_shopItem.id, _shopItem.priceType == PriceType::Video ? _shopItem.price : 1);
    shop.ToggleShopItemSelectStatus(_shopItem.id, true);
    given.Commit();
  }
  // Runs after the commit, so a rebuild that reads the shop finds the new item selected.
  if (rebuildPlayer) rebuildPlayer();
  Close();
}

// Clears the dialog state that CheckForOpening set, and hides the panel before the vote dialog may
// load.
void CharacterRewardController::Close() {
  GameState::ChangeGameState(GameStateType::InRewardDialog, false);
  Show(panel, false);
  RateUsDialogController::LoadVoteDialogIfNecessary();
}

}  // namespace Selvarin::Game::UI
