/*
 * Resolves an animation graph written with names into indices and keeps finished graphs in a
 * process-wide map. Compile checks states first, then the default state, then transitions, because
 * the later steps look names up in the state list. Register runs it before storing, so what Find
 * returns has its indices filled.
 */
#include "platform/anim/AnimatorController.h"

#include <map>
#include <stdexcept>

#include <fmt/format.h>

namespace Platform {

namespace {
std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>>& Registry() {
  static std::map<std::string, std::shared_ptr<const AnimatorController>, std::less<>> registry;
  return registry;
}
}  // namespace

// The first match wins, which Compile uses to detect duplicates.
int AnimatorController::StateIndex(std::string_view n) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == n) return static_cast<int>(i);
  return -1;
}

int AnimatorController::ParameterIndex(std::string_view n) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == n) return static_cast<int>(i);
  return -1;
}

void AnimatorController::Compile() {
  auto fail = [&](const std::string& what) {
    throw std::invalid_argument(fmt::format("animator controller \"{}\": {}", name, what));
  };
  if (states.empty()) fail("it has no states");
  for (size_t i = 0; i < states.size(); ++i) {
    AnimState& s = states[i];
    // With states A, B, A the lookup at i = 2 returns 0, so the second A is refused.
    if (StateIndex(s.name) != static_cast<int>(i)) fail(fmt::format("the state \"{}\" is there twice", s.name));
    if (s.motion.empty()) s.motion = s.name;
    if (s.length <= 0) fail(fmt::format("the state \"{}\" has a length of {} s", s.name, s.length));
    s.speedParameterIndex = -1;
    if (!s.speedParameter.empty()) {
      s.speedParameterIndex = ParameterIndex(s.speedParameter);
      if (s.speedParameterIndex < 0 || parameters[s.speedParameterIndex].type != AnimParameterType::Float)
        fail(fmt::format("the state \"{}\" takes its speed from \"{}\", which is no float parameter", s.name,
                         s.speedParameter));
    }
  }
  defaultStateIndex = defaultState.empty() ? 0 : StateIndex(defaultState);
  if (defaultStateIndex < 0) fail(fmt::format("the default state \"{}\" does not exist", defaultState));
  anyStateTransitions.clear();
  // Fresh lists replace the old ones, so compiling again after an edit leaves no stale indices.
  stateTransitions.assign(states.size(), {});
  for (AnimTransition& t : transitions) {
    t.fromIndex = t.from.empty() ? -1 : StateIndex(t.from);
    if (!t.from.empty() && t.fromIndex < 0) fail(fmt::format("a transition leaves the unknown state \"{}\"", t.from));
    t.toIndex = StateIndex(t.to);
    if (t.toIndex < 0) fail(fmt::format("a transition goes to the unknown state \"{}\"", t.to));
    for (AnimCondition& c : t.conditions) {
      c.parameterIndex = ParameterIndex(c.parameter);
      if (c.parameterIndex < 0)
        fail(fmt::format("the transition to \"{}\" tests the unknown parameter \"{}\"", t.to, c.parameter));
    }
    // The position comes from the element's address, which holds because nothing resizes
    // `transitions` during the loop.
    const int index = static_cast<int>(&t - transitions.data());
    if (t.fromIndex < 0) anyStateTransitions.push_back(index);
    else stateTransitions[static_cast<size_t>(t.fromIndex)].push_back(index);
  }
  // Any-state entries come before the state's own. An exit time of 0 counts as timed; only
  // negative values mean none.
  timedTransitions.assign(states.size(), {});
  for (size_t s = 0; s < states.size(); ++s)
    for (const auto* list : {&anyStateTransitions, &stateTransitions[s]})
      for (int i : *list)
        if (transitions[static_cast<size_t>(i)].exitTime >= 0) timedTransitions[s].push_back(i);
}

void AnimatorController::Register(std::string n, std::shared_ptr<AnimatorController> controller) {
  // Compiling first means a graph that throws leaves the earlier entry under this name in place.
  controller->Compile();
  Registry()[std::move(n)] = std::move(controller);
}

std::shared_ptr<const AnimatorController> AnimatorController::Find(std::string_view n) {
  auto it = Registry().find(n);
  return it == Registry().end() ? nullptr : it->second;
}

}  // namespace Platform
