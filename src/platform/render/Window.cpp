/*
 * Opens an SDL window with a GL context, publishes its size and density as device facts, and
 * passes SDL's events on. The constructor works in a fixed order: video system, context
 * attributes, window, context, then the first size refresh. After that, size events picked up by
 * the pump repeat the refresh.
 */
#include "platform/render/Window.h"

#include <stdexcept>

#include <SDL.h>
#include <fmt/format.h>

#include "platform/core/Device.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace Platform {

namespace {

// SDL reads these attributes when it creates the window and context, so this must run before both.
// The reset clears whatever an earlier window asked for.
void AskForContext(bool gles) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
}

}  // namespace

Window::Window(const WindowOptions& options) : gles_(options.gles), headlessScreen_(options.headlessScreen) {
  // SDL counts subsystem starts, so this one is matched by one quit, either in the failure path
  // below or in the destructor.
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    throw std::runtime_error(fmt::format("cannot start the video system: {}", SDL_GetError()));
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // a touch is not also a mouse click
  AskForContext(gles_);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (options.hidden) flags |= SDL_WINDOW_HIDDEN;
  int width = options.width, height = options.height;
  SDL_DisplayMode desktop;
  // Without a window manager (Xvfb, a bare X server) nobody grows the window to the screen, and
  // SDL would report a full-screen drawable while the real window keeps its first size.
  if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0) width = desktop.w, height = desktop.h;
  window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (window_) context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    // Copied before the clean-up, since further SDL calls may replace the error text. The clean-up
    // is done by hand because a constructor that throws never reaches the destructor.
    const std::string reason = SDL_GetError();
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw std::runtime_error(fmt::format("cannot open a window with a GL {} context: {}",
                                         gles_ ? "ES 3.0" : "3.3 core", reason));
  }
  SDL_GL_MakeCurrent(window_, context_);
  // A driver may refuse vsync; the window then runs with an interval of 0 instead of failing.
  if (SDL_GL_SetSwapInterval(options.vsync ? 1 : 0) != 0 && options.vsync) SDL_GL_SetSwapInterval(0);
  RefreshSize();
  Debug::Log("Window {}x{} (drawable {}x{}), GL {}", options.width, options.height, drawableWidth_, drawableHeight_,
             gles_ ? "ES 3.0" : "3.3 core");
}

Window::~Window() {
  // The context goes before the window it was created for, and both before the video system stops.
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  // The last SDL user also lets SDL free what it holds for the whole process (its D-Bus link).
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

void Window::AddEventListener(std::function<void(const SDL_Event&)> listener) {
  listeners_.push_back(std::move(listener));
}

void Window::RefreshSize() {
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  DeviceFacts& facts = Device::MutableFacts();
  // A default DeviceFacts supplies the fixed screen. The drawable size above is still the real
  // one, so drawing can fill the actual window.
  if (headlessScreen_) {
    const DeviceFacts headless;
    facts.screenWidth = headless.screenWidth;
    facts.screenHeight = headless.screenHeight;
    facts.dotsPerInch = headless.dotsPerInch;
    return;
  }
  facts.screenWidth = drawableWidth_;
  facts.screenHeight = drawableHeight_;
  float ddpi = 0;
  const int display = SDL_GetWindowDisplayIndex(window_);
  // When the display or its DPI is unknown, dotsPerInch keeps its previous value.
  if (display >= 0 && SDL_GetDisplayDPI(display, &ddpi, nullptr, nullptr) == 0 && ddpi > 0) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    // The display's DPI is in window points; high-DPI drawables have more pixels per point.
    facts.dotsPerInch = ddpi * (w > 0 ? static_cast<float>(drawableWidth_) / w : 1.0f);
  }
}

void Window::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // The Exists checks let a window pump events with no engine running.
    if (e.type == SDL_QUIT && Engine::Exists()) Engine::Current().RequestQuit();
    if (e.type == SDL_WINDOWEVENT &&
        (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
      RefreshSize();
    if (e.type == SDL_APP_WILLENTERBACKGROUND && Engine::Exists()) Engine::Current().NotifyApplicationPause(true);
    if (e.type == SDL_APP_DIDENTERFOREGROUND && Engine::Exists()) Engine::Current().NotifyApplicationPause(false);
    // Listeners run last, in the order they were added, so they see the refreshed size. None may
    // add another from inside its call, as growing the vector would invalidate this loop.
    for (auto& listener : listeners_) listener(e);
  }
}

void Window::SwapBuffers() { SDL_GL_SwapWindow(window_); }

}  // namespace Platform
