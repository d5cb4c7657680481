/*
 * Places the joystick's base and handle for a finger position and returns the base, from which the
 * caller works out the heading. Activate plants the base at the start of a drag, and
 * RefreshJoyStick then moves base and handle with the finger. Positions are kept in screen pixels
 * and divided by the canvas scale only when written to the rectangles. Until the configured type
 * arrives the pictures stay hidden, yet the returned positions are still valid for steering.
 */
#include "characters/JoyStickController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "analytics/RemoteConfigManager.h"
#include "persistence/MainDataService.h"
#include "platform/core/Device.h"
#include "platform/core/Object.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

namespace Selvarin::Game::Character {

using Platform::Vec2;

namespace {
JoyStickController* g_instance = nullptr;
}

JoyStickController* JoyStickController::GetInstance() { return g_instance; }

void JoyStickController::OnCreate() {
  g_instance = this;
  if (Platform::Object* moving = movingJoyStick.Get()) {
    _joyStickRect = moving->GetComponent<Platform::Ui::RectTransform>();
    if (auto* rect = _joyStickRect.Get()) {
      const auto screen = rect->ScreenRect();
      // Measured once; the width later sets the handle's reach and both sizes keep the base away
      // from the screen's edges.
      _joyStickWidth = screen.width;
      _joyStickHeight = screen.height;
    }
  }
  if (Platform::Object* h = handle.Get()) _handleRect = h->GetComponent<Platform::Ui::RectTransform>();
  Hide();
  StartSequence(WaitForJoyStickType());
}

void JoyStickController::OnDestroy() {
  // A newer widget may have registered itself before this one is destroyed, and its entry must
  // stay.
  if (g_instance == this) g_instance = nullptr;
}

Platform::Sequence JoyStickController::WaitForJoyStickType() {
  // Remote configuration may rewrite the type in the game data, so wait for it first.
  while (!SelvarinKit::Analytics::RemoteConfigManager::IsRemoteConfigReady) co_await Platform::Seconds(1);
  SetJoyStickType(static_cast<JoyStickType>(Database::MainDataService::GetInstance(0).GetGameData().joyStickType));
}

void JoyStickController::SetJoyStickType(JoyStickType type) {
  _joyStickType = type;
  _useJoyStick = type != JoyStickType::None;
}

void JoyStickController::SetVisible(const Platform::Ref<Platform::Object>& o, bool visible) {
  if (Platform::Object* obj = o.Get()) obj->SetActive(visible);
}

void JoyStickController::Show() {
  // Hide has no such test, so the pictures can be put away whatever the type.
  if (!_useJoyStick) return;
  SetVisible(movingJoyStick, false);
  SetVisible(staticJoySticker, true);
}

void JoyStickController::Hide() {
  SetVisible(movingJoyStick, false);
  SetVisible(staticJoySticker, false);
}

Vec2 JoyStickController::Activate(Vec2 p) {
  if (_useJoyStick) {
    SetVisible(staticJoySticker, false);
    SetVisible(movingJoyStick, true);
  }
  const auto& facts = Platform::Device::Facts();
  const float w = _joyStickWidth, h = _joyStickHeight;
  // With a width of 175 on a screen 1080 wide, x is held between 100 and 980. The upper limit is
  // applied last and wins if the two cross.
  const float x = std::min(facts.screenWidth - w / 1.75f, std::max(w / 1.75f, p.x));
  const float y = std::min(facts.screenHeight - h, std::max(1.2f * h, p.y));
  SetJoyStickPosition(Vec2(x, y));
  return {x, y};
}

Vec2 JoyStickController::RefreshJoyStick(Vec2 p) {
  const float a = _joyStickWidth * 0.5f;
  Vec2 b = _currentJoyStickPosition;
  switch (_joyStickType) {
    case JoyStickType::FollowTouchWhenFar:
      // On a screen 1080 wide the base stays until the finger is more than 540 pixels away, then
      // jumps right under it.
      if (glm::distance(p, b) > Platform::Device::Facts().screenWidth * 0.5f) SetJoyStickPosition(p);
      break;
    case JoyStickType::FollowTouch: {
      // Each axis is dragged on its own: with a reach of 100, a base at x 300 and the finger at
      // 450, the base moves to 350.
      if (std::abs(p.x - b.x) > a) b.x = p.x > b.x ? p.x - a : p.x + a;
      const float y = std::abs(p.y - b.y) > a ? (p.y > b.y ? p.y - a : p.y + a) : b.y;
      SetJoyStickPosition(Vec2(b.x, y));
      break;
    }
    case JoyStickType::None:
    case JoyStickType::StaticPosition:
      break;
  }
  // The handle follows the finger but stays within half the joystick's width of the centre.
  const Vec2 c = _currentJoyStickPosition;
  const float d = glm::distance(p, c);
  // Dividing by d is safe from zero, because d is then greater than a. A finger 200 pixels to the
  // right with a reach of 100 gives an offset of 100.
  _handleOffset = (d > a ? c + (p - c) * (a / d) : p) - _currentJoyStickPosition;
  if (auto* rect = _handleRect.Get()) rect->SetAnchoredPosition(_handleOffset / ScreenScale());
  return _currentJoyStickPosition;
}

void JoyStickController::SetJoyStickPosition(Vec2 position) {
  _currentJoyStickPosition = position;
  _handleOffset = Vec2(0);
  // The moving joystick is anchored at the bottom-left corner of a full-screen parent.
  if (auto* rect = _joyStickRect.Get()) rect->SetAnchoredPosition(position / ScreenScale());
  // Moving the base centres the handle, so RefreshJoyStick must place the handle after the base.
  if (auto* rect = _handleRect.Get()) rect->SetAnchoredPosition(Vec2(0));
}

float JoyStickController::ScreenScale() const {
  const auto* rect = _joyStickRect.Get();
  // Tried again at each call until a canvas is found; meanwhile the scale is 1.
  if (!_canvas && rect) _canvas = rect->OwningCanvas();
  const auto* canvas = _canvas.Get();
  const float scale = canvas ? canvas->ScaleFactor() : 1.0f;
  // Callers divide by this, so zero or a negative scale must not get out.
  return scale > 0 ? scale : 1.0f;
}

}  // namespace Selvarin::Game::Character
