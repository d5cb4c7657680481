#include "platform/render/Camera.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Object.h"
#include "platform/core/Time.h"
#include "platform/render/RenderWorld.h"

namespace Platform {

namespace {

std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> cameras;
  return cameras;
}

RenderList<FollowCamera>& FollowCameras() {
  static RenderList<FollowCamera> list;
  return list;
}

// Counting starts at 1 and each number is new, so two enabled follow cameras never tie on
// activation.
uint64_t NextActivation() {
  static uint64_t counter = 0;
  return ++counter;
}

// The point a follow camera turns to; only for one with a target.
Vec3 LookPoint(const FollowCamera& camera) { return camera.lookAt.Get()->GetTransform().Position() + camera.lookAtOffset; }

float SmoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

}  // namespace

ViewState MakeView(const CameraPose& pose, float nearClip, float farClip, int width, int height) {
  ViewState v;
  // A size of at least 1 keeps the aspect ratio below from dividing by zero.
  v.width = std::max(1, width);
  v.height = std::max(1, height);
  v.eye = pose.position;
  const Vec3 forward = pose.rotation * kForward;
  const Vec3 up = pose.rotation * kUp;
  const Mat4 mirror = glm::scale(Mat4(1), Vec3(-1, 1, 1));
  v.view = mirror * glm::lookAt(pose.position, pose.position + forward, up);
  v.projection = glm::perspective(glm::radians(std::clamp(pose.fieldOfView, 1.0f, 179.0f)),
                                  static_cast<float>(v.width) / static_cast<float>(v.height), nearClip, farClip);
  return v;
}

Camera* Camera::Main() { return Cameras().empty() ? nullptr : Cameras().back(); }

// Enabling again appends at the back, which makes this camera Main().
void Camera::OnEnable() { Cameras().push_back(this); }
void Camera::OnDisable() { std::erase(Cameras(), this); }

CameraPose Camera::Pose() const {
  return {GetTransform().Position(), GetTransform().Rotation(), fieldOfView};
}

ViewState Camera::ComputeView(int width, int height) const {
  return MakeView(Pose(), nearClip, farClip, width, height);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const ViewState& cur = CurrentView();
  const ViewState v = ComputeView(cur.width, cur.height);
  const Vec4 clip = v.projection * v.view * Vec4(world, 1);
  const float depth = glm::dot(world - v.eye, GetTransform().Forward());
  // On the plane through the eye w is zero and the point has no screen position.
  if (std::abs(clip.w) < 1e-9f) return {0, 0, depth};
  const Vec3 ndc = Vec3(clip) / clip.w;
  return {(ndc.x * 0.5f + 0.5f) * v.width, (ndc.y * 0.5f + 0.5f) * v.height, depth};
}

Vec3 Camera::ScreenPointToRayDirection(const Vec2& screen) const {
  const ViewState& cur = CurrentView();
  const ViewState v = ComputeView(cur.width, cur.height);
  const Vec2 ndc(screen.x / v.width * 2 - 1, screen.y / v.height * 2 - 1);
  const Mat4 inv = glm::inverse(v.projection * v.view);
  // Clip z = 1 is the far plane, so the ray runs from the eye to the unprojected point there.
  Vec4 farPoint = inv * Vec4(ndc, 1, 1);
  farPoint /= farPoint.w;
  return glm::normalize(Vec3(farPoint) - v.eye);
}

void Camera::OnLateUpdate() {
  FollowCamera* active = FollowCamera::Active();
  if (!active) {
    followed_ = nullptr;
    return;
  }
  if (active != followed_) {
    // A change of follow camera starts an ease from wherever the view is now; the very
    // first follow camera is taken at once.
    if (followed_) {
      blendFrom_ = Pose();
      blendElapsed_ = 0;
      // Where the old view looked, as far off as the new one's point and kept beside it as the
      // target moves: the ease swings the look onto the point, so the target stays in sight.
      if (active->lookAt.Get()) {
        const Vec3 point = LookPoint(*active);
        lookFrom_ = blendFrom_.position + (blendFrom_.rotation * kForward) * glm::distance(blendFrom_.position, point) - point;
      }
    } else {
      blendElapsed_ = blendSeconds;
    }
    followed_ = active;
  } else {
    blendElapsed_ += Time::DeltaTime();
  }
  const CameraPose target = active->DesiredPose();
  CameraPose pose = target;
  if (blendElapsed_ < blendSeconds) {
    const float t = SmoothStep(blendElapsed_ / blendSeconds);
    pose.position = glm::mix(blendFrom_.position, target.position, t);
    // Turning from the old rotation to the new one would aim where the new camera looks from
    // its own place, not from the eased one: half way round a racer the view showed the floor.
    const Vec3 look = active->lookAt.Get() ? LookPoint(*active) + lookFrom_ * (1 - t) - pose.position : Vec3(0);
    // Up comes from the turn itself: straight over the racer the world's up says nothing.
    const Quat turn = glm::slerp(blendFrom_.rotation, target.rotation, t);
    pose.rotation = glm::length(look) > 1e-4f ? LookRotation(look, turn * kUp) : turn;
    pose.fieldOfView = glm::mix(blendFrom_.fieldOfView, target.fieldOfView, t);
  }
  GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
  fieldOfView = pose.fieldOfView;
}

FollowCamera* FollowCamera::Active() {
  FollowCamera* best = nullptr;
  for (FollowCamera* c : FollowCameras().Items())
    if (!best || c->priority > best->priority || (c->priority == best->priority && c->activation_ > best->activation_))
      best = c;
  return best;
}

CameraPose FollowCamera::DesiredPose() const {
  CameraPose pose{GetTransform().Position(), GetTransform().Rotation(), fieldOfView};
  // The offset is along world axes and does not turn with the target. Without a target the
  // camera's own position stays.
  if (Object* target = follow.Get()) pose.position = target->GetTransform().Position() + (hasOffset ? offset : Vec3(0));
  if (Object* target = lookAt.Get()) {
    const Vec3 dir = target->GetTransform().Position() + lookAtOffset - pose.position;
    // A direction of almost no length cannot give a rotation, so the transform's own is kept.
    if (glm::length(dir) > 1e-5f) pose.rotation = LookRotation(dir);
  }
  return pose;
}

void FollowCamera::OnEnable() {
  activation_ = NextActivation();
  FollowCameras().Add(*this, slot_);
}
void FollowCamera::OnDisable() { FollowCameras().Remove(slot_); }

}  // namespace Platform
