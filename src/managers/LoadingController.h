#pragma once
// The loading scene's one component: runs the boot sequence when it is created and hands over to
// the player's current level once the bar has filled and the remote configuration is ready.
#include <memory>
#include <optional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Scene.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::Managers {

class LoadingController final : public Platform::Component {
 public:
  // The attribution account: the scene sets both from services.json, their one source.
  std::string attributionKey;
  std::string attributionIOSAppId;
  float minWaitTime = 0.35f;
  Platform::Ref<Platform::Ui::Slider> slider;
  /// Shown in the bar's place when the boot cannot go on.
  Platform::Ref<Platform::Ui::Text> errorText;

  /// Longest wait for the remote configuration, counted from the start of the background load.
  static constexpr float kMaxRemoteConfigWait = 5.5f;

  /// The background load of the level scene, once started (tests watch it).
  const std::shared_ptr<Platform::SceneLoad>& PendingLoad() const { return pendingLoad_; }
  /// Why this start could not reach the level, or nothing. A headless game quits with it.
  static const std::optional<std::string>& BootFailure();

 protected:
  void OnCreate() override;

 private:
  Platform::Sequence InitializeWithDelay();
  /// Steps 2 to 7 of the boot; returns the current level's scene.
  std::string PrepareDatabaseAndServices();
  void Fail(const std::string& reason);
  /// Hands the developer test menu, when the scene has one, its ways into the game's data.
  void InitializeTestMenu();
  Platform::Sequence Loading(std::string sceneName);
  void SetBar(float value);

  std::shared_ptr<Platform::SceneLoad> pendingLoad_;
  Platform::SequenceHandle loading_;
};

}  // namespace Selvarin::Game::Managers
