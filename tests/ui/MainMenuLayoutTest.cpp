// The menus on a portrait phone window and on a landscape desktop screen: every control is big
// enough for a finger, on the screen, and clear of the others.
#include <fstream>

#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Selectable.h"
#include "ui/MenuTaps.h"
#include "ui/TestMenuController.h"

namespace {

struct Control {
  std::string name;
  Platform::Ui::Rect rect;
};

// Every active button, toggle and input field of the open scenes, with its rectangle on screen.
std::vector<Control> Controls() {
  std::vector<Control> found;
  auto& scenes = Platform::Engine::Current().Scenes();
  for (const auto& scene : scenes.Open())
    for (const auto& o : scene->Objects())
      if (o->ActiveInHierarchy() && o->GetComponent<Platform::Ui::Selectable>()) {
        // Rows share their part names: name a part by its row.
        const Platform::Transform* parent = o->GetTransform().Parent();
        std::string name = o->Name();
        if (parent && (name == "Field" || name == "Toggle")) name = parent->GetObject().Name() + "/" + name;
        found.push_back({name, o->GetComponent<Platform::Ui::RectTransform>()->ScreenRect()});
      }
  return found;
}

void ExpectUsable(const std::vector<Control>& controls, int width, int height) {
  for (size_t i = 0; i < controls.size(); ++i) {
    const Control& c = controls[i];
    SCOPED_TRACE(c.name);
    EXPECT_GE(std::min(c.rect.width, c.rect.height), 44) << "a finger needs 44 dots";
    EXPECT_GE(c.rect.x, 0);
    EXPECT_GE(c.rect.y, 0);
    EXPECT_LE(c.rect.XMax(), width);
    EXPECT_LE(c.rect.YMax(), height);
    for (size_t j = i + 1; j < controls.size(); ++j) {
      const Platform::Ui::Rect overlap = c.rect.Intersect(controls[j].rect);
      EXPECT_FALSE(overlap.width > 0 && overlap.height > 0) << "overlaps " << controls[j].name;
    }
  }
}

TEST(LayoutTest, MainMenuAndTestMenuFitAPhoneWindowAndADesktopScreen) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "settings.json") << R"({"Analytics_Level_Number": 3})";  // every button shows
  Testing::GameSession game(dir.Path(), 1, true);
  ASSERT_TRUE(game.WaitForMenu());
  auto& facts = Platform::Device::MutableFacts();
  const Platform::DeviceFacts saved = facts;
  for (auto [width, height] : {std::pair{540, 960}, std::pair{1280, 1024}, std::pair{1080, 2340}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    facts.screenWidth = width;
    facts.screenHeight = height;
    game.RunFrames(1);
    const auto menu = Controls();
    EXPECT_EQ(menu.size(), 9u) << "three switches, reset, language, gift, shop, start stronger and the test button";
    ExpectUsable(menu, width, height);
    // The open panel is modal: only its own controls count then.
    Tap(game, *Testing::FindObject("ShowTestMenu"));
    std::vector<Control> panel;
    const Platform::Transform& card = Testing::FindObject("TestMenuPanel")->GetTransform();
    for (const Control& c : Controls())
      if (Testing::FindObject(c.name.substr(0, c.name.find('/')))->GetTransform().IsChildOf(card)) panel.push_back(c);
    EXPECT_EQ(panel.size(), 9u) << "two fields, five switches, cancel and accept";
    ExpectUsable(panel, width, height);
    Selvarin::Game::UI::TestMenuController::GetInstance()->OnCancel();
  }
  facts = saved;
}

}  // namespace
