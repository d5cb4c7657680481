#pragma once
// Watches the view a race is seen from, frame by frame: close on a character (the menu, the
// shop, the end cameras) or high over the floor (the run, the bridges). A view that changes
// kind and changes back within a second reads as a jump.
#include <cstdio>
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"

namespace Testing {

class ViewChanges {
 public:
  /// Farther than this from what the active follow camera follows, the view is a high one: the
  /// close cameras sit 5 to 10.5 from their target, the high ones 17 to 21.
  static constexpr float kHighFrom = 13;

  /// Looks at the main camera once; call after each frame.
  void Sample() {
    const auto* active = Platform::FollowCamera::Active();
    const auto* main = Platform::Camera::Main();
    const Platform::Object* target = active ? active->follow.Get() : nullptr;
    if (main != main_) {
      // A newly loaded scene's camera takes its first view before it is drawn: a scene's load is
      // a cut of its own, the old view is not compared with the new.
      main_ = main;
      samples_ = 0;
      return;
    }
    if (!main || !target) return;
    const float distance = glm::distance(main->GetTransform().Position(), target->GetTransform().Position());
    const bool high = distance > kHighFrom;
    const double now = Platform::Time::Now();
    if (samples_++ > 0 && high != high_) {
      if (changes_ > 0 && now - changedAt_ < shortestHold_) {
        shortestHold_ = now - changedAt_;
        char line[160];
        std::snprintf(line, sizeof line, "%s view held %.2f s, then %s (%s, %.1f from its target)", high_ ? "high" : "close",
                      shortestHold_, high ? "high" : "close", active->GetObject().Name().c_str(), distance);
        shortest_ = line;
      }
      ++changes_;
      changedAt_ = now;
    }
    high_ = high;
  }
  /// The shortest time a view kind was held before it changed again (a day when none did).
  double ShortestHold() const { return shortestHold_; }
  /// How the shortest hold ended, for a failure message.
  const std::string& Shortest() const { return shortest_; }
  /// Changes of kind seen so far.
  int Changes() const { return changes_; }
  /// Whether the latest view is a high one.
  bool High() const { return high_; }

 private:
  const Platform::Camera* main_ = nullptr;  // only compared
  int samples_ = 0;
  int changes_ = 0;
  bool high_ = false;
  double changedAt_ = 0;
  double shortestHold_ = 86400;
  std::string shortest_;
};

}  // namespace Testing
