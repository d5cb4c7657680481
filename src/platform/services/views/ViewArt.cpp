/*
 * Computes two small pictures in memory, pixel by pixel, and marks each changed once its pixels
 * are written. The first is a single column blended between two colours; the second takes its
 * opacity from the distance to two joined line segments.
 */
#include "platform/services/views/ViewArt.h"

#include <algorithm>
#include <cmath>

namespace Platform::ServiceViews {

std::shared_ptr<Ui::Picture> VerticalGradient(const Vec4& top, const Vec4& bottom) {
  constexpr int kRows = 64;
  auto picture = std::make_shared<Ui::Picture>(1, kRows);
  // Dividing by kRows - 1 makes row 0 exactly `top` and row 63 exactly `bottom`.
  for (int y = 0; y < kRows; ++y) picture->SetPixel(0, y, top + (bottom - top) * (float(y) / float(kRows - 1)));
  picture->MarkChanged();
  return picture;
}

namespace {
// Distance from p to the segment a-b.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  // Clamping keeps the nearest point on the segment, which rounds the stroke's ends. The points a
  // and b must differ, or this divides by zero.
  const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
  return glm::length(p - (a + ab * t));
}
}  // namespace

std::shared_ptr<Ui::Picture> TickMark() {
  constexpr int kSide = 96;
  constexpr float kHalfWidth = 0.075f;
  const Vec2 a{0.2f, 0.52f}, b{0.42f, 0.73f}, c{0.8f, 0.3f};  // top row first, like the pixels
  auto picture = std::make_shared<Ui::Picture>(kSide, kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const Vec2 p{(float(x) + 0.5f) / kSide, (float(y) + 0.5f) / kSide};
      const float d = std::min(SegmentDistance(p, a, b), SegmentDistance(p, b, c));
      // Distances are fractions of the side, so kSide turns them into pixels. At d = 0.075
      // coverage is 0.5, and it falls from 1 to 0 across one pixel.
      const float coverage = std::clamp((kHalfWidth - d) * kSide + 0.5f, 0.0f, 1.0f);
      if (coverage > 0) picture->SetPixel(x, y, {1, 1, 1, coverage});
    }
  picture->MarkChanged();
  return picture;
}

}  // namespace Platform::ServiceViews
