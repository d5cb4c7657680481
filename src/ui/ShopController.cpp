/*
 * Builds the shop's cards from the item database, switches between the tabs and handles buying,
 * video progress and wearing. ShopController::OnStart creates a card per item under its tab; a
 * card's click goes through OnClick, which writes to the data services and then redraws the card
 * from the stored row. A newly worn item is passed back through SelectCallback to UnCheckOthers,
 * which clears the other cards of that type and has the preview rebuilt. The static IsOpen ties
 * the two sides together: cards ignore clicks unless the shop is open.
 */
#include "ui/ShopController.h"

#include <stdexcept>

#include <fmt/format.h>

#include "ads/RewardVideoAdController.h"
#include "analytics/AnalyticEventHelper.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Picture.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/Dialogs.h"
#include "util/GameUtility.h"
#include "platform/core/Texts.h"

namespace Selvarin::Game::UI {

using Database::ShopDataService;
using Database::Tables::PriceType;
using Database::Tables::ShopItem;
using Database::Tables::ShopItemType;
using Managers::GameState;
using Managers::GameStateType;

namespace {

constexpr double kTabChangeEvery = 0.5;

Analytics::AnalyticEventHelper& Events() { return Analytics::AnalyticEventHelper::GetInstance(); }

void SetActive(const Platform::Ref<Platform::Object>& o, bool active) {
  if (auto* object = o.Get()) object->SetActive(active);
}

void SetActive(Platform::Component* c, bool active) {
  if (c) c->GetObject().SetActive(active);
}

// A light card with a darker question mark made of bars: plainly "picture missing".
std::shared_ptr<Platform::Ui::Picture> PlaceholderPicture() {
  // Built on first use and then shared by the cards that need it, so it must not be changed for
  // one of them.
  static const auto picture = [] {
    constexpr int kSide = 64;
    auto p = std::make_shared<Platform::Ui::Picture>(kSide, kSide);
    const Platform::Vec4 ground{0.86f, 0.87f, 0.9f, 1}, mark{0.55f, 0.57f, 0.63f, 1};
    auto inBox = [](int x, int y, int x0, int y0, int x1, int y1) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        // The boxes leave out their far edges: top bar, right side, middle bar, stem and dot. Rows
        // 40 to 44 stay empty, which parts the stem from the dot.
        const bool q = inBox(x, y, 20, 12, 44, 19) || inBox(x, y, 37, 12, 44, 32) || inBox(x, y, 28, 26, 44, 32) ||
                       inBox(x, y, 28, 26, 35, 40) || inBox(x, y, 28, 45, 35, 52);
        p->SetPixel(x, y, q ? mark : ground);
      }
    p->MarkChanged();
    return p;
  }();
  return picture;
}

}  // namespace

const char* SkinTypeName(ShopItemType type) {
  // There is no default case, so a compiler that checks enum switches can point out a type added
  // later. These names go into the analytics events.
  switch (type) {
    case ShopItemType::Sticker: return "sticker";
    case ShopItemType::Color: return "color";
    case ShopItemType::Head: return "head";
  }
  return "none";
}

std::string CardPicturePath(const ShopItem& item, bool locked) {
  // Locked items share one folder whatever their type: a head stored as "cap" loads
  // "Shop/Skin/Locked/cap" while locked and "Shop/Skin/cap" afterwards.
  if (locked) return "Shop/Skin/Locked/" + item.shopImageLocation;
  switch (item.shopItemType) {
    case ShopItemType::Sticker: return "Shop/Stickers/UI/" + item.shopImageLocation;
    case ShopItemType::Color: return "Shop/Color/" + item.shopImageLocation;
    case ShopItemType::Head: return "Shop/Skin/" + item.shopImageLocation;
  }
  return item.shopImageLocation;
}

// ---------------------------------------------------------------------------------------------

void CoinCounter::Refresh() {
  if (auto* t = text.Get()) t->SetText(Platform::TrF(Platform::TextId::CoinsAmount, Database::PlayerDataService::GetInstance(0).GetPlayerCoin()));
}

void CoinCounter::PlayChange(int amount) {
  // The balance itself never shows the change: "-290" there would read as a debt.
  Refresh();
  // An earlier change may still be waiting to hide the label. Left running, one started 0.4 s ago
  // would hide the new change after 0.2 s instead of 0.6.
  StopAllSequences();
  // The counter and the amount are parameters, not captures: a coroutine keeps its parameters in
  // its own frame, while captures would die with this temporary lambda at the first wait.
  StartSequence([](CoinCounter& self, int change) -> Platform::Sequence {
    auto* label = self.changeText.Get();
    if (!label) co_return;
    // Negative amounts bring their own sign, so a plus is added just for gains.
    label->SetText((change > 0 ? "+" : "") + std::to_string(change));
    label->GetObject().SetActive(true);
    co_await Platform::Seconds(0.6);
    // Fetched again because the label may have gone during the wait.
    if (auto* t = self.changeText.Get()) t->GetObject().SetActive(false);
  }(*this, amount));
}

