#include "platform/ui/UiSystem.h"

#include "platform/core/Log.h"
#include "platform/core/View.h"
#include "platform/ui/UiRenderer.h"

namespace Platform::Ui {

UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

void UiSystem::PollInput() { events_.Process(); }

void UiSystem::Render() {
  if (!CurrentView().hasGpu || rendererFailed_) return;
  if (!renderer_) {
    try {
      renderer_ = std::make_unique<UiRenderer>();
    } catch (const std::exception& e) {
      rendererFailed_ = true;  // the game goes on without its UI drawn rather than stopping
      Debug::LogError(fmt::format("The UI cannot be drawn: {}", e.what()));
      return;
    }
  }
  renderer_->DrawCanvases();
}

}  // namespace Platform::Ui
