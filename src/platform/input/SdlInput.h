#pragma once
// The desktop and phone source: SDL mouse, finger and keyboard events into the input system.
// The left mouse button acts as finger 0; SDL's own mouse events made from touches are skipped.
union SDL_Event;

namespace Platform {

class InputSystem;

/// Feeds one SDL event to `input` (ignores events it has no use for).
void HandleSdlEvent(InputSystem& input, const SDL_Event& event);

}  // namespace Platform
