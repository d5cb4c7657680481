#pragma once
// The label over a character's head: its level and the progress towards the next one, and with
// colour marks on, the shape of its colour.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace Platform {
class Camera;
namespace Ui {
class Image;
class Slider;
class Text;
}  // namespace Ui
}  // namespace Platform

namespace Selvarin::Game::Character {

enum class CanvasType { Head = 0, Ground = 1 };

class CanvasController final : public Platform::Component {
 public:
  /// The level's number on the label and `progress` (0..1, clamped by the slider) on the bar.
  void SetLevelProgress(int level, float progress);
  void GameFinished() {}

  Platform::Ref<Platform::Ui::Text> levelText;
  Platform::Ref<Platform::Ui::Slider> levelSlider;
  Platform::Ref<Platform::Ui::Image> colorMark;
  bool isCanvasInWorldSpace = false;
  bool stopRotatingWithParent = false;
  bool setColorsFromPlayer = false;

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  Platform::Ref<Platform::Camera> _camera;
  Platform::Quat _startRotation{1, 0, 0, 0};
  int _shownLevel = -1;
};

}  // namespace Selvarin::Game::Character
