#pragma once
// The SDL window with its GL context (3.3 core on desktop, ES 3.0 on phones) and the event pump.
#include <functional>
#include <string>
#include <vector>

union SDL_Event;
struct SDL_Window;

namespace Platform {

struct WindowOptions {
  std::string title = "Dumbbell Dash";
  int width = 540;  // portrait by default
  int height = 960;
  bool fullscreen = false;
  bool hidden = false;  // tests and screenshots may keep it off screen
  bool gles = false;    // ask for an ES 3.0 context, as phones have
  bool vsync = true;
  /// The device facts keep the headless screen (540x960 at 96 dpi) whatever size the window
  /// has: the game lays out and steers exactly as a headless replay does, drawn scaled.
  bool headlessScreen = false;
};

class Window {
 public:
  /// Opens the window; throws std::runtime_error with SDL's reason when it cannot.
  explicit Window(const WindowOptions& options = {});
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Every SDL event reaches the listeners (touch and mouse input, text entry ...).
  void AddEventListener(std::function<void(const SDL_Event&)> listener);
  /// Drains SDL's queue: quit asks the engine to stop, size changes update the device facts.
  void PumpEvents();
  void SwapBuffers();
  int DrawableWidth() const { return drawableWidth_; }
  int DrawableHeight() const { return drawableHeight_; }
  bool IsGles() const { return gles_; }
  SDL_Window* Handle() const { return window_; }

 private:
  void RefreshSize();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool gles_ = false;
  bool headlessScreen_ = false;
  int drawableWidth_ = 0;
  int drawableHeight_ = 0;
  std::vector<std::function<void(const SDL_Event&)>> listeners_;
};

}  // namespace Platform
