/*
 * Shows level and progress on a character's label and sets its rotation in the late update, after
 * the frame's ordinary movement.
 */
#include "characters/CanvasController.h"

#include <string>

#include "platform/core/Object.h"
#include "platform/render/Camera.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

namespace Selvarin::Game::Character {

void CanvasController::OnCreate() {
  _camera = Platform::Camera::Main();
  _startRotation = GetTransform().Rotation();
}

void CanvasController::SetLevelProgress(int level, float progress) {
  // The text changes only with the level, so steady progress costs no string.
  if (auto* text = levelText.Get(); text && level != _shownLevel) {
    text->SetText(std::to_string(level));
    // Recorded only once a text was really written, so a label assigned later still gets the
    // current level.
    _shownLevel = level;
  }
  if (auto* slider = levelSlider.Get()) slider->SetValue(progress);
}

void CanvasController::OnLateUpdate() {
  Platform::Transform& t = GetTransform();
  if (isCanvasInWorldSpace)
    if (auto* camera = _camera.Get()) t.SetRotation(Platform::LookRotation(camera->GetTransform().Forward()));
  // Runs last, so the starting rotation wins when both flags are set.
  if (stopRotatingWithParent) t.SetRotation(_startRotation);
}

}  // namespace Selvarin::Game::Character
