#pragma once
// Short ways to build UI trees in scene builders: each makes an object with a RectTransform
// and the widget's parts, and returns the widget.
#include <string>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Platform::Ui {

/// A rectangle that fills its parent.
inline constexpr RectDef kStretch{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .pivot = {0.5f, 0.5f}, .position = {0, 0}, .size = {0, 0}};

/// A canvas object (root, or under `parent` for world panels).
Canvas& CreateCanvas(Scene& scene, std::string name, const CanvasDef& def = {}, const RectDef& rect = {},
                     Transform* parent = nullptr);
/// An empty element (a group or a layout box).
RectTransform& CreateElement(Transform& parent, std::string name, const RectDef& rect);
Image& CreateImage(Transform& parent, std::string name, const RectDef& rect, const ImageDef& image = {});
Text& CreateText(Transform& parent, std::string name, const RectDef& rect, const TextDef& text);

struct ButtonDef {
  std::string label;
  ImageDef background{.color = {0.22f, 0.6f, 0.96f, 1}, .cornerRadius = 36};
  TextDef text{.fontSize = 56, .color = {1, 1, 1, 1}};
};
/// A rounded button with a centred label (the label is the first child).
Button& CreateButton(Transform& parent, std::string name, const RectDef& rect, const ButtonDef& def);

struct SliderDef {
  Vec4 track{0.85f, 0.87f, 0.92f, 1};
  Vec4 fill{0.3f, 0.78f, 0.45f, 1};
  Vec4 handle{1, 1, 1, 1};
  float value = 0;
};
/// A horizontal slider with a track, a fill and a round handle.
Slider& CreateSlider(Transform& parent, std::string name, const RectDef& rect, const SliderDef& def = {});

struct ToggleDef {
  Vec4 box{0.85f, 0.87f, 0.92f, 1};
  Vec4 check{0.3f, 0.78f, 0.45f, 1};
  bool isOn = false;
};
Toggle& CreateToggle(Transform& parent, std::string name, const RectDef& rect, const ToggleDef& def = {});

struct InputFieldDef {
  std::string placeholder;
  Vec4 background{1, 1, 1, 1};
  float fontSize = 48;
};
InputField& CreateInputField(Transform& parent, std::string name, const RectDef& rect, const InputFieldDef& def = {});

/// A vertical scroll list; add the rows under its Content().
ScrollList& CreateScrollList(Transform& parent, std::string name, const RectDef& rect, float spacing = 0);

}  // namespace Platform::Ui
