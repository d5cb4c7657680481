/*
 * Implements the widgets on a shared base that tracks the interactable and pressed state and tints
 * a graphic to match. Clicks, drags and typing go through the same setters as code does: these
 * store the value, refresh the visuals and then notify if it changed, so a listener finds the
 * widget up to date. The input field also depends on the event system, which holds the focus, and
 * reads the keyboard in its own update while focused.
 */
#include "platform/ui/Selectable.h"

#include <algorithm>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/ui/EventSystem.h"

namespace Platform::Ui {

namespace {
const Vec4 kNormal{1, 1, 1, 1};
const Vec4 kPressed{0.8f, 0.8f, 0.8f, 1};
const Vec4 kDisabled{0.75f, 0.75f, 0.75f, 0.55f};

// Counts the bytes that start a UTF-8 character, skipping continuation bytes (10xxxxxx): "é" is C3
// A9 and counts as one.
size_t CodepointCount(const std::string& s) {
  return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
}  // namespace

// ---- Selectable ----

void Selectable::OnCreate() {
  // A target set before creation is kept.
  if (!target_) target_ = GetObject().GetComponent<Graphic>();
  RefreshTint();
}

void Selectable::OnDisable() {
  // Without this, a widget disabled under a finger could come back still tinted as pressed if no
  // pointer-up reached it.
  pressed_ = false;
  RefreshTint();
}

void Selectable::SetInteractable(bool interactable) {
  interactable_ = interactable;
  if (!interactable) pressed_ = false;
  RefreshTint();
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
  // The old graphic would otherwise keep the pressed or disabled tint, as nothing here updates it
  // again.
  if (Graphic* old = target_.Get()) old->SetTint(kNormal);
  target_ = graphic;
  RefreshTint();
}

void Selectable::RefreshTint() {
  if (Graphic* g = target_.Get()) g->SetTint(!interactable_ ? kDisabled : pressed_ ? kPressed : kNormal);
}

void Selectable::OnPointerDown(const PointerEvent&) {
  pressed_ = interactable_;
  RefreshTint();
}

void Selectable::OnPointerUp(const PointerEvent&) {
  pressed_ = false;
  RefreshTint();
}

// ---- Button ----

void Button::Press() {
  if (Interactable() && IsActiveAndEnabled()) onClick.Invoke();
}

// ---- Toggle ----

void Toggle::OnCreate() {
  Selectable::OnCreate();
  RefreshCheckmark();
}

void Toggle::SetIsOn(bool on) {
  // This also ends the loop when a listener writes the same state back.
  if (on == isOn_) return;
  SetIsOnWithoutNotify(on);
  onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  RefreshCheckmark();
}

void Toggle::SetCheckmark(Graphic* checkmark) {
  checkmark_ = checkmark;
  RefreshCheckmark();
}

void Toggle::RefreshCheckmark() {
  if (Graphic* g = checkmark_.Get()) g->SetEnabled(isOn_);
}

void Toggle::OnPointerClick(const PointerEvent&) {
  if (Interactable()) SetIsOn(!isOn_);
}

// ---- Slider ----

void Slider::OnCreate() {
  Selectable::OnCreate();
  RefreshVisuals();
}

void Slider::SetRange(float min, float max) {
  // Ordering the bounds meets the precondition of std::clamp. A value outside the new range moves
  // and notifies: 5 becomes 3 when the range shrinks to 0..3.
  min_ = std::min(min, max);
  max_ = std::max(min, max);
  SetValue(value_);
}

float Slider::NormalizedValue() const { return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0; }

void Slider::SetValue(float value) {
  const float old = value_;
  SetValueWithoutNotify(value);
  // Compares after clamping, so setting 12 on a 0..10 slider that is already at 10 fires nothing.
  if (value_ != old) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float value) {
  value_ = std::clamp(value, min_, max_);
  RefreshVisuals();
}

void Slider::SetFillRect(RectTransform* fill) {
  fill_ = fill;
  RefreshVisuals();
}

void Slider::SetHandleRect(RectTransform* handle) {
  handle_ = handle;
  RefreshVisuals();
}

void Slider::RefreshVisuals() {
  const float t = NormalizedValue();
  // Only the horizontal anchors move: at 0.25 the fill's anchors span the left quarter of its
  // parent, while both handle anchors sit at 0.25, so the handle keeps its width.
  if (RectTransform* f = fill_.Get()) f->SetAnchors({0, f->AnchorMin().y}, {t, f->AnchorMax().y});
  if (RectTransform* h = handle_.Get()) h->SetAnchors({t, h->AnchorMin().y}, {t, h->AnchorMax().y});
}

void Slider::SetFromPointer(Vec2 position) {
  if (!Interactable()) return;
  const auto* rect = GetObject().GetComponent<RectTransform>();
  if (!rect) return;
  // A drag may leave the slider, so the fraction is clamped. With a range of 10..20, a finger at
  // 0.3 gives 13.
  const float t = std::clamp(NormalizedPoint(rect->ScreenRect(), position).x, 0.0f, 1.0f);
  SetValue(min_ + (max_ - min_) * t);
}

void Slider::OnPointerDown(const PointerEvent& e) {
  Selectable::OnPointerDown(e);
  SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEvent& e) { SetFromPointer(e.position); }

// ---- InputField ----

void InputField::OnCreate() {
  Selectable::OnCreate();
  RefreshLabel();
}

void InputField::SetText(std::string text) {
  if (text == text_) return;
  text_ = std::move(text);
  RefreshLabel();
  onValueChanged.Invoke(text_);
}

void InputField::SetTextComponent(Text* text) {
  label_ = text;
  RefreshLabel();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
  placeholder_ = placeholder;
  RefreshLabel();
}

bool InputField::IsFocused() const {
  EventSystem* events = EventSystem::Current();
  return events && events->Focused() == this;
}

void InputField::Focus() {
  if (!Interactable()) return;
  if (EventSystem* events = EventSystem::Current()) events->SetFocused(this);
  RefreshLabel();
}

void InputField::EndEdit() {
  EventSystem* events = EventSystem::Current();
  if (!events || events->Focused() != this) return;
  // Focus is dropped before the event fires, so a listener that disables the field or calls
  // EndEdit again stops at the check above, and the event is not repeated.
  events->SetFocused(nullptr);
  RefreshLabel();
  onEndEdit.Invoke(text_);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  EndEdit();
}

void InputField::OnUpdate() {
  if (!IsFocused()) {
    // Focus can move to another field without EndEdit here; this removes the caret left in the
    // label.
    if (caretShown_) RefreshLabel();
    return;
  }
  // Edits go to a copy, so a frame with several keys gives at most one change event.
  std::string text = text_;
  if (Input::GetKeyDown(Key::Backspace) && !text.empty()) {
    // With "aé" (61 C3 A9), cut starts at 2, steps back to 1, and "a" remains.
    size_t cut = text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // a whole character
    text.erase(cut);
  }
  for (const char c : Input::InputString()) {
    // Add whole characters only while under the limit.
    const bool starts = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    // The limit is tested only where a character starts, so the bytes of an accepted character are
    // not split. At the limit, the rest of this frame's input is dropped.
    if (starts && characterLimit_ > 0 && CodepointCount(text) >= static_cast<size_t>(characterLimit_)) break;
    text.push_back(c);
  }
  // Must come before the Return check, so that onEndEdit carries what was typed in the same frame.
  SetText(std::move(text));
  if (Input::GetKeyDown(Key::Return)) {
    EndEdit();
    return;
  }
  // The caret is on for half a second and off for the next: 3.2 s gives 6 (shown), 3.6 s gives 7
  // (hidden).
  const bool caret = static_cast<int>(Time::RealTime() * 2) % 2 == 0;
  if (caret != caretShown_) RefreshLabel();
}

void InputField::RefreshLabel() {
  const bool focused = IsFocused();
  caretShown_ = focused && static_cast<int>(Time::RealTime() * 2) % 2 == 0;
  // The caret is added to the label only; text_ does not contain it.
  if (Text* label = label_.Get()) label->SetText(caretShown_ ? text_ + "|" : text_);
  if (Graphic* p = placeholder_.Get()) p->SetEnabled(text_.empty() && !focused);
}

}  // namespace Platform::Ui
