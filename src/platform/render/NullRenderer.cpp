/*
 * Draws nothing, yet Render still publishes the main camera's view with hasGpu off, so code that
 * reads CurrentView keeps working from the device's screen size. ViewOfMainCamera falls back to a
 * default pose and clip distances of 0.3 and 300 when there is no camera. WritePng saves RGBA
 * pixels and reports failure through its error text.
 */
#include <stb_image_write.h>

#include <fmt/format.h>

#include "platform/core/Device.h"
#include "platform/render/Renderer.h"

namespace Platform {

ViewState ViewOfMainCamera(int width, int height, CameraPose* pose) {
  CameraPose p;
  float nearClip = 0.3f, farClip = 300;
  if (Camera* cam = Camera::Main()) {
    p = cam->Pose();
    nearClip = cam->nearClip;
    farClip = cam->farClip;
  }
  if (pose) *pose = p;
  return MakeView(p, nearClip, farClip, width, height);
}

void NullRenderer::Render() {
  const DeviceFacts& facts = Device::Facts();
  ViewState view = ViewOfMainCamera(facts.screenWidth, facts.screenHeight);
  view.hasGpu = false;
  CurrentView() = view;
}

bool WritePng(const std::filesystem::path& file, int width, int height, const std::vector<uint8_t>& rgba,
              std::string& error) {
  // A 2x2 picture must hold exactly 16 bytes; the cast makes the product a size_t before it can
  // overflow an int.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<size_t>(width) * height * 4) {
    error = fmt::format("the picture is {}x{} but holds {} bytes", width, height, rgba.size());
    return false;
  }
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  if (!stbi_write_png(file.string().c_str(), width, height, 4, rgba.data(), width * 4)) {
    error = fmt::format("cannot write {}", file.string());
    return false;
  }
  return true;
}

}  // namespace Platform