// ---------------------------------------------------------------------------------------------

void ShopController::Show(const Platform::Ref<Platform::Object>& o, bool visible) { SetActive(o, visible); }

const Tab* ShopController::FindTab(ShopItemType type) const {
  auto it = _tabsDictionary.find(type);
  return it == _tabsDictionary.end() ? nullptr : it->second;
}

void ShopController::OnStart() {
  if (preview) {
    _shopAnimator = preview->ShopAnimator();
    if (auto* a = _shopAnimator.Get()) a->SetEnabled(true);
  }
  IsOpen = true;
  if (preview) {
    preview->SetFattiness(fattiness);
    preview->UseShopCamera(true);
  }
  // The map points into the tabs vector, so tabs must not grow, shrink or be reassigned after
  // this.
  for (Tab& tab : tabs) _tabsDictionary[tab.shopItemType] = &tab;
  tabTextActiveColor.a = 1;
  tabTextDeActiveColor.a = 1;
  _rewardVideoAdController = GetObject().GetComponent<Advertising::RewardVideoAdController>();

  for (const ShopItem& item : ShopDataService::GetInstance(0).GetAllShopItems()) {
    auto it = _tabsDictionary.find(item.shopItemType);
    // An item whose type has no tab, or whose tab has no grid, gets no card.
    if (it == _tabsDictionary.end() || !it->second->placeToCreate) continue;
    Tab& tab = *it->second;
    Platform::Object& card = Platform::Templates::Instantiate(shopItemTemplate, &tab.placeToCreate->GetTransform());
    auto* controller = card.GetComponentInChildren<ShopItemController>(true);
    if (!controller) throw std::logic_error("The shop's card template has no ShopItemController");
    tab.shopItemObjects.emplace_back(controller);
    controller->currentCoinsController = currentCoinsController;
    // May be empty when this object has no such component; WatchVideo then does nothing.
    controller->rewardVideoAdController = _rewardVideoAdController;
    controller->SelectCallback = [this](const ShopItem& selected) { UnCheckOthers(selected); };
    controller->SetData(item);
  }
  // Passes the guards in ToggleTab because no tab is current yet (-1) and the half second does not
  // count before the first change.
  ToggleTab(static_cast<int>(ShopItemType::Head));
}

void ShopController::OnDestroy() {
  // Unloaded without the close button (the level scene replaced): the shop is gone all the same.
  IsOpen = false;
}

void ShopController::ToggleTab(int type) {
  const double now = Platform::Time::Now();
  // A refused press does not restart the wait: after a change at 0.0 s, a press at 0.3 s is
  // ignored and one at 0.6 s works.
  if ((_toggledOnce && now - _lastToggleTime < kTabChangeEvery) || type == _currentTab) return;
  // Kept because Turn needs to know which tab is being left as well as the one entered.
  const int previous = _currentTab;
  _currentTab = type;
  _lastToggleTime = now;
  _toggledOnce = true;
  for (Tab& tab : tabs) {
    const bool active = static_cast<int>(tab.shopItemType) == type;
    if (active) Turn(previous, type);
    if (auto* label = tab.text.Get()) label->SetColor(active ? tabTextActiveColor : tabTextDeActiveColor);
    Show(tab.upperTabBg, active);
    if (auto* grid = tab.placeToCreate.Get()) {
      // The whole page is switched, not the grid, so whatever else sits on the page hides with it.
      // A missing parent leaves the page as it is.
      Platform::Transform* content = grid->GetTransform().Parent();
      Platform::Transform* page = content ? content->Parent() : nullptr;
      if (page) page->GetObject().SetActive(active);
    }
  }
}

// The character turns its back for the stickers tab and faces front again on leaving it; going
// between heads and colors triggers nothing. The state is recorded even without an animator, since
// UnCheckOthers and Unload decide by it.
void ShopController::Turn(int previousTab, int newTab) {
  constexpr int kStickers = static_cast<int>(ShopItemType::Sticker);
  Platform::Animator* animator = _shopAnimator.Get();
  if (newTab == kStickers) {
    if (animator && !animator->IsInState("turn_back")) animator->SetTrigger("turn_back");
    _currentState = TurnState::TurnBack;
  } else if (previousTab == kStickers) {
    if (animator && !animator->IsInState("turn_forward")) animator->SetTrigger("turn_forward");
    _currentState = TurnState::TurnForward;
  }
}

