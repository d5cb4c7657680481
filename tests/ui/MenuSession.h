#pragma once
// The whole game headless with fast local ads, and taps on the real buttons of the overlay
// scenes through the input path.
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ads/RewardVideoAdController.h"
#include "content/GameSession.h"
#include "core/GameState.h"
#include "core/SceneLoader.h"
#include "managers/SelvarinGameManager.h"
#include "persistence/PlayerDataService.h"
#include "persistence/ShopDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/services/Services.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"
#include "ui/Dialogs.h"
#include "ui/MenuTaps.h"
#include "ui/ShopController.h"

namespace Testing {

using Selvarin::Game::Managers::GameState;
using Selvarin::Game::Managers::GameStateType;
using Selvarin::Game::Managers::SceneLoader;
using Selvarin::Game::UI::ShopController;
using Selvarin::Game::UI::ShopItemController;

class MenuSession {
 public:
  explicit MenuSession(const std::filesystem::path& dataDir) : game_(WithFastAds(dataDir)) {
    Selvarin::Advertising::RewardVideoAdController::ResetShowingVideo();
    ShopController::IsOpen = false;
  }
  ~MenuSession() {
    Selvarin::Advertising::RewardVideoAdController::ResetShowingVideo();
    ShopController::IsOpen = false;
  }

  GameSession& Game() { return game_; }
  Platform::InputSystem& Input() { return game_.Input(); }
  void RunFrames(int frames) { game_.RunFrames(frames); }
  void RunSeconds(double seconds) { game_.RunFrames(static_cast<int>(seconds * 60 + 0.5)); }
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 60 * 30) { return game_.RunUntil(condition, maxFrames); }

  /// Boots into the menu; false if it never gets there.
  bool Boot() { return game_.WaitForMenu(); }

  /// Opens the shop as the menu's shop button does and waits for its first frame.
  ShopController& OpenShop() {
    SceneLoader::LoadShop();
    RunFrames(2);
    return *Find<ShopController>("Shop", "Shop");
  }

  /// The component on the named object of an open scene, or null.
  template <class T>
  T* Find(std::string_view scene, std::string_view object) {
    Platform::Scene* s = game_.Engine().Scenes().Find(scene);
    Platform::Object* o = s ? s->FindByName(object) : nullptr;
    return o ? o->GetComponentInChildren<T>(true) : nullptr;
  }
  bool IsOpen(std::string_view scene) { return game_.Engine().Scenes().Find(scene) != nullptr; }

  /// A finger down and up on the visible middle of the element (cut by scroll lists above it).
  void Tap(const Platform::Component& element) {
    // A card out of its list's view is scrolled to first, as a finger would.
    if (auto* list = element.GetObject().GetComponentInParent<Platform::Ui::ScrollList>())
      if (VisibleRect(element).height < element.GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect().height * 0.5f) {
        float best = list->VerticalNormalizedPosition(), shown = -1;
        for (float at = 1; at >= -0.01f; at -= 0.125f) {
          list->SetVerticalNormalizedPosition(at);
          list->Rebuild();
          if (const float h = VisibleRect(element).height; h > shown) shown = h, best = at;
        }
        list->SetVerticalNormalizedPosition(best);
        list->Rebuild();
      }
    TapAt(game_, VisibleRect(element).Center());
  }
  /// The part of `element` on screen, cut by the lists that clip it.
  static Platform::Ui::Rect VisibleRect(const Platform::Component& element) {
    Platform::Ui::Rect rect = element.GetObject().GetComponent<Platform::Ui::RectTransform>()->ScreenRect();
    for (Platform::Transform* t = element.GetTransform().Parent(); t; t = t->Parent())
      if (auto* r = t->GetObject().GetComponent<Platform::Ui::RectTransform>(); r && r->ClipsChildren())
        rect = rect.Intersect(r->ScreenRect());
    const auto& facts = Platform::Device::Facts();
    return rect.Intersect({0, 0, float(facts.screenWidth), float(facts.screenHeight)});
  }
  /// Taps the button called `name` in an open scene.
  void TapButton(std::string_view scene, std::string_view name) {
    auto* button = Find<Platform::Ui::Button>(scene, name);
    ASSERT_NE(button, nullptr) << name;
    Tap(*button);
  }

  ShopItemController& Card(ShopController& shop, int id) {
    for (const auto& tab : shop.tabs)
      for (const auto& card : tab.shopItemObjects)
        if (card.Get() && card->id == id) return *card.Get();
    throw std::out_of_range("no card " + std::to_string(id));
  }
  void TapTab(const char* label) { TapButton("Shop", std::string("Tab") + label); }

  static int Coins() { return Selvarin::Database::PlayerDataService::GetInstance(0).GetPlayerCoin(); }
  static void SetCoins(int coins) { Selvarin::Database::PlayerDataService::GetInstance(0).UpdatePlayerCoin(coins - Coins()); }
  static Selvarin::Database::Tables::ShopItem Item(int id) {
    return *Selvarin::Database::ShopDataService::GetInstance(0).GetShopItem(id);
  }

  /// The metrics events so far with this name, oldest first.
  std::vector<nlohmann::json> Events(const std::string& name) {
    Platform::Services::Metrics().Flush();
    std::vector<nlohmann::json> out;
    for (const auto& e : MetricsEvents(dir_))
      if (e["event"] == name) out.push_back(e["params"]);
    return out;
  }

 private:
  const std::filesystem::path& WithFastAds(const std::filesystem::path& dataDir) {
    dir_ = dataDir;
    if (!std::filesystem::exists(dataDir / "services.json"))
      std::ofstream(dataDir / "services.json")
          << R"({"ads": {"consent": "not_applicable", "load_seconds": 0.2, "ad_seconds": 1}})";
    return dir_;
  }
  std::filesystem::path dir_;
  GameSession game_;
};

}  // namespace Testing
