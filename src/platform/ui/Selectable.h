#pragma once
// The interactive widgets: buttons, toggles, sliders and input fields.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEvent.h"

namespace Platform::Ui {

/// Interactable flag and the pressed / disabled tint of a target graphic.
class Selectable : public Component, public PointerHandler {
 public:
  bool Interactable() const { return interactable_; }
  void SetInteractable(bool interactable);
  bool IsPressed() const { return pressed_; }
  /// The graphic tinted by the widget's state (by default the Graphic on the same object).
  void SetTargetGraphic(Graphic* graphic);

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEvent&) override;
  void OnPointerUp(const PointerEvent&) override;

 protected:
  void OnCreate() override;
  void OnDisable() override;
  void RefreshTint();

 private:
  Ref<Graphic> target_;
  bool interactable_ = true;
  bool pressed_ = false;
};

class Button final : public Selectable {
 public:
  UiEvent<> onClick;
  /// Clicks the button as a tap would (nothing when not interactable).
  void Press();
  void OnPointerClick(const PointerEvent&) override { Press(); }
};

class Toggle final : public Selectable {
 public:
  UiEvent<bool> onValueChanged;
  bool IsOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  /// Shown while the toggle is on.
  void SetCheckmark(Graphic* checkmark);
  void OnPointerClick(const PointerEvent&) override;

 protected:
  void OnCreate() override;

 private:
  void RefreshCheckmark();
  Ref<Graphic> checkmark_;
  bool isOn_ = false;
};

class Slider final : public Selectable {
 public:
  UiEvent<float> onValueChanged;
  float Value() const { return value_; }
  /// Clamped to [MinValue, MaxValue]; fires onValueChanged when the value changes.
  void SetValue(float value);
  void SetValueWithoutNotify(float value);
  float MinValue() const { return min_; }
  float MaxValue() const { return max_; }
  void SetRange(float min, float max);
  float NormalizedValue() const;
  /// The filled part (stretched from the left to the value) and the handle (placed at the value).
  void SetFillRect(RectTransform* fill);
  void SetHandleRect(RectTransform* handle);

  bool HandlesDrag() const override { return true; }
  bool DragsImmediately() const override { return true; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnDrag(const PointerEvent& e) override;

 protected:
  void OnCreate() override;

 private:
  void SetFromPointer(Vec2 position);
  void RefreshVisuals();
  Ref<RectTransform> fill_, handle_;
  float value_ = 0, min_ = 0, max_ = 1;
};

class InputField final : public Selectable {
 public:
  UiEvent<const std::string&> onValueChanged;
  UiEvent<const std::string&> onEndEdit;
  const std::string& GetText() const { return text_; }
  void SetText(std::string text);
  /// 0: no limit; counted in characters, not bytes.
  void SetCharacterLimit(int limit) { characterLimit_ = limit; }
  /// The label that shows the text, and the one shown while the text is empty.
  void SetTextComponent(Text* text);
  void SetPlaceholder(Graphic* placeholder);
  bool IsFocused() const;
  /// Takes the keyboard (what a tap on the field does).
  void Focus();
  /// Gives the keyboard up and fires onEndEdit.
  void EndEdit();

  void OnPointerClick(const PointerEvent&) override { Focus(); }

 protected:
  void OnCreate() override;
  void OnUpdate() override;
  void OnDisable() override;

 private:
  void RefreshLabel();
  Ref<Text> label_;
  Ref<Graphic> placeholder_;
  std::string text_;
  int characterLimit_ = 0;
  bool caretShown_ = false;
};

}  // namespace Platform::Ui
