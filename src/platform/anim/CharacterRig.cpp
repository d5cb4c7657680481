/*
 * Builds a character from a tree of joints with meshes under them and poses it each frame with
 * formulas instead of stored clips. OnCreate makes the parts and keeps references to the ones that
 * move. OnLateUpdate then reads the animator's playback, samples the current state, mixes in the
 * previous one during a crossfade and hands the result to Apply. Poses are offsets from rest, so
 * Apply adds the rest layout and the widening from fatness. The meshes and the standard controller
 * are built once and shared by all rigs, while materials belong to one rig.
 */
#include "platform/anim/CharacterRig.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ProceduralMeshes.h"

namespace Platform {

namespace {

// Rest layout, in units, with the root at the feet.
constexpr float kHipsHeight = 0.5f;
constexpr float kShoulderHeight = 0.5f;  // above the spine's origin
constexpr float kShoulderWidth = 0.33f;
constexpr float kArmLength = 0.36f;
constexpr float kLegLength = 0.45f;
constexpr float kHipWidth = 0.14f;
constexpr float kHeadHeight = 0.84f;

// Eases with zero slope at both ends; the clamp makes input outside 0..1 hold the end value.
// Smooth(0.25) is 0.0625 * 2.5, about 0.156.
float Smooth(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3 - 2 * t);
}

// 0 before `a`, rising to 1 at `b`, holding to `c`, back to 0 at `d`.
float Envelope(float u, float a, float b, float c, float d) {
  // Testing the outer edges first also keeps the divisions below sound when `a` equals `b` or `c`
  // equals `d`: neither ramp is then reached.
  if (u <= a || u >= d) return 0;
  if (u < b) return Smooth((u - a) / (b - a));
  if (u <= c) return 1;
  return 1 - Smooth((u - c) / (d - c));
}

// Arm and leg capsules take the same lengths as the joint layout, so changing a constant moves the
// mesh and the fist or foot together.
struct MeshSet {
  std::shared_ptr<const Mesh> arm = Meshes::Capsule(0.075f, kArmLength, 10);
  std::shared_ptr<const Mesh> fist = Meshes::Sphere(0.12f, 12, 8);
  std::shared_ptr<const Mesh> leg = Meshes::Capsule(0.09f, kLegLength, 10);
  std::shared_ptr<const Mesh> foot = Meshes::RoundedBox(Vec3(0.17f, 0.1f, 0.27f), 0.05f, 2);
  std::shared_ptr<const Mesh> body = Meshes::CharacterBody();
  std::shared_ptr<const Mesh> head = Meshes::CharacterHead();
  std::shared_ptr<const Mesh> eye = Meshes::Sphere(0.035f, 8, 6);
  std::shared_ptr<const Mesh> hair = Meshes::Lathe({{0.2f, 0.0f}, {0.245f, 0.04f}, {0.24f, 0.12f}, {0.17f, 0.22f}, {0, 0.26f}}, 14);
};

// Built on the first call, so nothing is generated until a rig needs it.
const MeshSet& SharedMeshes() {
  static const MeshSet set;
  return set;
}

Object& AddPart(Object& parent, const char* name, const Vec3& position) {
  Object& o = parent.GetScene().CreateObject(name, &parent.GetTransform());
  o.GetTransform().SetLocalPosition(position);
  return o;
}

// The mesh gets a child object of its own, so its scale does not reach the other children of the
// joint it hangs from.
template <class R = MeshRenderer>
R& AddMesh(Object& parent, const char* name, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material,
           const Vec3& position, const Vec3& scale = Vec3(1)) {
  Object& o = AddPart(parent, name, position);
  o.GetTransform().SetLocalScale(scale);
  auto& r = o.AddComponent<R>(std::move(mesh), std::move(material));
  r.castShadows = false;  // one blob under the whole character, cast by the body
  return r;
}

}  // namespace

