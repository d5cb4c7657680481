#pragma once
// This frame's touches and mouse, as game code reads them. Positions are screen pixels with the
// origin at the bottom-left corner and y up.
#include <string_view>

#include "platform/core/Math.h"

namespace Platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  TouchPhase phase = TouchPhase::Began;
  Vec2 position{0};
  Vec2 deltaPosition{0};  // movement since the previous frame
};

enum class Key { Backspace, Return, Escape };

class Input {
 public:
  /// Touches of this frame, in the order their fingers went down.
  static int TouchCount();
  /// Touch `i` of this frame (0 <= i < TouchCount()).
  static const Touch& GetTouch(int i);
  /// The left button (0) is held; on desktop the mouse is finger 0 and finger 0 is the mouse.
  static bool GetMouseButton(int button);
  /// The button went down this frame.
  static bool GetMouseButtonDown(int button);
  /// The button went up this frame.
  static bool GetMouseButtonUp(int button);
  static Vec2 MousePosition();
  /// UTF-8 text typed since the previous frame.
  static std::string_view InputString();
  /// The key was pressed this frame.
  static bool GetKeyDown(Key key);
};

}  // namespace Platform
