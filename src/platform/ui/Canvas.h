#pragma once
// A canvas is the root of a UI tree: a screen overlay scaled from the 1080×1920 reference,
// or a world-space panel (head and box labels) that turns to face the camera.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"

namespace Platform::Ui {

enum class RenderMode { ScreenOverlay, WorldSpace };

struct CanvasDef {
  RenderMode mode = RenderMode::ScreenOverlay;
  int sortOrder = 0;                       // higher draws on top and is hit first
  Vec2 referenceResolution{1080, 1920};
  float matchWidthOrHeight = 0.5f;         // 0 follows the width, 1 the height
  float worldUnitsPerUnit = 0.01f;         // world space: size of one canvas unit in the world
  bool faceCamera = true;                  // world space: turn to look along the camera
};

class Canvas final : public Component {
 public:
  explicit Canvas(const CanvasDef& def = {}) : def_(def) {}
  ~Canvas() override;

  RenderMode Mode() const { return def_.mode; }
  int SortOrder() const { return def_.sortOrder; }
  void SetSortOrder(int order) { def_.sortOrder = order; }
  bool FacesCamera() const { return def_.faceCamera; }
  void SetFaceCamera(bool face) { def_.faceCamera = face; }
  const CanvasDef& Def() const { return def_; }

  /// Screen pixels per canvas unit for the current screen (1 in world space).
  float ScaleFactor() const;
  /// The canvas's own rectangle: the whole screen in pixels for overlays, its size in canvas units
  /// (centred on its pivot at the origin) in world space.
  Rect RootRect() const;
  /// Canvas units to world positions (world space; the camera turn included when facing it).
  Mat4 WorldMatrix() const;

  /// Enabled canvases on active objects, lowest sort order first (draw order).
  static const std::vector<Canvas*>& ActiveCanvases();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  CanvasDef def_;
};

}  // namespace Platform::Ui
