#pragma once
// The world's back ends. Both fill Platform::CurrentView() from the main camera in Render()
// (frame phase 6) before the canvases draw; the GL one also draws and shows the frame.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/Camera.h"

namespace Platform {

class Window;

/// The view the main camera gives on a drawable of this size (a default view without one).
ViewState ViewOfMainCamera(int width, int height, CameraPose* pose = nullptr);

/// Headless: nothing is drawn, but cameras, views and screen conversions work as with a GPU.
class NullRenderer final : public EngineSystem {
 public:
  void Render() override;
};

class GlRenderer final : public EngineSystem {
 public:
  /// Compiles the shaders on the window's context; throws std::runtime_error on failure.
  explicit GlRenderer(Window& window);
  ~GlRenderer() override;

  /// Saves frame number `frame` (Time::FrameCount) as a PNG before it is shown.
  void RequestScreenshot(std::filesystem::path file, uint64_t frame);
  bool ScreenshotSaved() const { return screenshotSaved_; }
  /// Why the screenshot could not be saved; empty when it was or none was due.
  const std::string& ScreenshotError() const { return screenshotError_; }
  /// Off: frames are neither drawn nor shown, but the view still follows the main camera, so
  /// screen conversions and the UI's hit tests work as when drawn (a tool that wants only some
  /// frames spares the GPU the rest). On by default.
  void SetDrawing(bool drawing) { drawing_ = drawing; }
  /// The drawn frame's pixels, RGBA rows from the top (before it is shown).
  std::vector<uint8_t> ReadPixels(int& width, int& height) const;

  void PollInput() override;
  void Render() override;
  void FrameEnd() override;

 private:
  struct Gl;
  Window& window_;
  std::unique_ptr<Gl> gl_;
  std::filesystem::path screenshotFile_;
  uint64_t screenshotFrame_ = 0;
  bool screenshotSaved_ = false;
  std::string screenshotError_;
  bool drawing_ = true;
  bool drawn_ = false;  // this frame was drawn
};

/// Writes RGBA pixels (rows from the top) as a PNG; false with a reason on failure.
bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error);

}  // namespace Platform