// Angles are mixed as plain numbers, without seeking the shorter way round: from 350 to 0 degrees,
// the halfway value is 175. The braces below fill the fields in declaration order, so a new field
// in RigPose needs its place here too.
RigPose RigPose::Blend(const RigPose& a, const RigPose& b, float t) {
  auto mix = [t](const auto& x, const auto& y) { return x + (y - x) * t; };
  return {mix(a.hips, b.hips),         mix(a.lift, b.lift),           mix(a.spine, b.spine),
          mix(a.head, b.head),         mix(a.armLeft, b.armLeft),     mix(a.armRight, b.armRight),
          mix(a.reachLeft, b.reachLeft), mix(a.reachRight, b.reachRight), mix(a.legLeft, b.legLeft),
          mix(a.legRight, b.legRight)};
}

// These are motion names, not state names. The state "Running" has to name the motion "Run", since
// "Running" itself is not in the table and would give Idle.
RigMotion MotionByName(std::string_view n) {
  static const std::pair<std::string_view, RigMotion> names[] = {
      {"Idle", RigMotion::Idle},           {"Run", RigMotion::Run},         {"Stop", RigMotion::Stop},
      {"PunchLeft", RigMotion::PunchLeft}, {"PunchRight", RigMotion::PunchRight}, {"Cheer", RigMotion::Cheer},
      {"Dance1", RigMotion::Dance1},       {"Dance2", RigMotion::Dance2},   {"Dance3", RigMotion::Dance3},
      {"Dance4", RigMotion::Dance4},       {"Defeat", RigMotion::Defeat},   {"Fall", RigMotion::Fall},
      {"StandUp", RigMotion::StandUp},     {"Stack", RigMotion::Stack}};
  for (const auto& [name, motion] : names)
    if (name == n) return motion;
  return RigMotion::Idle;
}

