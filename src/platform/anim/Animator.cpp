/*
 * Runs an animation state machine over a shared, read-only controller. Parameters of all types are
 * kept as floats in values_, in the order of the controller's parameters; the named accessors find
 * them through Resolve, and changes go through Write. Each update, Advance moves the clocks and
 * the cross-fade, then looks for a transition that Holds and lets Enter switch the state. The
 * settled_ flag links the two sides: it lets Advance skip transitions that cannot fire until a
 * parameter or the state changes.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace Platform {

namespace {
const char* TypeName(AnimParameterType t) {
  switch (t) {
    case AnimParameterType::Float: return "float";
    case AnimParameterType::Integer: return "integer";
    case AnimParameterType::Bool: return "bool";
    case AnimParameterType::Trigger: return "trigger";
  }
  return "?";
}
}  // namespace

Animator::Animator(std::shared_ptr<const AnimatorController> controller) { SetController(std::move(controller)); }

// Rebinds at once because parameter and state indices belong to one controller. A null controller
// is accepted and leaves the animator without parameters or states.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  Rebind();
}

// Clears before the null check, so no values of a former controller remain. It then adds exactly
// one value per parameter, which is what makes a parameter index valid for values_.
void Animator::Rebind() {
  values_.clear();
  playback_ = {};
  fadeElapsed_ = fadeDuration_ = 0;
  settled_ = false;
  if (!controller_) return;
  // Triggers start unset whatever their default says, so none fires merely by binding.
  for (const AnimParameter& p : controller_->parameters)
    values_.push_back(p.type == AnimParameterType::Trigger ? 0.0f : p.defaultValue);
  playback_.state = controller_->defaultStateIndex;
}

int Animator::ParameterIndex(std::string_view name) const {
  return controller_ ? controller_->ParameterIndex(name) : -1;
}

// Returns -1 after logging when the name is unknown or the type does not fit; setters then do
// nothing and getters give zero or false. Float and integer are not interchangeable here.
int Animator::Resolve(std::string_view name, AnimParameterType type) const {
  const int i = ParameterIndex(name);
  const std::string& owner = GetObject().Name();
  if (i < 0) {
    Debug::Log("Animator of {}: parameter \"{}\" does not exist", owner, name);
    return -1;
  }
  const AnimParameterType actual = controller_->parameters[i].type;
  // Bools and triggers are both set with true and false, as the usual engines allow.
  const bool boolish = (actual == AnimParameterType::Bool || actual == AnimParameterType::Trigger) &&
                       (type == AnimParameterType::Bool || type == AnimParameterType::Trigger);
  if (actual != type && !boolish) {
    Debug::Log("Animator of {}: parameter \"{}\" is of type {}, not {}", owner, name, TypeName(actual), TypeName(type));
    return -1;
  }
  return i;
}

// Writing an equal value keeps settled_, so setting the same parameter every frame does not force
// a full transition test.
void Animator::Write(int i, float v) {
  if (values_[i] == v) return;
  values_[i] = v;
  settled_ = false;
}

// The trigger stays set until a transition that tests it is entered or ResetTrigger is called;
// setting it twice before that counts once.
void Animator::SetTrigger(std::string_view n) {
  if (int i = Resolve(n, AnimParameterType::Trigger); i >= 0) Write(i, 1);
}
void Animator::ResetTrigger(std::string_view n) {
  if (int i = Resolve(n, AnimParameterType::Trigger); i >= 0) Write(i, 0);
}
void Animator::SetFloat(std::string_view n, float v) {
  if (int i = Resolve(n, AnimParameterType::Float); i >= 0) Write(i, v);
}
void Animator::SetInteger(std::string_view n, int v) {
  if (int i = Resolve(n, AnimParameterType::Integer); i >= 0) Write(i, static_cast<float>(v));
}
void Animator::SetBool(std::string_view n, bool v) {
  if (int i = Resolve(n, AnimParameterType::Bool); i >= 0) Write(i, v ? 1.0f : 0.0f);
}
float Animator::GetFloat(std::string_view n) const {
  const int i = Resolve(n, AnimParameterType::Float);
  return i >= 0 ? values_[i] : 0.0f;
}
int Animator::GetInteger(std::string_view n) const {
  const int i = Resolve(n, AnimParameterType::Integer);
  return i >= 0 ? static_cast<int>(std::lround(values_[i])) : 0;
}
bool Animator::GetBool(std::string_view n) const {
  const int i = Resolve(n, AnimParameterType::Bool);
  return i >= 0 && values_[i] != 0;
}
bool Animator::IsTriggerSet(std::string_view n) const {
  const int i = Resolve(n, AnimParameterType::Trigger);
  return i >= 0 && values_[i] != 0;
}
// Takes an index from ParameterIndex and skips the type check and the log. An index out of range,
// such as -1, is ignored.
void Animator::SetValue(int i, float v) {
  if (i >= 0 && static_cast<size_t>(i) < values_.size()) Write(i, v);
}
float Animator::GetValue(int i) const {
  return i >= 0 && static_cast<size_t>(i) < values_.size() ? values_[i] : 0.0f;
}

const std::string& Animator::CurrentStateName() const {
  static const std::string none;
  return controller_ ? controller_->states[playback_.state].name : none;
}

bool Animator::IsInState(std::string_view stateName) const { return controller_ && CurrentStateName() == stateName; }

// Neither wrapped nor clamped: time 3 in a state of length 2 gives 1.5, so an exit time above 1
// waits for later loops.
float Animator::NormalizedTime() const {
  if (!controller_) return 0;
  return playback_.time / controller_->states[playback_.state].length;
}

bool Animator::Holds(const AnimTransition& t) const {
  if (t.fromIndex >= 0 && t.fromIndex != playback_.state) return false;
  // Without this, an any-state transition whose conditions stay true would restart its own target
  // on every update.
  if (t.fromIndex < 0 && t.toIndex == playback_.state && !t.canTransitionToSelf) return false;
  // The parameters first: most transitions wait for a trigger that is not set.
  for (const AnimCondition& c : t.conditions) {
    const float v = values_[c.parameterIndex];
    bool ok = false;
    switch (c.mode) {
      case AnimConditionMode::If: ok = v != 0; break;
      case AnimConditionMode::IfNot: ok = v == 0; break;
      case AnimConditionMode::Greater: ok = v > c.threshold; break;
      case AnimConditionMode::Less: ok = v < c.threshold; break;
      // Both sides are rounded, so 2.4 equals a threshold of 2.
      case AnimConditionMode::Equals: ok = std::lround(v) == std::lround(c.threshold); break;
      case AnimConditionMode::NotEqual: ok = std::lround(v) != std::lround(c.threshold); break;
    }
    if (!ok) return false;
  }
  // A negative exit time means none. Otherwise 0.9 in a state of length 2 holds from time 1.8 on.
  return t.exitTime < 0 || NormalizedTime() >= t.exitTime;
}

void Animator::Enter(const AnimTransition& t) {
  // A transition uses up the triggers it tested, so one trigger fires one transition.
  for (const AnimCondition& c : t.conditions)
    if (controller_->parameters[c.parameterIndex].type == AnimParameterType::Trigger) values_[c.parameterIndex] = 0;
  // The old state and time must be saved before they are overwritten. Entering during a fade drops
  // the state that was still fading out.
  playback_.previous = playback_.state;
  playback_.previousTime = playback_.time;
  playback_.state = t.toIndex;
  playback_.time = 0;
  fadeDuration_ = t.duration;
  fadeElapsed_ = 0;
  // Without a duration the new state has full weight at once, and previous = -1 marks that no fade
  // is running.
  playback_.blend = t.duration > 0 ? 0.0f : 1.0f;
  if (t.duration <= 0) playback_.previous = -1;
  settled_ = false;
}

void Animator::Advance(float dt) {
  if (!controller_) return;
  auto stateSpeed = [&](int s) {
    const AnimState& st = controller_->states[s];
    const float param = st.speedParameterIndex >= 0 ? values_[st.speedParameterIndex] : 1.0f;
    return st.speed * param * speed;
  };
  playback_.time += dt * stateSpeed(playback_.state);
  if (playback_.previous >= 0) {
    playback_.previousTime += dt * stateSpeed(playback_.previous);
    // The fade uses plain dt, not the state speeds: with a duration of 0.5, steps of 0.1 raise the
    // blend by 0.2 each, even at speed 0.
    fadeElapsed_ += dt;
    playback_.blend = fadeDuration_ > 0 ? std::min(1.0f, fadeElapsed_ / fadeDuration_) : 1.0f;
    if (playback_.blend >= 1) playback_.previous = -1;
  }
  // Any-state transitions first, as they win in the usual engines; then the state's own. Once
  // none holds, those that wait for parameters alone cannot hold until a parameter or the state
  // changes: only those with an exit time are tested again.
  const AnimatorController& c = *controller_;
  // List order is priority: the first transition that holds is entered and the search ends, so one
  // Advance makes at most one transition.
  const auto test = [&](const std::vector<int>& list) {
    for (int i : list)
      if (const AnimTransition& t = c.transitions[static_cast<size_t>(i)]; Holds(t)) {
        Enter(t);
        return true;
      }
    return false;
  };
  const auto state = static_cast<size_t>(playback_.state);
  if (state >= c.stateTransitions.size()) return;  // not compiled
  if (settled_) {
    test(c.timedTransitions[state]);
    return;
  }
  // After a transition settled_ stays false, so the next update tests the new state's full lists.
  if (test(c.anyStateTransitions) || test(c.stateTransitions[state])) return;
  settled_ = true;
}

void Animator::OnUpdate() { Advance(Time::DeltaTime()); }

}  // namespace Platform