// Runs after the chosen card has saved its own selection, because the rebuilt character wears what
// is selected by then.
void ShopController::UnCheckOthers(const ShopItem& item) {
  auto it = _tabsDictionary.find(item.shopItemType);
  if (it != _tabsDictionary.end())
    for (auto& card : it->second->shopItemObjects) {
      ShopItemController* c = card.Get();
      if (!c || c->id == item.id) continue;
      // Selecting cleared the rest of the type in the database already: only a card that still
      // shows itself worn needs the write; the others just forget the mark.
      if (c->Item().isSelected) c->Toggle(false);
    }
  if (!preview) return;
  preview->RebuildPlayer();
  // The rebuild can replace the character, so the animator is fetched again and the fattiness
  // applied anew.
  _shopAnimator = preview->ShopAnimator();
  if (auto* a = _shopAnimator.Get()) a->SetEnabled(true);
  preview->SetFattiness(fattiness);
  // On the stickers tab the rebuilt character is turned round again, to match the recorded state.
  if (_currentState == TurnState::TurnBack)
    if (auto* a = _shopAnimator.Get()) a->SetTrigger("backward");
}

void ShopController::Unload() {
  // The shop cannot close under a running video or an open warning dialog.
  if (Advertising::RewardVideoAdController::IsShowingVideo() ||
      GameState::GetCurrentState() == GameStateType::InWarningDialog)
    return;
  Events().SendButtonClicked("shop_closed");
  // A character left showing its back is turned to the front before the menu shows it. The
  // recorded state follows, so a second call would not trigger the turn again.
  if (_currentState != TurnState::TurnForward)
    if (auto* a = _shopAnimator.Get()) a->SetTrigger("turn_forward");
  _currentState = TurnState::TurnForward;
  // Cleared before the scene goes, so a card clicked in the meantime does nothing.
  IsOpen = false;
  if (preview) {
    preview->SetFattiness(0);
    preview->UseShopCamera(false);
    preview->ShowMainMenu();
    preview->DeactivateShopFlagWithDelay();
  }
  Managers::SceneLoader::UnloadAScene("Shop");
}

// ---------------------------------------------------------------------------------------------

void ShopItemController::OnCreate() {
  if (auto* b = button.Get()) b->onClick.AddListener([this] { OnClick(); });
}

void ShopItemController::SetPicture(const std::string& path) {
  auto* target = image.Get();
  if (!target) return;
  if (auto picture = Platform::Ui::PictureLibrary::Load(path)) {
    target->SetPicture(std::move(picture));
    return;
  }
  // Bad content must be seen even with the developer log switched off, as it is after boot.
  Platform::Debug::LogError(fmt::format("Shop item {} has no card picture \"{}\": showing a placeholder", _shopItem.id, path));
  target->SetPicture(PlaceholderPicture());
}

void ShopItemController::SetData(const ShopItem& item) {
  // Stored before SetPicture, whose error message reads the id from it. Toggle passes this very
  // member in, so item and _shopItem can be the same object.
  _shopItem = item;
  id = item.id;
  const bool video = item.priceType == PriceType::Video;
  // A reward collected before its level (each video brings it a level closer) is the player's.
  const bool collected = item.buyProgress > 0 && (!video || item.buyProgress >= item.price);
  // With levelToGive 10, level number 10 gives 9 < 10 and stays locked, while 11 gives 10 and
  // opens. Items outside the reward section never lock.
  _isLocked = item.useInRewardSection && !collected && SelvarinKit::Utility::GameUtility::GetLevelNumber() - 1 < item.levelToGive;
  if (_isLocked) {
    SetActive(coinIcon, false);
    SetActive(adIcon, false);
    SetActive(coinNeedText.Get(), false);
    SetActive(selectItem, false);
    SetActive(priceBox, true);
    SetActive(levelNeedText.Get(), true);
    if (auto* t = levelNeedText.Get()) t->SetText(Platform::TrF(Platform::TextId::LevelNumber, item.levelToGive));
    SetPicture(CardPicturePath(item, true));
    // A locked card returns early, so the bought flag from an earlier call has to be cleared here.
    _isBought = false;
    return;
  }
  SetPicture(CardPicturePath(item, false));
  SetActive(levelNeedText.Get(), false);
  SetActive(coinNeedText.Get(), true);
  SetActive(coinIcon, !video);
  SetActive(adIcon, video);
  if (auto* t = coinNeedText.Get())
    t->SetText(video ? std::to_string(item.buyProgress) + "/" + std::to_string(item.price) : std::to_string(item.price));
  // Price 0 counts as owned from the start. Otherwise a video item needs its full count, 3 of 3,
  // and a coin item any progress above 0.
  const bool notBought = item.price != 0 && ((video && item.buyProgress < item.price) || (!video && item.buyProgress <= 0));
  if (notBought) {
    SetActive(selectItem, false);
    SetActive(priceBox, true);
    _isBought = false;
  } else {
    SetActive(priceBox, false);
    SetActive(selectItem, item.isSelected);
    _isBought = true;
  }
}