RigPose SampleMotion(RigMotion motion, float seconds, float normalized) {
  // One cycle is a full turn of `p`, so the looping motions meet their own start again.
  // `normalized` may exceed 1 for them; one-shot motions use the clamped `u` and hold their last
  // pose.
  const float p = normalized * glm::two_pi<float>();
  const float s = std::sin(p);
  const float u = std::clamp(normalized, 0.0f, 1.0f);
  // Whatever a case leaves unset stays at rest.
  RigPose r;
  switch (motion) {
    case RigMotion::Idle:
      r.spine.x = 2 * s;
      r.lift = 0.01f * s;
      r.head.x = -2 * s;
      // The arms mirror each other in z: negative swings the left one away from the body, positive
      // the right one.
      r.armLeft = {4 * s, 0, -8 - 2 * s};
      r.armRight = {-4 * s, 0, 8 + 2 * s};
      break;
    case RigMotion::Run:
      r.legLeft.x = 42 * s;
      r.legRight.x = -42 * s;
      r.armLeft = {-45 * s, 0, -12};
      r.armRight = {45 * s, 0, 12};
      // The absolute value gives two bounces per cycle, one per step: highest as the legs pass
      // each other, zero when they are furthest apart.
      r.lift = 0.06f * std::abs(std::cos(p));
      r.spine = {14, -7 * s, 0};
      r.hips.y = 6 * s;
      break;
    case RigMotion::Stop: {
      // Starts at the full backward lean and settles to rest, so the state ends close to the idle
      // pose it fades into. Halfway, `k` is 0.5 and the spine leans -9 degrees.
      const float k = 1 - Smooth(u);
      r.spine.x = -18 * k;
      r.head.x = 8 * k;
      r.legLeft.x = -28 * k;
      r.legRight.x = 18 * k;
      r.armLeft = {-35 * k, 0, -25 * k};
      r.armRight = {-35 * k, 0, 25 * k};
      break;
    }
    case RigMotion::PunchLeft:
    case RigMotion::PunchRight: {
      // The wind-up fades over the same span, 0.2 to 0.42, in which the strike rises, so the arm
      // swings from +25 to -88 degrees without a stop. The fist stays fully out until 0.6; in a
      // state of 0.6 s at speed 1 that is from about 0.25 s to 0.36 s.
      const float strike = Envelope(u, 0.2f, 0.42f, 0.6f, 1.0f);
      const float windUp = Envelope(u, 0.0f, 0.15f, 0.2f, 0.42f);
      // One set of formulas serves both punches; the sign mirrors the twist of the spine and the
      // sideways angles.
      const float side = motion == RigMotion::PunchLeft ? 1.0f : -1.0f;
      Vec3 hit{-88 * strike + 25 * windUp, 0, -6 * side};
      Vec3 guard{-55, 0, 18 * side};
      r.armLeft = side > 0 ? hit : Vec3(guard.x, 0, -18);
      r.armRight = side > 0 ? Vec3(guard.x, 0, 18) : Vec3(hit.x, 0, 6);
      (side > 0 ? r.reachLeft : r.reachRight) = 0.16f * strike;
      r.spine = {6 * strike, 28 * side * strike - 10 * side * windUp, 0};
      (side > 0 ? r.legLeft : r.legRight).x = -14 * strike;
      (side > 0 ? r.legRight : r.legLeft).x = 10 * strike;
      break;
    }
    case RigMotion::Cheer:
      // The arms wave twice per cycle, and the 1.5 radian offset keeps them out of step.
      r.armLeft = {0, 0, -155 + 18 * std::sin(2 * p)};
      r.armRight = {0, 0, 155 + 18 * std::sin(2 * p + 1.5f)};
      r.lift = 0.14f * std::abs(s);
      r.head.x = -12;
      break;
    case RigMotion::Dance1:
      r.hips.z = 10 * s;
      r.spine.z = -9 * s;
      r.head.z = 6 * s;
      // Both arms get the same -35 * s on mirrored base angles, so they sway to one side together:
      // at s = 1 they stand at -105 and 35.
      r.armLeft = {0, 0, -70 - 35 * s};
      r.armRight = {0, 0, 70 - 35 * s};
      r.lift = 0.03f * std::abs(std::sin(2 * p));
      break;
    case RigMotion::Dance2:
      // The two factors add up to 1, so one arm rises as the other drops: at s = 1 the left is at
      // -150 and the right at 0.
      r.armLeft = {-150 * (0.5f + 0.5f * s), 0, -15};
      r.armRight = {-150 * (0.5f - 0.5f * s), 0, 15};
      r.lift = 0.1f * std::abs(std::sin(2 * p));
      r.legLeft.x = -12 * std::sin(2 * p);
      r.spine.x = -5;
      break;
    case RigMotion::Dance3:
      // The fraction restarts the spin each cycle: 2.25 cycles give 90 degrees.
      r.hips.y = 360 * (normalized - std::floor(normalized));
      r.armLeft = {0, 0, -95};
      r.armRight = {0, 0, 95};
      r.lift = 0.05f * std::abs(std::sin(2 * p));
      r.head.x = -8;
      break;
    case RigMotion::Dance4:
      r.hips.z = 8 * std::sin(2 * p);
      r.armLeft = {30 * s, 0, 28 * s};
      r.armRight = {-30 * s, 0, 28 * s};
      r.legLeft.x = 10 * s;
      r.legRight.x = -10 * s;
      r.lift = 0.03f * std::abs(std::sin(2 * p));
      break;
    case RigMotion::Defeat: {
      // The slump is complete halfway through the state. The head shake runs on `seconds`, which
      // is not clamped, so it can go on while the rest holds still.
      const float k = Smooth(u / 0.5f);
      r.spine.x = 32 * k;
      r.head = {22 * k, 18 * k * std::sin(seconds * 5), 0};
      r.armLeft = {-12 * k, 0, -4};
      r.armRight = {-12 * k, 0, 4};
      break;
    }
    case RigMotion::Fall:
    case RigMotion::StandUp: {
      // Flat on the back; standing up plays it backwards after a push from the arms.
      const float k = motion == RigMotion::Fall ? Smooth(u) : 1 - Smooth((u - 0.15f) / 0.75f);
      // `k` is 1 when lying and 0 when upright. Standing up keeps it at 1 until u = 0.15 and
      // brings it to 0 at 0.9; at 0.525 the hips are halfway, at -43 degrees.
      r.hips.x = -86 * k;
      r.lift = -0.34f * k;
      r.armLeft = {-20 * k, 0, -75 * k};
      r.armRight = {-20 * k, 0, 75 * k};
      r.legLeft.x = -28 * k;
      r.legRight.x = -14 * k;
      r.head.x = 12 * k;
      if (motion == RigMotion::StandUp) r.spine.x = 25 * Envelope(u, 0.2f, 0.55f, 0.6f, 1.0f);
      break;
    }
    case RigMotion::Stack:
      r.armLeft = {-75, 0, -8};
      r.armRight = {-75, 0, 8};
      r.spine.x = -6;
      r.legLeft.x = 30 * s;
      r.legRight.x = -30 * s;
      break;
  }
  return r;
}

