#pragma once
// The UI's place in the frame: delivers touches in the input phase (add it after the
// InputSystem) and draws the canvases in the render phase (add it after the world renderer).
#include <memory>

#include "platform/core/Engine.h"
#include "platform/ui/EventSystem.h"

namespace Platform::Ui {

class UiRenderer;

class UiSystem final : public EngineSystem {
 public:
  UiSystem();
  ~UiSystem() override;  // frees the GL objects: the context must still be current

  EventSystem& Events() { return events_; }

  void PollInput() override;
  /// Draws when a GL context is current (CurrentView().hasGpu); headless it does nothing.
  void Render() override;

 private:
  EventSystem events_;
  std::unique_ptr<UiRenderer> renderer_;
  bool rendererFailed_ = false;
};

}  // namespace Platform::Ui
