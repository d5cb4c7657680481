/*
 * Turns SDL mouse, touch, text and key events into calls on the input system, one event at a time.
 * A position is first brought into screen pixels with the origin at the bottom left, and a touch
 * also gets a small finger number. That number comes from a table which lives as long as the
 * process, so the down, motion and up events of one finger must all pass through here, in order.
 */
#include "platform/input/SdlInput.h"

#include <SDL.h>

#include <vector>

#include "platform/core/Device.h"
#include "platform/input/InputSystem.h"

namespace Platform {

namespace {

// Window points (origin top-left) to screen pixels (origin bottom-left).
Vec2 FromWindow(Uint32 windowId, int x, int y) {
  // With a 400 x 800 point window on an 800 x 1600 pixel screen both factors are 2, so the point
  // (100, 200) becomes (200, 1200). An unknown window keeps the screen size and a factor of 1.
  const auto& facts = Device::Facts();
  int w = facts.screenWidth, h = facts.screenHeight;
  if (SDL_Window* window = SDL_GetWindowFromID(windowId)) SDL_GetWindowSize(window, &w, &h);
  const float sx = w > 0 ? float(facts.screenWidth) / float(w) : 1.0f;
  const float sy = h > 0 ? float(facts.screenHeight) / float(h) : 1.0f;
  return {float(x) * sx, float(facts.screenHeight) - float(y) * sy};
}

// SDL finger ids are large numbers; the game wants small ones. Finger 0 is the mouse, so
// touch-screen fingers take the lowest free id from 0 up (a phone has no mouse).
int FingerSlot(SDL_FingerID id, bool release) {
  // A slot holding -1 is free. Fingers A and B get 0 and 1; when A lifts, slot 0 is freed but
  // still returned for its up event, and the next new finger gets 0.
  static std::vector<SDL_FingerID> slots;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == id) {
      if (release) slots[i] = -1;
      return static_cast<int>(i);
    }
  if (release) return -1;
  for (size_t i = 0; i < slots.size(); ++i)
    if (slots[i] == -1) {
      slots[i] = id;
      return static_cast<int>(i);
    }
  slots.push_back(id);
  return static_cast<int>(slots.size() - 1);
}

}  // namespace

void HandleSdlEvent(InputSystem& input, const SDL_Event& e) {
  const auto& facts = Device::Facts();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return;
      input.InjectTouch(0, e.type == SDL_MOUSEBUTTONDOWN ? PointerAction::Down : PointerAction::Up,
                        FromWindow(e.button.windowID, e.button.x, e.button.y));
      return;
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return;
      const Vec2 p = FromWindow(e.motion.windowID, e.motion.x, e.motion.y);
      if (e.motion.state & SDL_BUTTON_LMASK)
        input.InjectTouch(0, PointerAction::Move, p);
      else
        input.InjectMouseMove(p);
      return;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      const bool up = e.type == SDL_FINGERUP;
      const int finger = FingerSlot(e.tfinger.fingerId, up);
      if (finger < 0) return;
      // SDL gives touch positions as fractions of the window from 0 to 1, so they need no
      // point-to-pixel factor.
      const Vec2 p{e.tfinger.x * facts.screenWidth, (1.0f - e.tfinger.y) * facts.screenHeight};
      const PointerAction action = e.type == SDL_FINGERDOWN ? PointerAction::Down
                                   : up                     ? PointerAction::Up
                                                            : PointerAction::Move;
      input.InjectTouch(finger, action, p);
      return;
    }
    case SDL_TEXTINPUT:
      input.InjectText(e.text.text);
      return;
    case SDL_KEYDOWN:
      if (e.key.keysym.sym == SDLK_BACKSPACE) input.InjectKey(Key::Backspace);
      if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) input.InjectKey(Key::Return);
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) input.InjectKey(Key::Escape);
      return;
    default:
      return;
  }
}

}  // namespace Platform
