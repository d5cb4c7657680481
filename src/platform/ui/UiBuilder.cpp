/*
 * Builds each widget as one object: the RectTransform goes on first, then the graphic, and
 * composite widgets get child images and texts that are handed to the controlling component at the
 * end. That component sits on the widget's outermost object, so the returned reference leads back
 * to the named object. Corner radii and the sizes of inner parts are worked out once from
 * rect.size, so sliders, toggles and input fields need a rectangle whose size holds real lengths,
 * not one stretched by its anchors with size zero.
 */
#include "platform/ui/UiBuilder.h"

namespace Platform::Ui {

namespace {
// Takes the scene from the parent, so a child ends up in the same scene as the tree it joins.
Object& NewChild(Transform& parent, std::string name) {
  return parent.GetObject().GetScene().CreateObject(std::move(name), &parent);
}
}  // namespace

Canvas& CreateCanvas(Scene& scene, std::string name, const CanvasDef& def, const RectDef& rect, Transform* parent) {
  Object& o = scene.CreateObject(std::move(name), parent);
  o.AddComponent<RectTransform>(rect);
  return o.AddComponent<Canvas>(def);
}

RectTransform& CreateElement(Transform& parent, std::string name, const RectDef& rect) {
  return NewChild(parent, std::move(name)).AddComponent<RectTransform>(rect);
}

Image& CreateImage(Transform& parent, std::string name, const RectDef& rect, const ImageDef& image) {
  Object& o = NewChild(parent, std::move(name));
  o.AddComponent<RectTransform>(rect);
  return o.AddComponent<Image>(image);
}

Text& CreateText(Transform& parent, std::string name, const RectDef& rect, const TextDef& text) {
  Object& o = NewChild(parent, std::move(name));
  o.AddComponent<RectTransform>(rect);
  return o.AddComponent<Text>(text);
}

Button& CreateButton(Transform& parent, std::string name, const RectDef& rect, const ButtonDef& def) {
  Image& background = CreateImage(parent, std::move(name), rect, def.background);
  // The caller's text style is copied because def is const. def.label then replaces the copy's
  // text, so anything set in def.text.text is ignored.
  TextDef label = def.text;
  label.text = def.label;
  CreateText(background.GetTransform(), "Label", kStretch, label);
  return background.GetObject().AddComponent<Button>();
}

Slider& CreateSlider(Transform& parent, std::string name, const RectDef& rect, const SliderDef& def) {
  RectTransform& root = CreateElement(parent, std::move(name), rect);
  // The other sizes follow from this height. With h = 100 the track is 36 high with radius 18, the
  // handle is a circle 100 across, and its centre is 60 across, which leaves a ring 20 wide.
  const float h = rect.size.y;
  // An invisible hit area over the whole slider, so a touch anywhere on it moves the value.
  Image& hit = root.GetObject().AddComponent<Image>(ImageDef{.color = {0, 0, 0, 0}});
  // The anchors span the full width, so size.x = 0 means as wide as the slider; vertically they
  // meet at the middle, so size.y is the height itself.
  const RectDef track{.anchorMin = {0, 0.5f}, .anchorMax = {1, 0.5f}, .size = {0, h * 0.36f}};
  CreateImage(root.GetTransform(), "Track", track, {.color = def.track, .cornerRadius = h * 0.18f, .raycastTarget = false});
  // Both anchors and the pivot lie on the left edge, so the fill starts with no width and widens
  // to the right.
  Image& fill = CreateImage(root.GetTransform(), "Fill", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .pivot = {0, 0.5f}, .size = {0, h * 0.36f}},
                            {.color = def.fill, .cornerRadius = h * 0.18f, .raycastTarget = false});
  // A ring in the fill colour round a light centre, so the handle shows on light and dark panels.
  Image& handle = CreateImage(root.GetTransform(), "Handle", {.anchorMin = {0, 0.5f}, .anchorMax = {0, 0.5f}, .size = {h, h}},
                              {.color = def.fill, .cornerRadius = h * 0.5f, .raycastTarget = false});
  // A child of the handle, so it moves along with it.
  CreateImage(handle.GetTransform(), "Centre", {.size = {h * 0.6f, h * 0.6f}},
              {.color = def.handle, .cornerRadius = h * 0.3f, .raycastTarget = false});
  Slider& slider = root.GetObject().AddComponent<Slider>();
  slider.SetTargetGraphic(&handle);
  slider.SetFillRect(fill.GetObject().GetComponent<RectTransform>());
  slider.SetHandleRect(handle.GetObject().GetComponent<RectTransform>());
  // Set last, once the fill and handle are connected.
  slider.SetValueWithoutNotify(def.value);
  (void)hit;
  return slider;
}

Toggle& CreateToggle(Transform& parent, std::string name, const RectDef& rect, const ToggleDef& def) {
  // The shorter edge keeps the check mark square in an oblong box: 120 by 80 gives a side of 80
  // and a mark of 48 by 48.
  const float side = std::min(rect.size.x, rect.size.y);
  Image& box = CreateImage(parent, std::move(name), rect, {.color = def.box, .cornerRadius = side * 0.25f});
  Image& check = CreateImage(box.GetTransform(), "Checkmark", {.size = {side * 0.6f, side * 0.6f}},
                             {.color = def.check, .cornerRadius = side * 0.15f, .raycastTarget = false});
  Toggle& toggle = box.GetObject().AddComponent<Toggle>();
  toggle.SetCheckmark(&check);
  toggle.SetIsOnWithoutNotify(def.isOn);
  return toggle;
}

InputField& CreateInputField(Transform& parent, std::string name, const RectDef& rect, const InputFieldDef& def) {
  Image& background = CreateImage(parent, std::move(name), rect, {.color = def.background, .cornerRadius = rect.size.y * 0.2f});
  // With stretched anchors a negative size shrinks the area: a 400 by 100 field leaves 352 by 84
  // for the text.
  const RectDef inset{.anchorMin = {0, 0}, .anchorMax = {1, 1}, .size = {-48, -16}};
  Text& placeholder = CreateText(background.GetTransform(), "Placeholder", inset,
                                 {.text = def.placeholder, .fontSize = def.fontSize, .color = {0.55f, 0.57f, 0.62f, 1},
                                  .alignment = TextAnchor::MiddleLeft, .wrap = false});
  // Shares the placeholder's inset, font size and alignment, so typed text starts where the
  // placeholder did.
  Text& label = CreateText(background.GetTransform(), "Text", inset,
                           {.fontSize = def.fontSize, .alignment = TextAnchor::MiddleLeft, .wrap = false});
  InputField& field = background.GetObject().AddComponent<InputField>();
  field.SetTextComponent(&label);
  field.SetPlaceholder(&placeholder);
  return field;
}

ScrollList& CreateScrollList(Transform& parent, std::string name, const RectDef& rect, float spacing) {
  // The list's own image catches drags between the rows.
  Image& viewport = CreateImage(parent, std::move(name), rect, {.color = {0, 0, 0, 0}});
  // The content is a child of the viewport but stays a separate element, which lets the list move
  // the rows without moving its own touch area.
  RectTransform& content = CreateElement(viewport.GetTransform(), "Content", {});
  ScrollList& list = viewport.GetObject().AddComponent<ScrollList>(spacing);
  list.SetContent(&content);
  return list;
}

}  // namespace Platform::Ui
