#include "platform/services/views/ViewArt.h"

namespace Platform::ServiceViews {

std::shared_ptr<Ui::Picture> VerticalGradient(const Vec4& top, const Vec4& bottom) {
  constexpr int kRows = 64;
  auto picture = std::make_shared<Ui::Picture>(1, kRows);
  for (int y = 0; y < kRows; ++y) picture->SetPixel(0, y, top + (bottom - top) * (float(y) / float(kRows - 1)));
  picture->MarkChanged();
  return picture;
}

}  // namespace Platform::ServiceViews
