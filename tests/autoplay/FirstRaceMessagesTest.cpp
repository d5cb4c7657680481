// What the first race says when the game does something to the player: a punch taken, a gate
// walked through. Real runs headless on a fresh save: the scene is set as the staged scenes set
// theirs (racers placed, dumbbells given, a gate put in the way) and the game's own rules act.
#include <map>
#include <string>

#include <fmt/format.h>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "content/GameSession.h"
#include "content/world/WorldTemplates.h"
#include "managers/FirstRaceHints.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Templates.h"
#include "platform/core/Transform.h"
#include "platform/physics/RigidBody.h"
#include "util/FirstTimeHints.h"
#include "world/MultiplierGateController.h"

namespace {

using Selvarin::Game::Character::CharacterGameLogic;
using Selvarin::Game::Managers::FirstRaceHints;
using Selvarin::Game::World::MultiplierGateController;
using Selvarin::Game::World::MultiplierGateType;
using SelvarinKit::Utility::FirstTimeHints::Hint;
namespace Hints = SelvarinKit::Utility::FirstTimeHints;

FirstRaceHints& HintsOf(Testing::GameSession& game) {
  if (auto* h = game.Find<FirstRaceHints>()) return *h;
  throw std::logic_error("no hints in the level scene");
}

// Every line the banner showed over some frames, with the frames each stayed up.
using Seen = std::map<std::string, int>;
void Watch(Testing::GameSession& game, int frames, Seen& seen) {
  for (int i = 0; i < frames; ++i) {
    game.RunFrames(1);
    FirstRaceHints& h = HintsOf(game);
    if (h.banner.Get() && h.banner->ActiveInHierarchy()) ++seen[h.BannerMessage()];
  }
}

std::string List(const Seen& seen) {
  std::string all;
  for (const auto& [line, frames] : seen) all += fmt::format("[{} ({} frames)] ", line, frames);
  return all;
}

CharacterGameLogic& Player(Testing::GameSession& game) { return *game.Game()->RealPlayer; }

void Carry(CharacterGameLogic& racer, int count) {
  racer.ActionController->ChangeCharacterMuscle(count - racer.CharacterInGameData().CollectedItemCount);
}

void Stand(CharacterGameLogic& racer, Platform::Vec3 at, float heading) {
  racer.Character->GetTransform().SetPositionAndRotation(at, Platform::HeadingRotation(heading));
  if (auto* body = racer.Character->GetComponent<Platform::RigidBody>()) body->SetVelocity(Platform::Vec3(0));
}

// A run of a fresh save, with or without the hints, and its player carrying `carried` dumbbells.
struct FreshRun {
  explicit FreshRun(bool hints) : game(dir.Path(), 3, false, hints) {}
  bool Start(int carried = 6) {
    if (!game.StartRun()) return false;
    game.RunFrames(30);
    Carry(Player(game), carried);
    game.RunFrames(2);
    return true;
  }
  Testing::TempDir dir;
  Testing::GameSession game;
};

// A stronger racer turned to face the player from beside it: its punch lands as in any race.
void PunchThePlayer(Testing::GameSession& game) {
  CharacterGameLogic& player = Player(game);
  CharacterGameLogic* strong = nullptr;
  for (const auto& [id, racer] : game.Game()->AiGameLogics())
    if (racer.get() != &player) strong = racer.get();
  ASSERT_NE(strong, nullptr);
  Carry(*strong, 30);
  const Platform::Vec3 at = player.Character->GetTransform().Position();
  Stand(player, at, 270);
  Stand(*strong, at - Platform::Vec3(1.05f, 0, 0), 90);
}

constexpr const char* kPunched = "Punched over! A stronger racer made you drop your dumbbells";
constexpr const char* kThrownBack = "Thrown back: your dumbbells ran out on the bridge";

TEST(FirstRaceMessagesTest, APlayerPunchedOverIsToldWhyTheirDumbbellsFlew) {
  for (const bool hints : {true, false}) {
    SCOPED_TRACE(hints ? "a player's first race" : "a scripted run");
    FreshRun run(hints);
    ASSERT_TRUE(run.Start());
    Seen before;
    Watch(run.game, 60, before);
    EXPECT_FALSE(before.contains(kPunched)) << "nobody has punched yet: " << List(before);

    const int hits = Selvarin::Analytics::AnalyticsData::HitByOtherCount;
    PunchThePlayer(run.game);
    Seen seen;
    Watch(run.game, 60 * 6, seen);
    ASSERT_GT(Selvarin::Analytics::AnalyticsData::HitByOtherCount, hits) << "the stronger racer punched the player";
    EXPECT_LT(Player(run.game).CharacterInGameData().CollectedItemCount, 6) << "and the player's dumbbells flew";
    if (hints) {
      EXPECT_GE(seen[kPunched], 60 * 4) << "long enough to read its two lines: " << List(seen);
      EXPECT_TRUE(Hints::IsLearnt(Hint::Punched));
      EXPECT_FALSE(seen.contains(kThrownBack)) << "held still by the punch is not riding a bridge";
      EXPECT_FALSE(Hints::IsLearnt(Hint::Drag)) << "knocked about, the player has not run by the joystick yet";
    } else {
      EXPECT_TRUE(seen.empty()) << List(seen);
      EXPECT_FALSE(Hints::IsLearnt(Hint::Punched));
    }
  }
}

TEST(FirstRaceMessagesTest, WalkingThroughAGateSaysWhatItDidAsTheGateReads) {
  struct Case {
    MultiplierGateType type;
    int count;
    const char* said;
  } cases[] = {{MultiplierGateType::Multiply, 3, "Gate x3: more dumbbells!"},
               {MultiplierGateType::Divide, 2, "Gate ÷2: fewer dumbbells"},
               {MultiplierGateType::Plus, 12, "Gate +12: more dumbbells!"}};
  for (const Case& c : cases)
    for (const bool hints : {true, false}) {
      SCOPED_TRACE(fmt::format("{} {}", c.said, hints ? "in a player's first race" : "in a scripted run"));
      FreshRun run(hints);
      ASSERT_TRUE(run.Start());
      // The gate where the player's fist is: the player bursts through it at once.
      CharacterGameLogic& player = Player(run.game);
      const Platform::Vec3 fist = player.ActionController->punchCollider->GetTransform().Position();
      auto& scene = player.Character->GetScene();
      Platform::Object& gate = Platform::Templates::Instantiate(Platform::Templates::Find(Content::kMultiplierGateTemplate), scene,
                                                               Platform::Vec3(fist.x, 0.5f, fist.z));
      const Platform::Ref<MultiplierGateController> controller = gate.GetComponent<MultiplierGateController>();
      controller->Initialize(false, c.count, c.type);
      Seen seen;
      Watch(run.game, 60 * 4, seen);
      ASSERT_TRUE(!controller || controller->IsExploding()) << "the player went through";
      if (hints) {
        EXPECT_GE(seen[c.said], 60 * 3) << List(seen);
        EXPECT_TRUE(Hints::IsLearnt(Hint::Gate));
      } else {
        EXPECT_TRUE(seen.empty()) << List(seen);
        EXPECT_FALSE(Hints::IsLearnt(Hint::Gate));
      }
    }
}

}  // namespace
