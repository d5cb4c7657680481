#pragma once
// The first race teaches its rules by playing: a hand draws the drag on the joystick until the
// player first moves, "collect your colour" points at the nearest stack of the player's colour
// until the first pickup, the first bridge sets its guards' numbers against the player's, and a
// short message explains, once each, a punch taken, a gate's effect, a bridge that threw the
// player back or would not take it. Learnt hints stay learnt (util/FirstTimeHints); a bot or a
// scripted run never sees them unless it asks (`shown`).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}
namespace Platform::Ui {
class Canvas;
class Text;
}  // namespace Platform::Ui

namespace Selvarin::Game::Managers {

class FirstRaceHints final : public Platform::Component {
 public:
  /// Hints show in this process (a player's window session, or a run that asks for them).
  static inline bool shown = false;

  Platform::Ref<Platform::Object> dragHint;    // the hand with its caption
  Platform::Ref<Platform::Object> hand;        // moved along the drag
  Platform::Ref<Platform::Object> banner;      // the line of text under the race's standing
  Platform::Ref<Platform::Ui::Text> bannerText;
  Platform::Ref<Platform::Object> pointer;     // over the stack to collect
  Platform::Ref<Platform::Ui::Canvas> canvas;

  /// What the banner says now (empty when hidden), for tests and tools.
  const std::string& BannerMessage() const { return _shownLine; }

 protected:
  void OnUpdate() override;

 private:
  void Look(double now);
  void Say(const std::string& text, double now, double seconds);
  void PointAt(const Platform::Vec3* world);

  bool _started = false;
  Platform::Vec3 _start{0};
  int _hitsTaken = 0;
  bool _wasOnBridge = false;
  int _floorBeforeBridge = 0;
  double _nextLook = 0;
  double _messageUntil = -1;
  std::string _message;
  std::string _banner;     // what the hints say now, when no message speaks over them
  std::string _shownLine;  // what the banner shows
  bool _hasTarget = false;
  Platform::Vec3 _target{0};
};

}  // namespace Selvarin::Game::Managers
