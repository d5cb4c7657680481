#pragma once
// The gem level's countdown: 30 one-second ticks, then the run ends as a win.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::Managers {

class GameTimeManager final : public Platform::Component {
 public:
  int maxTime = 30;
  Platform::Ref<Platform::Ui::Text> timerText;
  Platform::Ref<Platform::Object> timerPlate;  // the label's backing, shown and hidden with it

  static GameTimeManager* GetInstance();
  /// Shows the label and counts down from maxTime; at zero the player wins the run.
  void StartTimer();
  /// The label text for t seconds left: "00:30 s", "00:9 s".
  static std::string TimerLabel(int secondsLeft);

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence Countdown();
  void ShowLabel(bool visible);
};

}  // namespace Selvarin::Game::Managers
