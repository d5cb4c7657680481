// The preview character's turn in the shop: the holder's animator keeps the pose ("turn_forward"
// faces the camera, "turn_back" shows the back) and a small component turns the holder to it.
#include <algorithm>

#include "content/ui/MenuScenes.h"
#include "platform/anim/Animator.h"
#include "platform/core/Object.h"
#include "platform/core/Time.h"

namespace Content {

namespace {

using namespace Platform;

// The turner reads the pose by index, as the graph below lists its states.
constexpr int kTurnBackState = 1;

std::shared_ptr<const AnimatorController> ShopPoseController() {
  static const std::shared_ptr<const AnimatorController> controller = [] {
    auto c = std::make_shared<AnimatorController>();
    c->name = "ShopPose";
    c->parameters = {{"turn_forward"}, {"turn_back"}, {"backward"}};
    c->states = {{.name = "turn_forward"}, {.name = "turn_back"}};
    c->defaultState = "turn_forward";
    c->transitions = {{.to = "turn_back", .conditions = {{"turn_back"}}, .duration = 0.3f},
                      {.to = "turn_forward", .conditions = {{"turn_forward"}}, .duration = 0.3f},
                      // A character rebuilt while the shop shows its back turns at once.
                      {.to = "turn_back", .conditions = {{"backward"}}, .duration = 0}};
    c->Compile();
    return std::shared_ptr<const AnimatorController>(c);
  }();
  return controller;
}

class ShopPoseTurner final : public Component {
 public:
  Ref<Animator> animator;

 protected:
  void OnLateUpdate() override {
    Animator* a = animator.Get();
    if (!a || !a->Enabled()) {
      settled_ = false;
      return;
    }
    const float target = a->Controller() && a->Playback().state == kTurnBackState ? 180.0f : 0.0f;
    // A fresh pose (a new character, the shop just opened) jumps there; changes turn briskly.
    if (!settled_) {
      yaw_ = target;
      settled_ = true;
    } else {
      const float step = kDegreesPerSecond * Time::UnscaledDeltaTime();
      yaw_ = yaw_ < target ? std::min(target, yaw_ + step) : std::max(target, yaw_ - step);
    }
    GetTransform().SetLocalEulerAngles(Vec3(0, yaw_, 0));
  }

 private:
  static constexpr float kDegreesPerSecond = 600;
  float yaw_ = 0;
  bool settled_ = false;
};

}  // namespace

void AddShopPose(Object& holder) {
  auto& animator = holder.AddComponent<Animator>(ShopPoseController());
  animator.SetEnabled(false);
  holder.AddComponent<ShopPoseTurner>().animator = animator;
}

}  // namespace Content
