#pragma once
// Small procedural pictures shared by the service views.
#include <memory>

#include "platform/core/Math.h"
#include "platform/ui/Picture.h"

namespace Platform::ServiceViews {

/// A one-pixel-wide picture fading from `top` to `bottom`; stretched, it fills a panel smoothly.
std::shared_ptr<Ui::Picture> VerticalGradient(const Vec4& top, const Vec4& bottom);
/// A white tick with soft edges on a clear ground, to be tinted by the image colour.
std::shared_ptr<Ui::Picture> TickMark();

}  // namespace Platform::ServiceViews
