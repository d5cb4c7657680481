#pragma once
// The UI fixture drawing for real: a hidden 540x960 window with a GL 3.3 core context. Skips
// without a display (scripts/test starts Xvfb).
#include <SDL.h>
#include <epoxy/gl.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <vector>

#include "platform/ui/UiFixture.h"
#include "platform/core/View.h"

namespace Testing {

class UiDrawTest : public UiTest {
 protected:
  static constexpr int kW = 540, kH = 960;

  void SetUp() override {
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display (scripts/test starts Xvfb)";
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    window_ = SDL_CreateWindow("ui test", 0, 0, kW, kH, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    context_ = SDL_GL_CreateContext(window_);
    ASSERT_NE(context_, nullptr) << SDL_GetError();
    Platform::CurrentView() = {.width = kW, .height = kH, .hasGpu = true};
  }
  void TearDown() override {
    Platform::CurrentView().hasGpu = false;
    GetEngine().RemoveSystem(ui);
    ui.~UiSystem();  // GL objects go while the context lives
    new (&ui) Platform::Ui::UiSystem();
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  /// One frame drawn over `background`; the pixels, bottom row first, also saved to `png` if given.
  std::vector<uint8_t> DrawFrame(const Platform::Vec4& background, const char* png = nullptr) {
    glViewport(0, 0, kW, kH);
    glClearColor(background.r, background.g, background.b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    RunFrames(1);
    std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    if (png) {
      stbi_flip_vertically_on_write(1);
      stbi_write_png(png, kW, kH, 4, pixels.data(), kW * 4);
    }
    return pixels;
  }
  static const uint8_t* At(const std::vector<uint8_t>& px, Platform::Vec2 p) {
    return &px[(size_t(p.y) * kW + size_t(p.x)) * 4];
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
};

}  // namespace Testing