// The graph is built and compiled once, then handed out as const, so rigs can share it and each
// caller gets the same pointer.
std::shared_ptr<const AnimatorController> CharacterRig::StandardController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "Character";
    using T = AnimParameterType;
    // PunchSpeed defaults to 1 because it multiplies the speed of the punch states; the other
    // parameters start at 0.
    c->parameters = {{"PunchSpeed", T::Float, 1},      {"Run", T::Trigger},        {"StopRunning", T::Trigger},
                     {"Cheering", T::Trigger},         {"Idle", T::Trigger},       {"Defeat", T::Trigger},
                     {"WinLevel", T::Integer, 0},      {"OnStack", T::Bool},       {"PunchLeft", T::Trigger},
                     {"PunchRight", T::Trigger},       {"PunchLeftBodyGuard", T::Trigger},
                     {"PunchRightBodyGuard", T::Trigger}, {"Fall", T::Trigger},    {"StandUp", T::Trigger}};
    // A state without a `motion` gets its own name from Compile, so that name must be one
    // MotionByName knows. The body guard punches are separate states that reuse the ordinary punch
    // motions.
    c->states = {{.name = "Idle", .length = 2.2f},
                 {.name = "Running", .motion = "Run", .length = 0.6f},
                 {.name = "StopRunning", .motion = "Stop", .length = 0.45f, .loop = false},
                 {.name = "PunchLeft", .length = 0.6f, .loop = false, .speedParameter = "PunchSpeed"},
                 {.name = "PunchRight", .length = 0.6f, .loop = false, .speedParameter = "PunchSpeed"},
                 {.name = "PunchLeftBodyGuard", .motion = "PunchLeft", .length = 0.6f, .loop = false,
                  .speedParameter = "PunchSpeed"},
                 {.name = "PunchRightBodyGuard", .motion = "PunchRight", .length = 0.6f, .loop = false,
                  .speedParameter = "PunchSpeed"},
                 {.name = "Cheering", .motion = "Cheer", .length = 0.9f},
                 {.name = "Dance1", .length = 1.2f},
                 {.name = "Dance2", .length = 0.9f},
                 {.name = "Dance3", .length = 1.6f},
                 {.name = "Dance4", .length = 0.8f},
                 {.name = "Defeat", .length = 1.6f, .loop = false},
                 {.name = "Fall", .length = 0.5f, .loop = false},
                 {.name = "StandUp", .length = 0.9f, .loop = false},
                 {.name = "OnStack", .motion = "Stack", .length = 0.6f}};
    c->defaultState = "Idle";
    using M = AnimConditionMode;
    // `from` stays empty, so these transitions leave any state, and the condition keeps its
    // default mode, If. Only the punches pass `self`, which permits a punch to follow itself.
    auto on = [&](const char* trigger, const char* to, float fade = 0.15f, bool self = false) {
      c->transitions.push_back({.to = to, .conditions = {{trigger}}, .duration = fade, .canTransitionToSelf = self});
    };
    on("Run", "Running", 0.12f);
    on("StopRunning", "StopRunning", 0.1f);
    on("Idle", "Idle", 0.2f);
    on("Cheering", "Cheering", 0.2f);
    on("Defeat", "Defeat", 0.25f);
    on("PunchLeft", "PunchLeft", 0.06f, true);
    on("PunchRight", "PunchRight", 0.06f, true);
    on("PunchLeftBodyGuard", "PunchLeftBodyGuard", 0.06f, true);
    on("PunchRightBodyGuard", "PunchRightBodyGuard", 0.06f, true);
    on("Fall", "Fall", 0.08f);
    on("StandUp", "StandUp", 0.1f);
    // WinLevel 1 to 4 picks the dance of that number; its default 0 matches none of them.
    for (int dance = 1; dance <= 4; ++dance)
      c->transitions.push_back({.to = "Dance" + std::to_string(dance),
                                .conditions = {{"WinLevel", M::Equals, static_cast<float>(dance)}},
                                .duration = 0.25f});
    c->transitions.push_back({.to = "OnStack", .conditions = {{"OnStack", M::If}}, .duration = 0.2f});
    c->transitions.push_back({.from = "OnStack", .to = "Idle", .conditions = {{"OnStack", M::IfNot}}, .duration = 0.2f});
    // These one-shots go back to Idle after one full pass. Defeat and Fall do not loop either but
    // are left out, so they hold their last pose until another transition applies.
    for (const char* oneShot : {"StopRunning", "PunchLeft", "PunchRight", "PunchLeftBodyGuard", "PunchRightBodyGuard",
                                "StandUp"})
      c->transitions.push_back({.from = oneShot, .to = "Idle", .exitTime = 1.0f, .duration = 0.2f});
    // Has to come after the last push_back, since it fills the indices and the per-state lists.
    c->Compile();
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

