#pragma once
// A headless engine with the input and UI systems in the app's order, on a 540×960 screen.
#include "platform/core/Device.h"
#include "platform/input/InputSystem.h"
#include "platform/ui/UiBuilder.h"
#include "platform/ui/UiSystem.h"
#include "support/TestEngine.h"

namespace Testing {

class UiTest : public EngineTest {
 protected:
  UiTest() : saved_(Platform::Device::Facts()) {
    SetScreen(540, 960);
    GetEngine().AddSystem(input);
    GetEngine().AddSystem(ui);
  }
  ~UiTest() override {
    GetEngine().RemoveSystem(ui);
    GetEngine().RemoveSystem(input);
    Platform::Device::MutableFacts() = saved_;
  }
  static void SetScreen(int w, int h) {
    Platform::Device::MutableFacts().screenWidth = w;
    Platform::Device::MutableFacts().screenHeight = h;
  }
  /// A finger goes down at `p`, and up there a frame later.
  void Tap(Platform::Vec2 p, int finger = 0) {
    input.InjectTouch(finger, Platform::PointerAction::Down, p);
    RunFrames(1);
    input.InjectTouch(finger, Platform::PointerAction::Up, p);
    RunFrames(1);
  }
  void Drag(Platform::Vec2 from, Platform::Vec2 to, int steps = 5) {
    input.InjectTouch(0, Platform::PointerAction::Down, from);
    RunFrames(1);
    for (int i = 1; i <= steps; ++i) {
      input.InjectTouch(0, Platform::PointerAction::Move, from + (to - from) * (float(i) / float(steps)));
      RunFrames(1);
    }
    input.InjectTouch(0, Platform::PointerAction::Up, to);
    RunFrames(1);
  }

  Platform::InputSystem input;
  Platform::Ui::UiSystem ui;

 private:
  Platform::DeviceFacts saved_;
};

}  // namespace Testing
