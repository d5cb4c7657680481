#pragma once
// A character made of simple rounded parts (hips, spine with the body, head, arms with fists,
// legs with feet) as child objects, posed in code for each state of its animator, with
// crossfades between states. The body and head are deformable meshes with the "fat" shape.
#include <memory>

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/render/Material.h"

namespace Platform {

class DeformableMesh;
class Transform;

struct CharacterLook {
  Color body{0.2f, 0.55f, 1.0f, 1};
  Color skin{1.0f, 0.8f, 0.62f, 1};
  Color gloves{0.95f, 0.2f, 0.25f, 1};
  Color legs{0.22f, 0.24f, 0.35f, 1};
};

/// What one frame of a motion does to the parts (degrees and units, relative to rest).
struct RigPose {
  Vec3 hips{0};     // euler of the hips
  float lift = 0;   // hips height change
  Vec3 spine{0};
  Vec3 head{0};
  Vec3 armLeft{0};  // shoulder euler; the arm hangs down at rest
  Vec3 armRight{0};
  float reachLeft = 0;  // fist pushed out along the arm (punches)
  float reachRight = 0;
  Vec3 legLeft{0};
  Vec3 legRight{0};

  /// a + (b - a) * t for every part.
  static RigPose Blend(const RigPose& a, const RigPose& b, float t);
};

/// The motions the rig can play; an animator state names one in its `motion`.
enum class RigMotion { Idle, Run, Stop, PunchLeft, PunchRight, Cheer, Dance1, Dance2, Dance3, Dance4, Defeat, Fall, StandUp, Stack };

/// The pose of a motion `seconds` into it (`normalized` = seconds over the state's length).
RigPose SampleMotion(RigMotion motion, float seconds, float normalized);
/// The motion of a name ("Idle", "Run", "PunchLeft" ...), Idle for an unknown one.
RigMotion MotionByName(std::string_view name);

class CharacterRig : public Component {
 public:
  explicit CharacterRig(CharacterLook look = {});

  /// The graph every character template uses: the game's state, trigger and parameter names.
  static std::shared_ptr<const AnimatorController> StandardController();

  /// Fatness 0..100 on the body and head blend shapes; the shoulders widen with it.
  void SetFatness(float weight);
  float Fatness() const { return fatness_; }
  DeformableMesh* Body() const;
  DeformableMesh* Head() const;
  Transform* Hips() const;
  Transform* Part(std::string_view name) const;
  /// Puts every part back at its rest pose (after a ragdoll fall).
  void ResetPose();
  const CharacterLook& Look() const { return look_; }

 protected:
  void OnCreate() override;
  void OnLateUpdate() override;

 private:
  void Build();
  void Apply(const RigPose& pose);
  RigMotion MotionOf(const AnimatorController& c, int state);
  Animator* FindAnimator();

  CharacterLook look_;
  float fatness_ = 0;
  Ref<Object> hips_, spine_, head_, armLeft_, armRight_, fistLeft_, fistRight_, legLeft_, legRight_;
  Ref<DeformableMesh> body_, headMesh_;
  Ref<Animator> animator_;
  const AnimatorController* cachedFor_ = nullptr;
  std::vector<RigMotion> motions_;  // per state of the animator's controller
};

}  // namespace Platform