CharacterRig::CharacterRig(CharacterLook look) : look_(look) {}

void CharacterRig::OnCreate() { Build(); }

// Joints are bare objects and the meshes hang below them. The head and arms are children of the
// spine and follow its lean; the legs hang from the hips and do not.
void CharacterRig::Build() {
  const MeshSet& m = SharedMeshes();
  auto bodyMat = std::make_shared<Material>("Character Body", look_.body);
  auto skinMat = std::make_shared<Material>("Character Skin", look_.skin);
  auto gloveMat = std::make_shared<Material>("Character Gloves", look_.gloves);
  auto legMat = std::make_shared<Material>("Character Legs", look_.legs);
  auto eyeMat = std::make_shared<Material>("Character Eyes", Color(0.08f, 0.08f, 0.12f, 1));

  Object& root = GetObject();
  Object& hips = AddPart(root, "Hips", Vec3(0, kHipsHeight, 0));
  // The spine starts 0.1 below the hips, at 0.4 above the root, which puts the shoulders at 0.9
  // and the head joint at 1.24.
  Object& spine = AddPart(hips, "Spine", Vec3(0, -0.1f, 0));
  auto& body = AddMesh<DeformableMesh>(spine, "Body", m.body, bodyMat, Vec3(0), Vec3(1, 0.78f, 0.95f));
  // Undoes what AddMesh set, as the body casts the one shadow for the whole character.
  body.castShadows = true;
  body.shadowScale = 1.3f;
  Object& head = AddPart(spine, "Head", Vec3(0, kHeadHeight, 0));
  auto& headMesh = AddMesh<DeformableMesh>(head, "HeadMesh", m.head, skinMat, Vec3(0), Vec3(1.15f));
  AddMesh(head, "EyeLeft", m.eye, eyeMat, Vec3(-0.09f, 0.05f, 0.27f));
  AddMesh(head, "EyeRight", m.eye, eyeMat, Vec3(0.09f, 0.05f, 0.27f));
  AddMesh(head, "Hair", m.hair, bodyMat, Vec3(0, 0.1f, -0.02f), Vec3(1.2f, 0.8f, 1.2f));
  Object& armL = AddPart(spine, "ArmLeft", Vec3(-kShoulderWidth, kShoulderHeight, 0));
  Object& armR = AddPart(spine, "ArmRight", Vec3(kShoulderWidth, kShoulderHeight, 0));
  // The arm's mesh sits half its length below the joint, so turning the joint swings it from the
  // shoulder.
  AddMesh(armL, "UpperArm", m.arm, skinMat, Vec3(0, -kArmLength * 0.5f, 0));
  AddMesh(armR, "UpperArm", m.arm, skinMat, Vec3(0, -kArmLength * 0.5f, 0));
  // The mesh object itself is kept as the fist part, because Apply slides it along the arm for a
  // punch.
  Object& fistL = AddMesh(armL, "FistLeft", m.fist, gloveMat, Vec3(0, -kArmLength, 0)).GetObject();
  Object& fistR = AddMesh(armR, "FistRight", m.fist, gloveMat, Vec3(0, -kArmLength, 0)).GetObject();
  Object& legL = AddPart(hips, "LegLeft", Vec3(-kHipWidth, 0, 0));
  Object& legR = AddPart(hips, "LegRight", Vec3(kHipWidth, 0, 0));
  for (Object* leg : {&legL, &legR}) {
    AddMesh(*leg, "Leg", m.leg, legMat, Vec3(0, -kLegLength * 0.5f, 0));
    AddMesh(*leg, "Foot", m.foot, legMat, Vec3(0, -kLegLength + 0.02f, 0.05f));
  }
  hips_ = hips;
  spine_ = spine;
  head_ = head;
  armLeft_ = armL;
  armRight_ = armR;
  fistLeft_ = fistL;
  fistRight_ = fistR;
  legLeft_ = legL;
  legRight_ = legR;
  body_ = body;
  headMesh_ = headMesh;
  // Brings the new meshes to a fatness that was set before they existed; until then SetFatness
  // could only store it.
  SetFatness(fatness_);
}

