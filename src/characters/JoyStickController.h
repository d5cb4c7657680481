#pragma once
// The steering joystick of the in-game canvas: a static picture while idle, a moving base with a
// handle under the finger while steering. Positions are screen pixels, origin bottom-left.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
namespace Ui {
class Canvas;
class RectTransform;
}
}  // namespace Platform

namespace Selvarin::Game::Character {

enum class JoyStickType { None = 0, FollowTouch = 1, FollowTouchWhenFar = 2, StaticPosition = 3 };

class JoyStickController final : public Platform::Component {
 public:
  /// The widget of the current canvas, or null.
  static JoyStickController* GetInstance();
  /// Idle look: the static joystick shown, the moving one hidden (when a joystick is used).
  void Show();
  void MoveToStartPosition() { Show(); }
  /// Hides both joysticks.
  void Hide();
  /// Shows the moving joystick and puts its base at the clamped position, which it returns.
  Platform::Vec2 Activate(Platform::Vec2 initialPosition);
  /// Lets the base follow the finger as the type says and the handle track it; returns the base.
  Platform::Vec2 RefreshJoyStick(Platform::Vec2 newPosition);
  /// Puts the moving joystick's base at a screen position.
  void SetJoyStickPosition(Platform::Vec2 position);
  /// Sets the type now (remote configuration normally decides it).
  void SetJoyStickType(JoyStickType type);
  JoyStickType Type() const { return _joyStickType; }
  Platform::Vec2 CurrentPosition() const { return _currentJoyStickPosition; }
  /// The handle's offset from the base, in screen pixels.
  Platform::Vec2 HandleOffset() const { return _handleOffset; }

  Platform::Ref<Platform::Object> handle, staticJoySticker, movingJoyStick;

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  Platform::Sequence WaitForJoyStickType();
  static void SetVisible(const Platform::Ref<Platform::Object>& o, bool visible);
  float ScreenScale() const;

  Platform::Ref<Platform::Ui::RectTransform> _joyStickRect, _handleRect;
  mutable Platform::Ref<Platform::Ui::Canvas> _canvas;  // found at the first drag, not at every one
  Platform::Vec2 _currentJoyStickPosition{0};
  Platform::Vec2 _handleOffset{0};
  float _joyStickWidth = 0, _joyStickHeight = 0;
  JoyStickType _joyStickType = JoyStickType::None;
  bool _useJoyStick = false;
};

}  // namespace Selvarin::Game::Character
