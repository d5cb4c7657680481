#pragma once
// Plays an animation controller: holds the parameter values, the current state and the
// crossfade from the previous one. What the states look like is up to a rig reading it.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"

namespace Platform {

/// Where playback stands: the state and, during a crossfade, the one it leaves.
struct AnimPlayback {
  int state = 0;
  float time = 0;  // seconds into the state, scaled by its speed
  int previous = -1;
  float previousTime = 0;
  float blend = 1;  // weight of `state`; 1 once the crossfade is over
};

class Animator : public Component {
 public:
  explicit Animator(std::shared_ptr<const AnimatorController> controller = nullptr);

  /// Swaps the graph and starts it from its default state.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller() const { return controller_.get(); }

  /// Parameters by name (unknown names are reported in the log and ignored) or by index.
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;
  bool IsTriggerSet(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;
  void SetValue(int parameterIndex, float value);
  float GetValue(int parameterIndex) const;

  /// The current state's name ("" without a controller).
  const std::string& CurrentStateName() const;
  bool IsInState(std::string_view stateName) const;
  /// Cycles completed in the current state (0..1 for one pass).
  float NormalizedTime() const;
  const AnimPlayback& Playback() const { return playback_; }
  /// Back to the default state with every parameter at its default.
  void Rebind();
  /// Advances playback by `dt` seconds of animation time (0 re-evaluates transitions only).
  void Advance(float dt);

  float speed = 1;  // the whole controller's speed

 protected:
  void OnUpdate() override;

 private:
  int Resolve(std::string_view name, AnimParameterType type) const;
  bool Holds(const AnimTransition& t) const;
  void Enter(const AnimTransition& t);
  void Write(int parameterIndex, float value);

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<float> values_;
  AnimPlayback playback_;
  float fadeElapsed_ = 0;
  float fadeDuration_ = 0;
  bool settled_ = false;  // no transition holds that waits for parameters alone
};

}  // namespace Platform
