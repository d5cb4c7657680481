#pragma once
// The main camera, which the view is drawn from, and the follow cameras of the camera rig:
// exactly one follow camera drives the view, and the main camera eases over to a new one.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/View.h"
#include "platform/render/Mesh.h"

namespace Platform {

class FollowCamera;
class Object;

/// A camera pose with its lens.
struct CameraPose {
  Vec3 position{0};
  Quat rotation{1, 0, 0, 0};
  float fieldOfView = 60;
};

/// View and projection for a pose on a drawable of `width` x `height` pixels. The view is
/// mirrored in x so that +x shows on the right when looking along +z.
ViewState MakeView(const CameraPose& pose, float nearClip, float farClip, int width, int height);

class Camera : public Component {
 public:
  /// The camera the world is drawn from: the latest enabled one, or null.
  static Camera* Main();

  /// Screen pixel (origin bottom-left) and distance in front of the camera of a world point.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  /// World ray through a screen pixel (origin bottom-left); returns the direction.
  Vec3 ScreenPointToRayDirection(const Vec2& screen) const;
  /// The view this camera gives on a drawable of this size.
  ViewState ComputeView(int width, int height) const;
  CameraPose Pose() const;
  /// True while the ease towards a newly active follow camera runs.
  bool IsBlending() const { return blendElapsed_ < blendSeconds; }

  float fieldOfView = 60;  // vertical, degrees
  float nearClip = 0.3f;
  float farClip = 300;
  float blendSeconds = 1.0f;  // the ease from one follow camera to the next

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnLateUpdate() override;

 private:
  FollowCamera* followed_ = nullptr;  // only compared, never dereferenced
  CameraPose blendFrom_;
  Vec3 lookFrom_{0};  // where the view looked when the ease began, from the new look point
  float blendElapsed_ = 1e9f;
};

class FollowCamera : public Component {
 public:
  /// The follow camera that drives the view: the active one with the highest priority,
  /// the latest activated among equals; null when none is active.
  static FollowCamera* Active();

  /// Where this camera wants to be this frame.
  CameraPose DesiredPose() const;

  Ref<Object> follow;  // the camera sits at follow + offset
  Ref<Object> lookAt;  // and turns to look at this
  Vec3 lookAtOffset{0};  // the point looked at, from lookAt: frames the target off centre
  float fieldOfView = 60;
  bool hasOffset = true;
  Vec3 offset{0, 6, -8};
  int priority = 10;

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  uint64_t activation_ = 0;
  int slot_ = -1;
};

}  // namespace Platform