// The card's copy changes along with the database, so the redraw shows the new mark without
// reading the row back.
void ShopItemController::Toggle(bool state) {
  _shopItem.isSelected = state;
  ShopDataService::GetInstance(0).ToggleShopItemSelectStatus(id, state);
  SetData(_shopItem);
}

void ShopItemController::OnClick() {
  if (!ShopController::IsOpen || Advertising::RewardVideoAdController::IsShowingVideo() || _isLocked) return;
  const std::string skin = SkinTypeName(_shopItem.shopItemType);
  // An item not yet owned is paid for by its price type; an owned one is worn unless it already
  // is. Clicking the worn item changes nothing, so it cannot be taken off here.
  if (!_isBought && _shopItem.priceType == PriceType::Video) {
    WatchVideo();
  } else if (!_isBought) {
    BuyWithCoins();
  } else if (!_shopItem.isSelected) {
    Events().SendShopItemClicked(skin, _shopItem.modelLocation, "select");
    // Saved before the callback, which rebuilds the character from the stored selection.
    Toggle(true);
    if (SelectCallback) SelectCallback(_shopItem);
  }
  // The services may have changed the row, so the card is redrawn from it; if the row is not found
  // the card keeps its look. A video's progress can arrive later, and its callback does its own
  // redraw.
  if (auto fresh = ShopDataService::GetInstance(0).GetShopItem(id)) SetData(*fresh);
}

void ShopItemController::BuyWithCoins() {
  const std::string skin = SkinTypeName(_shopItem.shopItemType);
  auto& shop = ShopDataService::GetInstance(0);
  // Too few coins ends in a warning dialog, with no purchase tried.
  if (!Database::PlayerDataService::GetInstance(0).HaveEnoughCoin(_shopItem.price)) {
    Events().SendShopItemClicked(skin, _shopItem.modelLocation, "not_enough_coin");
    WarningDialogController::Show(Platform::Tr(Platform::TextId::NotEnoughCoinsTitle), Platform::Tr(Platform::TextId::NotEnoughCoinsBody), nullptr);
    return;
  }
  Events().SendShopItemClicked(skin, _shopItem.modelLocation, "buy");
  // A purchase that fails leaves before the counter and the buy event, so neither shows coins that
  // were not spent.
  if (!shop.BuyShopItemWithCoins(id)) return;
  // Comes after the purchase because PlayChange reads the balance again; a price of 150 shows as
  // "-150".
  if (auto* counter = currentCoinsController.Get()) counter->PlayChange(-_shopItem.price);
  Events().SendBuyEvent(skin, _shopItem.modelLocation, "coin", _shopItem.price);
}

void ShopItemController::WatchVideo() {
  auto* ads = rewardVideoAdController.Get();
  if (_isShowingVideo || !ads) return;
  // Set before the request so that a callback arriving during the call can clear it.
  _isShowingVideo = true;
  Events().SendShopItemClicked(SkinTypeName(_shopItem.shopItemType), _shopItem.modelLocation, "watch_video");
  SetActive(loading, true);
  Platform::Ref<ShopItemController> self = this;
  const bool asked = ads->ShowVideo(
      [self] {
        ShopItemController* card = self.Get();
        if (!card) return;
        auto& shop = ShopDataService::GetInstance(0);
        // Counts on from the stored row, as the card's copy may be older; the copy serves when the
        // row is not found.
        ShopItem item = shop.GetShopItem(card->id).value_or(card->_shopItem);
        item.buyProgress += 1;
        // Equality sends the buy event once, on the video that completes the price: at price 3,
        // when progress goes from 2 to 3.
        if (item.buyProgress == item.price)
          Events().SendBuyEvent(SkinTypeName(item.shopItemType), item.modelLocation, "video", item.price);
        // Passes the new total, not the step of one.
        shop.IncreaseShopItemBuyProgress(item.id, item.buyProgress);
        card->SetData(item);
        card->_isShowingVideo = false;
        SetActive(card->loading, false);
      },
      [self] {
        if (ShopItemController* card = self.Get()) {
          card->_isShowingVideo = false;
          SetActive(card->loading, false);
        }
      },
      false);
  // A flow that did not start (another one runs) leaves the card free again.
  if (!asked) {
    _isShowingVideo = false;
    SetActive(loading, false);
  }
}

// ---------------------------------------------------------------------------------------------

void IndicatorController::Refresh() {
  // The mark does not follow the coins by itself: it is right as of the last Refresh, so a change
  // in the balance needs another call.
  SetActive(indicator, ShopDataService::GetInstance(0).IsPlayerHaveEnoughCoinForShop());
}

}  // namespace Selvarin::Game::UI