DeformableMesh* CharacterRig::Body() const { return body_.Get(); }
DeformableMesh* CharacterRig::Head() const { return headMesh_.Get(); }
Transform* CharacterRig::Hips() const { return hips_ ? &hips_->GetTransform() : nullptr; }

// Finds the nine stored parts by the names given in Build. Mesh objects such as "Body" or "Foot"
// are not among them, and an unknown name gives null.
Transform* CharacterRig::Part(std::string_view name) const {
  for (const Ref<Object>* part : {&hips_, &spine_, &head_, &armLeft_, &armRight_, &fistLeft_, &fistRight_, &legLeft_,
                                  &legRight_})
    if (Object* o = part->Get(); o && o->Name() == name) return &o->GetTransform();
  return nullptr;
}

// The blend shapes change at once, but the shoulders move only with the next Apply. A mesh without
// blend shapes is skipped.
void CharacterRig::SetFatness(float weight) {
  fatness_ = std::clamp(weight, 0.0f, 100.0f);
  if (DeformableMesh* b = Body(); b && b->BlendShapeCount() > 0) b->SetBlendShapeWeight(0, fatness_);
  if (DeformableMesh* h = Head(); h && h->BlendShapeCount() > 0) h->SetBlendShapeWeight(0, fatness_);
}

// The zero pose still passes through Apply, so the shoulders keep their widening.
void CharacterRig::ResetPose() { Apply(RigPose{}); }

