#pragma once
// An animation graph as a character template defines it: parameters, named states with the
// motion each plays, and transitions driven by triggers, parameters and exit times.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Platform {

enum class AnimParameterType { Float, Integer, Bool, Trigger };

struct AnimParameter {
  std::string name;
  AnimParameterType type = AnimParameterType::Trigger;
  float defaultValue = 0;
};

enum class AnimConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimCondition {
  std::string parameter;
  AnimConditionMode mode = AnimConditionMode::If;
  float threshold = 0;
  int parameterIndex = -1;  // filled by Compile
};

struct AnimState {
  std::string name;
  std::string motion;          // what the rig plays; empty = the state's name
  float length = 1;            // seconds of one cycle at speed 1
  bool loop = true;
  float speed = 1;
  std::string speedParameter;  // a float parameter multiplying the speed ("PunchSpeed")
  int speedParameterIndex = -1;
};

struct AnimTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::vector<AnimCondition> conditions;
  float exitTime = -1;     // normalized time the source must reach first; < 0: none
  float duration = 0.15f;  // crossfade seconds
  bool canTransitionToSelf = false;
  int fromIndex = -1;  // filled by Compile (-1 = any state)
  int toIndex = -1;
};

class AnimatorController {
 public:
  /// Resolves every name to an index; throws std::invalid_argument naming the first bad one.
  void Compile();
  int StateIndex(std::string_view name) const;
  int ParameterIndex(std::string_view name) const;

  /// Registers a compiled controller under a template's name (replacing an earlier one).
  static void Register(std::string name, std::shared_ptr<AnimatorController> controller);
  /// The registered controller, or null.
  static std::shared_ptr<const AnimatorController> Find(std::string_view name);

  std::string name;
  std::vector<AnimParameter> parameters;
  std::vector<AnimState> states;
  std::vector<AnimTransition> transitions;
  std::string defaultState;
  int defaultStateIndex = 0;  // filled by Compile
  // Filled by Compile: indices into transitions, in their order, of the any-state ones and of
  // each state's own, so a frame tests only those that can leave the current state.
  std::vector<int> anyStateTransitions;
  std::vector<std::vector<int>> stateTransitions;
  // Per state, those of both lists with an exit time, in testing order: all that a frame tests
  // while no parameter and no state changes.
  std::vector<std::vector<int>> timedTransitions;
};

}  // namespace Platform
