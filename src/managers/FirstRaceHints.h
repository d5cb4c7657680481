#pragma once
// The first race teaches its rules by playing: a hand draws the drag on the joystick until the
// player first moves, "collect your colour" points at the nearest stack of the player's colour
// until the first pickup, the first bridge sets its guards' numbers against the player's, and a
// short message explains, once each, a punch taken, a gate's effect, a bridge that threw the
// player back or would not take it. Learnt hints stay learnt (util/FirstTimeHints); a bot or a
// scripted run never sees them unless it asks (`shown`).
#include <string>
#include <vector>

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
  /// The tag of the object, kept across scenes, that lets hints show in this session (a player's
  /// window session, or a run that asks for them).
  static constexpr const char* kSessionTag = "FirstRaceHintsOn";

  Platform::Ref<Platform::Object> dragHint;    // the hand with its caption
  Platform::Ref<Platform::Object> hand;        // moved along the drag
  Platform::Ref<Platform::Object> banner;      // the line of text under the race's standing
  Platform::Ref<Platform::Ui::Text> bannerText;
  Platform::Ref<Platform::Object> pointer;     // over the stack to collect
  Platform::Ref<Platform::Ui::Canvas> canvas;

  /// What the banner says now (empty when hidden), for tests and tools.
  const std::string& BannerMessage() const { return _shownLine; }

 protected:
  void OnStart() override;
  void OnUpdate() override;

 private:
  void Look(double now);
  void Say(const std::string& text, double now);
  void PointAt(const Platform::Vec3* world);

  bool _shown = false;
  bool _started = false;
  Platform::Vec3 _last{0};
  float _walked = 0;       // how far the player has run by the joystick
  int _hitsTaken = 0;
  bool _riding = false;    // on a bridge (not merely held still by a punch)
  int _floorBeforeBridge = 0;
  double _nextLook = 0;
  double _messageUntil = -1;
  std::string _message;
  std::vector<std::string> _waiting;  // messages said while another was up, in order
  bool _teachesRule = false;  // the banner tells the guards' rule
  double _ruleShown = 0;      // seconds it has been on screen
  std::string _banner;     // what the hints say now, when no message speaks over them
  std::string _shownLine;  // what the banner shows
  bool _hasTarget = false;
  Platform::Vec3 _target{0};
};

}  // namespace Selvarin::Game::Managers