// An empty result is not final: the search repeats on the next call, so an animator may be added
// after the rig.
Animator* CharacterRig::FindAnimator() {
  if (!animator_) animator_ = GetObject().GetComponent<Animator>();
  return animator_.Get();
}

// Motion names are compared only when the controller changes; afterwards a state is a plain index,
// which must be valid in `c`.
RigMotion CharacterRig::MotionOf(const AnimatorController& c, int state) {
  if (&c != cachedFor_) {
    motions_.clear();
    for (const AnimState& s : c.states) motions_.push_back(MotionByName(s.motion));
    cachedFor_ = &c;
  }
  return motions_[state];
}

void CharacterRig::OnLateUpdate() {
  const Animator* animator = FindAnimator();
  // A disabled animator leaves the parts where physics (a ragdoll fall) put them.
  if (!animator || !animator->Enabled() || !animator->Controller()) return;
  const AnimatorController& c = *animator->Controller();
  const AnimPlayback& pb = animator->Playback();
  auto sample = [&](int state, float time) {
    const AnimState& s = c.states[state];
    // Compile refuses lengths of 0 or less, so a compiled controller gives a valid divisor. A
    // looping state keeps counting cycles; a one-shot stops at 1, so Fall (0.5 s) at 0.8 s gives 1
    // instead of 1.6.
    float normalized = time / s.length;
    if (!s.loop) normalized = std::min(normalized, 1.0f);
    return SampleMotion(MotionOf(c, state), time, normalized);
  };
  RigPose pose = sample(pb.state, pb.time);
  // The outgoing state is sampled only while the fade lasts. Easing softens both ends of the fade:
  // a blend of 0.25 weighs the new pose at about 0.16.
  if (pb.previous >= 0 && pb.blend < 1)
    pose = RigPose::Blend(sample(pb.previous, pb.previousTime), pose, Smooth(pb.blend));
  Apply(pose);
}

// Below the hips the angles turn into rotations only when something reads them, which a game
// that draws nothing seldom does. The hips carry a body the physics reads every step.
void CharacterRig::Apply(const RigPose& pose) {
  // There are no parts to move before Build has run.
  if (!hips_) return;
  const float widen = fatness_ / 100.0f;
  hips_->GetTransform().SetLocalPosition(Vec3(0, kHipsHeight + pose.lift, 0));
  hips_->GetTransform().SetLocalEulerAngles(pose.hips);
  spine_->GetTransform().SetLocalEulerAnglesLazily(pose.spine);
  head_->GetTransform().SetLocalEulerAnglesLazily(pose.head);
  // Fat shoulders sit wider, so the arms clear the belly.
  armLeft_->GetTransform().SetLocalPosition(Vec3(-kShoulderWidth - 0.16f * widen, kShoulderHeight, 0));
  armRight_->GetTransform().SetLocalPosition(Vec3(kShoulderWidth + 0.16f * widen, kShoulderHeight, 0));
  // Widening also tilts the arms outwards: at fatness 50 each shoulder sits 0.08 further out, at
  // 0.41, and its arm turns 6 more degrees.
  armLeft_->GetTransform().SetLocalEulerAnglesLazily(pose.armLeft + Vec3(0, 0, -12 * widen));
  armRight_->GetTransform().SetLocalEulerAnglesLazily(pose.armRight + Vec3(0, 0, 12 * widen));
  // The reach is added along the arm's own axis, so the fist goes wherever the shoulder points: a
  // full punch puts it 0.52 from the joint instead of 0.36.
  fistLeft_->GetTransform().SetLocalPosition(Vec3(0, -kArmLength - pose.reachLeft, 0));
  fistRight_->GetTransform().SetLocalPosition(Vec3(0, -kArmLength - pose.reachRight, 0));
  legLeft_->GetTransform().SetLocalEulerAnglesLazily(pose.legLeft);
  legRight_->GetTransform().SetLocalEulerAnglesLazily(pose.legRight);
}

}  // namespace Platform
