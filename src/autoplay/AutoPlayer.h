#pragma once
// The autoplay bot: plays the player's side as an average newcomer would, with one finger on the
// touch queue. It looks at the screen a few times a second (what a player sees: the racers and
// the level numbers over their heads, the dumbbells, the bridges' guard levels, the buttons),
// steers with joystick-sized drags, and taps through every screen between races by the
// buttons' rectangles. Its choices come from its own generator, so a seed replays a run.
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"
#include "platform/physics/Bounds.h"

namespace Platform {
class Object;
class Scene;
}

namespace Selvarin::Game::World {
class BodyGuard;
}  // namespace Selvarin::Game::World
namespace Selvarin::Game::Managers {
struct PlatformDetailData;
struct EntranceData;
}
namespace Selvarin::Game::Character {
class CharacterGameLogic;
}

namespace Autoplay {

/// The last reward button the bot pressed on an end screen and the coins it showed then.
struct Claim {
  std::string button;
  int coinsShown = 0;
};

class AutoPlayer final : public Platform::EngineSystem {
 public:
  /// Plays through `input` with choices drawn from `seed`.
  AutoPlayer(Platform::InputSystem& input, uint64_t seed);

  /// Releases touches that are due, and looks and acts once its reaction time has passed.
  void PollInput() override;

  /// The reward button pressed on the latest end screen (empty before the first).
  const Claim& LastClaim() const { return claim_; }

  /// Seconds between two looks at the screen, on average.
  static constexpr double kReactionSeconds = 0.25;

 private:
  enum class Goal { None, Collect, Racer, Bridge, Wander, Unstick };
  struct Pending {
    double at;
    Platform::PointerAction action;
    Platform::Vec2 position;
  };

  /// The walkable plane of a floor, seen from above (anywhere when the floor has none).
  struct FloorArea {
    explicit FloorArea(const Selvarin::Game::Managers::PlatformDetailData& floor);
    bool Holds(Platform::Vec3 at) const;
    bool known = false;
    Platform::Bounds bounds;
  };

  void Look(double now);
  bool HandleScreens(double now);
  /// Some open scene shows an object named as the level-progress reward.
  bool RewardShown();
  void Race(double now);
  /// Gates, traps and coin boxes on the player's floor.
  void LookAround(Platform::Object& body, const FloorArea& floor, int level, int dumbbellPerLevel, bool gemLevel);
  /// Dumbbells of its colour or grey on the floor, clear of hazards.
  void CollectiblesOf(const Selvarin::Game::Managers::PlatformDetailData& floor, const FloorArea& area, int colour);
  /// What each bridge of the floor costs it now, and the fronts of those it cannot pay for.
  void PriceBridges(const Selvarin::Game::Managers::PlatformDetailData& floor, const Platform::Object& body, int count,
                    int colour, int dumbbellPerLevel);
  /// What crossing this bridge costs by the guards' levels and wall numbers on show, or -1 when
  /// `count` dumbbells do not beat them (or it is a video bridge).
  int PriceOf(const Selvarin::Game::Managers::EntranceData& entrance, int count, int colour, int per);
  /// The point lies on the floor before the door of a bridge it cannot pay for.
  bool Closed(Platform::Vec3 at) const;
  /// The entrance of the bridge it goes for now, or null.
  Platform::Object* ChooseBridge(double now, Platform::Vec3 here, const Selvarin::Game::Managers::PlatformDetailData& floor,
                                 int count);
  /// The body of the weaker racer it chases now, or null.
  const Platform::Object* ChooseRacer(double now, Platform::Vec3 here, const Selvarin::Game::Character::CharacterGameLogic& player);
  /// Heads for the target, round any trap or losing gate in the way and clear of closed doors.
  void Go(double now, Platform::Vec3 here, Platform::Vec3 target);
  void Steer(double now, float heading);
  void Release();
  void Tap(double now, Platform::Vec2 screenPoint);
  bool TapButton(double now, const char* scene, const char* name);
  /// An end screen or offer under `dialog`: its video button now and then, else (or when no
  /// video comes) its plain button; `videoCoins` names the label of what the video pays, null
  /// on the gem level's offer, which pays nothing.
  bool EndScreen(double now, Platform::Object* dialog, const char* videoButton, const char* videoCoins,
                 const char* plainButton);
  double Draw(double from, double to);
  /// It pressed a button that asks for a rewarded video.
  void AskedForVideo(double now);
  /// It still tries video buttons: no video it asked for lately failed to come.
  bool VideoWelcome(double now) const { return now >= noVideoUntil_; }

  Platform::InputSystem& input_;
  std::mt19937_64 random_;
  std::vector<Pending> pending_;
  double nextLook_ = 0;
  // The finger on the joystick.
  bool fingerDown_ = false;
  double fingerDownAt_ = 0;
  Platform::Vec2 finger_{0};
  // The race plan.
  Goal goal_ = Goal::None;
  double goalUntil_ = 0;
  Platform::Vec3 goalPoint_{0};
  const void* goalTarget_ = nullptr;  // the racer or dumbbell chased, to notice a change of mind
  int bridge_ = -1;
  int plannedFloor_ = -1;
  int extraWanted_ = 0;  // dumbbell units it wants beyond a bridge's price before trying it
  double floorSince_ = 0;
  double chaseCooldownUntil_ = 0;
  Platform::Vec3 lastPosition_{0};
  double lastMovedAt_ = 0;
  // The end screens.
  const void* screen_ = nullptr;  // the dialog being handled
  double screenSince_ = 0;
  bool pressed_ = false;
  bool wantsVideo_ = false;
  bool readClaim_ = false;  // the wheel's reward is read once it has stopped
  double pressedAt_ = 0;
  bool adShowing_ = false;
  bool videoAsked_ = false;  // a video button pressed, and neither the video nor a warning came yet
  double videoAskedAt_ = 0;
  double noVideoUntil_ = 0;
  double adCloseAt_ = 0;
  Claim claim_;
  // Scratch lists of a look, kept to spare allocations.
  struct Candidate {
    float value;  // dumbbell units (a coin box counts one)
    const void* target;
    Platform::Vec3 at;
  };
  struct Hazard {
    Platform::Vec3 at;
    float radius;
  };
  // The floor before a door it may not go through: x from xMin to xMax, z from zFrom on.
  struct Front {
    float xMin, xMax, zFrom;
    bool Holds(Platform::Vec3 at) const { return at.x > xMin && at.x < xMax && at.z > zFrom; }
  };
  std::vector<Candidate> candidates_;
  std::vector<int> prices_;  // per entrance of its floor, -1 for one it cannot pay for
  std::vector<Front> closed_;
  std::vector<Hazard> hazards_;
  std::vector<Selvarin::Game::World::BodyGuard*> guards_;
  // The objects of a scene that `picks` chose, chosen again only when the scene's objects change
  // (a revision is never the same for two scenes).
  struct PickedObjects {
    uint64_t revision = 0;
    std::vector<Platform::Object*> objects;
    const std::vector<Platform::Object*>& Of(const Platform::Scene& scene, bool (*picks)(const Platform::Object&));
  };
  PickedObjects mayBeHazards_;              // of the player's scene: gates, coin boxes and traps among others
  std::vector<PickedObjects> namedRewards_;  // per open scene, its objects named as the level-progress reward
};

}  // namespace Autoplay
