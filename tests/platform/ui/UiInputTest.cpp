#include <stdexcept>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/ui/EventSystem.h"

using namespace Platform;
using namespace Platform::Ui;

namespace {

// Screen 540×960, canvas scale 0.5: a 400×200 unit button in the middle covers x 170..370, y 430..530.
class UiInputTest : public Testing::UiTest {
 protected:
  UiInputTest() : canvas(CreateCanvas(EmptyScene(), "Canvas")) {
    button = &CreateButton(canvas.GetTransform(), "Continue", {.size = {400, 200}}, {.label = "继续"});
    button->onClick.AddListener([this] { ++clicks; });
  }
  Canvas& canvas;
  Button* button = nullptr;
  int clicks = 0;
};

TEST_F(UiInputTest, TapClicksTheButtonUnderItOnce) {
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
  RunFrames(5);
  EXPECT_EQ(clicks, 1);

  Tap({100, 480});  // beside the button
  Tap({270, 700});  // above it
  EXPECT_EQ(clicks, 1);

  // Down on the button, up outside it: no click (the finger slid off).
  input.InjectTouch(0, PointerAction::Down, {270, 480});
  RunFrames(1);
  EXPECT_TRUE(button->IsPressed());
  input.InjectTouch(0, PointerAction::Up, {500, 900});
  RunFrames(1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, SwitchedOffDispatcherAndDisabledButtonsDoNothing) {
  ui.Events().SetEnabled(false);
  Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  ui.Events().SetEnabled(true);

  // Switched off halfway through a tap: the press is let go without a click.
  input.InjectTouch(0, PointerAction::Down, {270, 480});
  RunFrames(1);
  ui.Events().SetEnabled(false);
  input.InjectTouch(0, PointerAction::Up, {270, 480});
  RunFrames(1);
  EXPECT_FALSE(button->IsPressed());
  EXPECT_EQ(clicks, 0);
  ui.Events().SetEnabled(true);

  button->SetInteractable(false);
  Tap({270, 480});
  EXPECT_EQ(clicks, 0);
  button->GetObject().SetActive(false);
  EXPECT_FALSE(IsPointerOverUi({270, 480}));
  button->GetObject().SetActive(true);
  button->SetInteractable(true);
  Tap({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, TopmostElementTakesTheTap) {
  // A dialog on a higher canvas covers the button; inside one canvas the later sibling is on top.
  Canvas& dialog = CreateCanvas(GetEngine().Scenes().CreateEmpty("Dialog"), "Dialog", {.sortOrder = 5});
  int dialogClicks = 0, topClicks = 0;
  Button& under = CreateButton(dialog.GetTransform(), "Under", {.size = {400, 200}}, {.label = "不,谢谢!"});
  Button& over = CreateButton(dialog.GetTransform(), "Over", {.position = {100, 0}, .size = {200, 200}}, {.label = "继续"});
  under.onClick.AddListener([&] { ++dialogClicks; });
  over.onClick.AddListener([&] { ++topClicks; });

  Tap({200, 480});  // only "Under" there
  Tap({320, 480});  // both dialog buttons there
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(dialogClicks, 1);
  EXPECT_EQ(topClicks, 1);

  dialog.SetEnabled(false);
  Tap({320, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiInputTest, PointerOverUiSeesRaycastTargetsOnly) {
  CreateText(canvas.GetTransform(), "Title", {.position = {0, 600}, .size = {800, 200}}, {.text = "关卡 1"});
  CreateImage(canvas.GetTransform(), "Blocker", {.position = {0, -600}, .size = {800, 200}}, {.color = {0, 0, 0, 0}});
  struct Case {
    Vec2 p;
    bool over;
  } cases[] = {{{270, 480}, true},   // the button (its label too: the label's parent is hit)
               {{270, 780}, false},  // a label is not a target
               {{270, 180}, true},   // an invisible image still is
               {{20, 20}, false}};
  for (const Case& c : cases) EXPECT_EQ(IsPointerOverUi(c.p), c.over) << c.p.x << "," << c.p.y;
  canvas.GetObject().SetActive(false);
  EXPECT_FALSE(IsPointerOverUi({270, 480}));
}

TEST_F(UiInputTest, SliderFollowsTheFingerAndToggleFlips) {
  // Slider 800×60 units: x 70..470 on screen, at y 200..230.
  Slider& slider = CreateSlider(canvas.GetTransform(), "Volume", {.position = {0, -530}, .size = {800, 60}});
  std::vector<float> values;
  slider.onValueChanged.AddListener([&](float v) { values.push_back(v); });
  Drag({170, 215}, {570, 215}, 4);  // from a quarter, past the right end
  ASSERT_FALSE(values.empty());
  EXPECT_NEAR(values.front(), 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(slider.Value(), 1.0f);
  EXPECT_FLOAT_EQ(values.back(), 1.0f);
  slider.SetInteractable(false);
  Tap({100, 215});
  EXPECT_FLOAT_EQ(slider.Value(), 1.0f);

  Toggle& toggle = CreateToggle(canvas.GetTransform(), "Sound", {.position = {0, 500}, .size = {100, 100}});
  std::vector<bool> states;
  toggle.onValueChanged.AddListener([&](bool on) { states.push_back(on); });
  Tap({270, 730});
  Tap({270, 730});
  EXPECT_EQ(states, (std::vector<bool>{true, false}));
  EXPECT_FALSE(toggle.IsOn());
}

TEST_F(UiInputTest, DraggingAListScrollsItInsteadOfClickingItsRow) {
  ScrollList& list = CreateScrollList(canvas.GetTransform(), "Shop", {.size = {800, 400}});  // y 380..580
  int rowClicks = 0;
  for (int i = 0; i < 6; ++i) {
    Button& row = CreateButton(list.Content()->GetTransform(), "Row", {.size = {0, 200}}, {.label = "金币"});
    row.onClick.AddListener([&] { ++rowClicks; });
  }
  RunFrames(1);
  Drag({270, 420}, {270, 520}, 5);  // 100 px up = 200 units further down the list
  EXPECT_EQ(rowClicks, 0);
  EXPECT_GE(list.ScrollOffset(), 199);  // the drag itself, and the fling setting off
  RunFrames(120);  // the fling carries it on and stops inside the content
  EXPECT_GT(list.ScrollOffset(), 200);
  EXPECT_LE(list.ScrollOffset(), list.MaxScroll());
  Tap({270, 500});
  EXPECT_EQ(rowClicks, 1);
  // Rows scrolled out of the window cannot be hit through the space around the list.
  EXPECT_FALSE(IsPointerOverUi({270, 650}));
}

TEST_F(UiInputTest, InputFieldTakesTypedTextWhileFocused) {
  InputField& field = CreateInputField(canvas.GetTransform(), "Name", {.position = {0, 400}, .size = {600, 100}}, {.placeholder = "名字"});
  field.SetCharacterLimit(4);
  std::string ended;
  field.onEndEdit.AddListener([&](const std::string& t) { ended = t; });
  input.InjectText("ignored");  // not focused yet
  RunFrames(1);
  EXPECT_EQ(field.GetText(), "");

  Tap({270, 680});
  ASSERT_TRUE(field.IsFocused());
  input.InjectText("金币ab");
  input.InjectText("cd");  // over the limit of 4 characters
  RunFrames(1);
  EXPECT_EQ(field.GetText(), "金币ab");
  input.InjectKey(Key::Backspace);
  RunFrames(1);
  input.InjectKey(Key::Backspace);
  RunFrames(1);
  EXPECT_EQ(field.GetText(), "金币");
  Tap({20, 20});  // a tap elsewhere ends the edit
  EXPECT_FALSE(field.IsFocused());
  EXPECT_EQ(ended, "金币");
}

TEST_F(UiInputTest, AFailingCallbackIsLoggedAndTheFrameGoesOn) {
  Debug::SetEchoToStderr(false);
  button->onClick.AddListener([] { throw std::runtime_error("boom"); });
  Tap({270, 480});
  Debug::SetEchoToStderr(true);
  EXPECT_EQ(clicks, 1);
  Tap({270, 480});
  EXPECT_EQ(clicks, 2);
}

}  // namespace
