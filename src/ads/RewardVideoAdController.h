#pragma once
// The one entry point for every rewarded video: waits for an ad, shows it and calls back with
// the reward or the cancellation. One flow at a time in the whole game.
#include <functional>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace Platform {
class Object;
}

namespace Selvarin::Advertising {

class RewardVideoAdController final : public Platform::Component {
 public:
  explicit RewardVideoAdController(std::string placementName, Platform::Object* loading = nullptr);

  /// Starts a rewarded flow that ends in one of the two callbacks; false (and neither is ever
  /// called) when the request is ignored because another flow or an advertisement is under way.
  bool ShowVideo(std::function<void()> rewardGetCallback, std::function<void()> cancelCallback,
                 bool showImmediately = false);
  /// A rewarded flow is under way somewhere.
  static bool IsShowingVideo() { return _showingVideo; }
  /// Start-up value (a new engine in tests).
  static void ResetShowingVideo() { _showingVideo = false; }
  /// Opens the warning dialog (title, text); the dialogs bind it, until then it is logged.
  static void SetWarningDialogOpener(std::function<void(const std::string&, const std::string&)> opener);

  const std::string& PlacementName() const { return placementName; }

 protected:
  void OnCreate() override;
  void OnDestroy() override;

 private:
  enum class Flow { Idle, Waiting, OnScreen };
  Platform::Sequence ShowSequence(double longestWait);
  void RewardPath();
  void CancelPath();
  void SetLoadingVisible(bool visible);
  /// Ends a flow whose controller is gone, so later flows are not blocked.
  static void ReleaseOrphanedFlow();

  std::string placementName;
  Platform::Ref<Platform::Object> loading;
  std::function<void()> _rewardGetCallback;
  std::function<void()> _cancelCallback;
  bool _isGettingReward = false;
  Flow flow_ = Flow::Idle;
  static inline bool _showingVideo = false;
};

}  // namespace Selvarin::Advertising
