// Every screen of the shop and the dialogs on a small and on a tall phone: buttons big enough to
// hit, inside the screen, and none lying over another.
#include <gtest/gtest.h>

#include "persistence/LevelDataService.h"
#include "ui/CharacterRewardController.h"
#include "ui/GameCanvasManager.h"
#include "ui/MenuSession.h"

namespace {

using namespace Testing;
using namespace Selvarin::Game::UI;
using Platform::Ui::Rect;

// Lays out real scenes at two phone sizes, collects the buttons that show in one of them, and
// tests each for size, position and overlap. The tests write the screen size into the shared
// device facts, drive a menu session until a scene is up, and then measure it. The size passed to
// the check must match the one in those facts, since the check does not read it back.
constexpr float kMinTouchDots = 44;

struct Screen {
  int width, height;
};

// The buttons of a scene (or of one object's tree) that a finger can reach, with the part of
// each that shows.
std::vector<std::pair<std::string, Rect>> ReachableButtons(Platform::Scene& scene, const Platform::Object* under = nullptr) {
  std::vector<std::pair<std::string, Rect>> out;
  for (const auto& object : scene.Objects()) {
    if (under && !object->GetTransform().IsChildOf(under->GetTransform())) continue;
    auto* button = object->GetComponent<Platform::Ui::Button>();
    if (!button || !object->ActiveInHierarchy()) continue;
    Rect rect = object->GetComponent<Platform::Ui::RectTransform>()->ScreenRect();
    // A list can sit inside another clipping area, so the walk goes up to the root and narrows the
    // rectangle at each clipping ancestor. A button from y 780 to 860 in a list that ends at 800
    // keeps only 20 pixels of height, and that visible part is what gets measured.
    for (Platform::Transform* t = object->GetTransform().Parent(); t; t = t->Parent())
      if (auto* r = t->GetObject().GetComponent<Platform::Ui::RectTransform>(); r && r->ClipsChildren())
        rect = rect.Intersect(r->ScreenRect());
    if (rect.width <= 0 || rect.height <= 0) continue;  // scrolled out of its list
    out.emplace_back(object->Name(), rect);
  }
  return out;
}

// Looks at one scene only, so buttons of a menu lying beneath a dialog do not count as overlaps. A
// failed ASSERT here leaves this helper but not the test that called it.
void CheckButtons(MenuSession& s, std::string_view sceneName, const Screen& screen, const Platform::Object* under = nullptr) {
  SCOPED_TRACE(std::string(sceneName));
  Platform::Scene* scene = s.Game().Engine().Scenes().Find(sceneName);
  ASSERT_NE(scene, nullptr);
  const auto buttons = ReachableButtons(*scene, under);
  // Without this, a scene with no reachable button would pass, as the loops below would have
  // nothing to test.
  ASSERT_FALSE(buttons.empty());
  // Scales the finger size by pixel density: 44 pixels at 96 dots per inch, 88 at 192.
  const float minPixels = kMinTouchDots * Platform::Device::Facts().dotsPerInch / 96;
  for (size_t i = 0; i < buttons.size(); ++i) {
    const auto& [name, rect] = buttons[i];
    EXPECT_GE(std::min(rect.width, rect.height), minPixels) << name;
    EXPECT_GE(rect.x, 0) << name;
    EXPECT_GE(rect.y, 0) << name;
    EXPECT_LE(rect.XMax(), screen.width + 0.5f) << name;
    EXPECT_LE(rect.YMax(), screen.height + 0.5f) << name;
    // Starting at i + 1 tests each pair once. An overlap must exceed half a pixel both ways, so
    // buttons that merely share an edge pass.
    for (size_t j = i + 1; j < buttons.size(); ++j) {
      const Rect overlap = rect.Intersect(buttons[j].second);
      EXPECT_FALSE(overlap.width > 0.5f && overlap.height > 0.5f) << name << " overlaps " << buttons[j].first;
    }
  }
}

TEST(LayoutTest, ShopAndDialogButtonsAreBigEnoughInsideTheScreenAndApart) {
  for (const Screen screen : {Screen{540, 960}, Screen{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height));
    TempDir dir;
    MenuSession s(dir.Path());
    Platform::Device::MutableFacts().screenWidth = screen.width;
    Platform::Device::MutableFacts().screenHeight = screen.height;
    ASSERT_TRUE(s.Boot());

    ShopController& shop = s.OpenShop();
    for (int tab : {2, 0, 1}) {
      s.RunSeconds(0.6);
      shop.ToggleTab(tab);
      s.RunFrames(2);
      CheckButtons(s, "Shop", screen);
    }
    s.TapButton("Shop", "CloseButton");
    // The shop keeps its hold on the menu for 1.5 s after closing, so 2 s gets past it before the
    // dialogs open.
    s.RunSeconds(2);

    // The dialog is measured both with an accept callback and without one. The callback is empty,
    // so no level is reset here.
    WarningDialogController::Show("重置当前关卡", "你确定吗?", [] {});
    s.RunFrames(2);
    CheckButtons(s, kWarningDialogScene, screen);
    s.TapButton(kWarningDialogScene, "CloseButton");
    s.RunFrames(2);
    WarningDialogController::Show("Not enough coin", "You don't have enough coins.", nullptr);
    s.RunFrames(2);
    CheckButtons(s, kWarningDialogScene, screen);
    s.TapButton(kWarningDialogScene, "OkButton");
    s.RunFrames(2);
    EXPECT_FALSE(s.IsOpen(kWarningDialogScene));

    for (const char* overlay : {kRateUsDialogScene, kWeeklyAchievementScene}) {
      SceneLoader::AddOverlayScene(overlay);
      s.RunFrames(2);
      CheckButtons(s, overlay, screen);
      SceneLoader::UnloadAScene(overlay);
      s.RunFrames(2);
    }
  }
  // The device facts outlive each session, so the size is put back for tests that run later in the
  // same process.
  Platform::Device::MutableFacts().screenWidth = 540;
  Platform::Device::MutableFacts().screenHeight = 960;
}

// Every pairing of size and result gets its own data directory and session, so no run inherits
// progress from another.
TEST(LayoutTest, TheEndDialogsAndTheLevelRewardFitASmallAndATallPhone) {
  for (const Screen screen : {Screen{540, 960}, Screen{1080, 2340}}) {
    for (const auto first : {Selvarin::Game::Managers::WinState::Win, Selvarin::Game::Managers::WinState::Loose}) {
      const bool win = first == Selvarin::Game::Managers::WinState::Win;
      SCOPED_TRACE(std::to_string(screen.width) + "x" + std::to_string(screen.height) + (win ? " win" : " loss"));
      TempDir dir;
      MenuSession s(dir.Path());
      Platform::Device::MutableFacts().screenWidth = screen.width;
      Platform::Device::MutableFacts().screenHeight = screen.height;
      ASSERT_TRUE(s.Game().StartRun());
      s.Game().Game()->GameFinished(first);
      const char* dialog = win ? "LevelCompleteDialog" : "LooseDialog";
      ASSERT_TRUE(s.RunUntil([&] { return s.IsOpen(dialog); }, 60 * 6));
      s.RunFrames(2);
      CheckButtons(s, dialog, screen);
      // Only the win goes on to the character reward; the loss is done once its dialog has been
      // measured.
      if (!win) continue;
      s.TapButton(dialog, "Continue");
      // Waits for the canvas manager to exist as well, because the next condition dereferences it
      // unchecked.
      ASSERT_TRUE(s.RunUntil([&] { return !s.IsOpen(dialog) && GameCanvasManager::GetInstance(); }, 60 * 6));
      ASSERT_TRUE(s.RunUntil([] {
        auto* reward = GameCanvasManager::GetInstance()->characterRewardController.Get();
        return reward && reward->IsOpen() && reward->IsSettled();
      }, 60 * 6));
      const auto& reward = *GameCanvasManager::GetInstance()->characterRewardController.Get();
      // The reward panel belongs to the level's own scene, so the check is limited to the panel's
      // tree and leaves out the scene's other buttons.
      CheckButtons(s, Selvarin::Database::LevelDataService::GetInstance(0).GetLastLevel().sceneName, screen, reward.panel.Get());
    }
  }
  Platform::Device::MutableFacts().screenWidth = 540;
  Platform::Device::MutableFacts().screenHeight = 960;
}

}  // namespace
