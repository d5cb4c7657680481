#pragma once
// The kit's loading spinner: shown while a reward or an advertisement is on its way.
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Animator;
}

namespace SelvarinKit::Menu {

class Loading final : public Platform::Component {
 public:
  /// The spinner's animator, with the triggers "Start" and "Stop".
  Platform::Ref<Platform::Animator> animator;

  /// Activates the spinner's object and fires "Start".
  void Show();
  /// Deactivates it and fires "Stop".
  void Hide();
};

}  // namespace SelvarinKit::Menu
