// The first race's hints on a fresh save, driven by touches: each shows on the first race, leaves
// once its action is done, and stays away on the second race; a bot's run never shows them.
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "analytics/AnalyticsData.h"
#include "characters/ActionController.h"
#include "characters/CharacterGameLogic.h"
#include "core/LevelData.h"
#include "content/GameSession.h"
#include "managers/EndDialogManagers.h"
#include "managers/FirstRaceHints.h"
#include "managers/SelvarinGameManager.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/input/InputSystem.h"
#include "ui/RewardWidgets.h"
#include "util/FirstTimeHints.h"
#include "world/CollectibleItemController.h"

namespace {

using Platform::PointerAction;
using Selvarin::Game::Managers::FirstRaceHints;
using SelvarinKit::Utility::FirstTimeHints::Hint;
namespace Hints = SelvarinKit::Utility::FirstTimeHints;

FirstRaceHints& HintsOf(Testing::GameSession& game) {
  if (auto* h = game.Find<FirstRaceHints>()) return *h;
  throw std::logic_error("no hints in the level scene");
}

bool Shown(const Platform::Ref<Platform::Object>& o) { return o.Get() && o->ActiveInHierarchy(); }

// What a player saw over some frames: the hand, the pointer, and every line of the banner with
// the frames it stayed up.
struct Seen {
  bool hand = false, pointer = false;
  std::set<std::string> lines;
  std::map<std::string, int> frames;
};

void Watch(Testing::GameSession& game, int frames, Seen& seen) {
  for (int i = 0; i < frames; ++i) {
    game.RunFrames(1);
    FirstRaceHints& h = HintsOf(game);
    seen.hand = seen.hand || Shown(h.dragHint);
    seen.pointer = seen.pointer || Shown(h.pointer);
    if (Shown(h.banner)) {
      seen.lines.insert(h.BannerMessage());
      ++seen.frames[h.BannerMessage()];
    }
  }
}

bool SawLineStarting(const Seen& seen, const std::string& start) {
  for (const std::string& line : seen.lines)
    if (line.rfind(start, 0) == 0) return true;
  return false;
}

using Selvarin::Game::Managers::LevelData;

// Where the player should head: the nearest stack of its colour on its floor, or the entrance of
// the nearest bridge with guards.
std::optional<Platform::Vec3> NearestOwnStack(Testing::GameSession& game) {
  const auto& player = *game.Game()->RealPlayer;
  const auto& floor = LevelData::GetInstance()->platformDetails[static_cast<size_t>(player.CharacterInGameData().FloorNumber)];
  const Platform::Vec3 here = player.Character->GetTransform().Position();
  std::optional<Platform::Vec3> best;
  for (const auto& item : floor.collectibleItemsData) {
    const auto* stack = item.collectibleItem.Get();
    if (!stack || !stack->IsActivated() || stack->DumbbellColor.ColorId != player.CharacterInGameData().ColorId) continue;
    const Platform::Vec3 at = stack->GetObject().GetTransform().Position();
    if (!best || glm::distance(at, here) < glm::distance(*best, here)) best = at;
  }
  return best;
}

std::optional<Platform::Vec3> NearestGuardedEntrance(Testing::GameSession& game) {
  const auto& player = *game.Game()->RealPlayer;
  const auto& floor = LevelData::GetInstance()->platformDetails[static_cast<size_t>(player.CharacterInGameData().FloorNumber)];
  const Platform::Vec3 here = player.Character->GetTransform().Position();
  std::optional<Platform::Vec3> best;
  for (const auto& e : floor.entrances)
    if (const auto* at = e.placement.Get(); at && e.levelNeed > 0) {
      const Platform::Vec3 p = at->GetTransform().Position();
      if (!best || glm::distance(p, here) < glm::distance(*best, here)) best = p;
    }
  return best;
}

// A finger held down on the joystick, steered every few frames towards `target`, while watching.
template <class Target>
void Steer(Testing::GameSession& game, int frames, Seen& seen, Target target, const std::function<bool()>& done = {}) {
  constexpr Platform::Vec2 kDown{0.5f, 0.75f};
  // The joystick takes its base where the finger first moves, a moment after it went down.
  game.Touch(PointerAction::Down, kDown);
  game.RunFrames(12);
  game.Touch(PointerAction::Move, kDown);
  game.RunFrames(1);
  for (int i = 0; i < frames; i += 6) {
    if (done && done()) break;
    const auto* player = game.Game()->RealPlayer;
    if (const auto to = target(game); to && player && player->Character) {
      const Platform::Vec3 d = *to - player->Character->GetTransform().Position();
      const Platform::Vec2 flat = glm::length(Platform::Vec2(d.x, d.z)) > 1e-3f ? glm::normalize(Platform::Vec2(d.x, d.z)) : Platform::Vec2(0, 1);
      // Screen right is the world's +x, screen up its +z.
      game.Touch(PointerAction::Move, {kDown.x + flat.x * 0.1f, kDown.y - flat.y * 0.1f});
    }
    Watch(game, 6, seen);
  }
  game.Touch(PointerAction::Up, kDown);
  game.RunFrames(2);
}

// Loses the race at once and goes on to the next menu through the lose dialog's continue.
bool LoseAndContinue(Testing::GameSession& game) {
  game.Game()->GameFinished(Selvarin::Game::Managers::WinState::Loose);
  using Selvarin::Game::Managers::LooseDialogManager;
  if (!game.RunUntil([] { return LooseDialogManager::GetInstance() != nullptr; }, 60 * 10)) return false;
  game.RunFrames(60 * 3);
  auto* next = LooseDialogManager::GetInstance()->continueController.Get();
  if (!next) return false;
  game.TapCentre(next->GetObject());
  return game.WaitForMenu();
}

TEST(FirstRaceHintsTest, TheHandShowsUntilTheFirstMoveAndCollectUntilTheFirstPickupThenNeverAgain) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 3, false, true);
  ASSERT_TRUE(game.StartRun());
  Seen before;
  Watch(game, 30, before);
  EXPECT_TRUE(before.hand) << "the hand draws the drag until the player moves";
  EXPECT_TRUE(before.lines.contains("Collect your colour!"));
  EXPECT_FALSE(before.pointer) << "the pointer waits for the hand to go";
  EXPECT_FALSE(Hints::IsLearnt(Hint::Drag));

  // A drag towards the nearest stack of the player's colour: the hand goes, the pointer shows it.
  Seen running;
  Steer(game, 60 * 60, running, NearestOwnStack, [] { return Selvarin::Analytics::AnalyticsData::EatCount > 0; });
  EXPECT_TRUE(Hints::IsLearnt(Hint::Drag));
  EXPECT_FALSE(Shown(HintsOf(game).dragHint));
  ASSERT_GT(Selvarin::Analytics::AnalyticsData::EatCount, 0) << "the run picked a dumbbell up";
  EXPECT_TRUE(running.pointer) << "the pointer showed the nearest stack of the player's colour";
  game.RunFrames(20);  // the hints look at the race four times a second
  Seen after;
  Watch(game, 30, after);
  EXPECT_TRUE(Hints::IsLearnt(Hint::Collect));
  EXPECT_FALSE(after.lines.contains("Collect your colour!")) << "it leaves with the first pickup";

  // The second race of the same save: neither comes back, also after a restart of the game.
  ASSERT_TRUE(LoseAndContinue(game));
  ASSERT_TRUE(game.StartRun());
  Seen second;
  Watch(game, 120, second);
  EXPECT_FALSE(second.hand);
  EXPECT_FALSE(second.pointer);
  EXPECT_FALSE(second.lines.contains("Collect your colour!"));
  Platform::Settings::Save();
  std::ifstream settings(dir.Path() / "settings.json");
  const auto stored = nlohmann::json::parse(settings);
  EXPECT_EQ(stored.at(Hints::kLearntKey).get<int>() & 3, 3) << stored.dump();
}

TEST(FirstRaceHintsTest, TheFirstBridgeSetsItsGuardsAgainstThePlayerAndExplainsWhatItDoes) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 3, false, true);
  ASSERT_TRUE(game.StartRun());
  // Straight to the first bridge with nothing collected: too weak for its guards, and refused.
  Seen seen;
  Steer(game, 60 * 30, seen, NearestGuardedEntrance);
  const int level = game.Game()->RealPlayer->CharacterInGameData().Level;
  EXPECT_TRUE(SawLineStarting(seen, "Guards ")) << fmt::format("{}", fmt::join(seen.lines, " | "));
  EXPECT_TRUE(SawLineStarting(seen, "Guards ") && [&] {
    for (const std::string& line : seen.lines)
      if (line.find("\nBeat every guard: your number must be higher") != std::string::npos) return true;
    return false;
  }()) << "a player too weak for them is told the rule (level now " << level << ")";
  const bool thrown = seen.lines.contains("Thrown back: your dumbbells ran out on the bridge");
  const bool refused = seen.lines.contains("Carry dumbbells to go onto a bridge");
  EXPECT_TRUE(thrown || refused) << "what the bridge did to the player is said";
  EXPECT_EQ(Hints::IsLearnt(Hint::ThrownBack), thrown);
  EXPECT_EQ(Hints::IsLearnt(Hint::Refused), refused);

  // Told once: the second race says it no more.
  ASSERT_TRUE(LoseAndContinue(game));
  ASSERT_TRUE(game.StartRun());
  Seen second;
  Steer(game, 60 * 30, second, NearestGuardedEntrance);
  if (thrown) {
    EXPECT_FALSE(second.lines.contains("Thrown back: your dumbbells ran out on the bridge"));
  }
  if (refused) {
    EXPECT_FALSE(second.lines.contains("Carry dumbbells to go onto a bridge"));
  }
}

constexpr const char* kThrownBack = "Thrown back: your dumbbells ran out on the bridge";

// A few dumbbells take the player onto the first bridge and run out there.
TEST(FirstRaceHintsTest, ABridgeThatThrowsThePlayerBackSaysSoLongEnoughToRead) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 3, false, true);
  ASSERT_TRUE(game.StartRun());
  game.Game()->RealPlayer->ActionController->ChangeCharacterMuscle(2);
  Seen seen;
  double thrownAt = -1;
  Steer(game, 60 * 40, seen, NearestGuardedEntrance, [&] {
    if (thrownAt < 0 && Hints::IsLearnt(Hint::ThrownBack)) thrownAt = Platform::Time::Now();
    return thrownAt >= 0 && Platform::Time::Now() - thrownAt > 8;
  });
  ASSERT_TRUE(Hints::IsLearnt(Hint::ThrownBack)) << fmt::format("{}", fmt::join(seen.lines, " | "));
  EXPECT_EQ(game.Game()->RealPlayer->CharacterInGameData().FloorNumber, 0);
  // Its fifty letters want more than the shortest message's 3.5 s, and nothing cuts them short.
  EXPECT_GE(seen.frames[kThrownBack], 60 * 5) << fmt::format("{}", fmt::join(seen.lines, " | "));
}

// A strong player crosses the first bridge without needing the guards' rule: it is kept for the
// bridge where the player will.
TEST(FirstRaceHintsTest, TheGuardsRuleIsNotLearntByCrossingStrongButByReadingIt) {
  Testing::TempDir dir;
  Testing::GameSession game(dir.Path(), 3, false, true);
  ASSERT_TRUE(game.StartRun());
  game.Game()->RealPlayer->ActionController->ChangeCharacterMuscle(150);
  Seen seen;
  Steer(game, 60 * 40, seen, NearestGuardedEntrance, [&] { return game.Game()->RealPlayer->CharacterInGameData().FloorNumber > 0; });
  ASSERT_GT(game.Game()->RealPlayer->CharacterInGameData().FloorNumber, 0) << "the player crossed";
  Watch(game, 60, seen);  // on the next floor, the hints look again
  EXPECT_TRUE(SawLineStarting(seen, "Guards ")) << "the numbers show at the first bridge";
  for (const std::string& line : seen.lines) EXPECT_EQ(line.find("Beat every guard"), std::string::npos) << line;
  EXPECT_FALSE(Hints::IsLearnt(Hint::Guards));
}

// A mouse-only first race played in a window, replayed through the same touches: the player
// runs onto a bridge with too few dumbbells for its guards and is thrown back.
TEST(FirstRaceHintsTest, ARecordedFirstRaceIsToldWhatThrewItBack) {
  constexpr uint64_t kSeed = 15511321158915613150u;
  const char* const kTouches =
      "8.683333 down 0.5 0.7135416\n"
      "8.700000 up 0.5 0.7135416\n"
      "9.966667 down 0.5 0.8229167\n"
      "9.983333 up 0.5 0.8229167\n"
      "17.166667 down 0.5 0.8020833\n"
      "17.433333 move 0.5555556 0.7916667\n"
      "17.533333 move 0.6296296 0.7708333\n"
      "30.150000 move 0.6481481 0.7291666\n"
      "31.166667 move 0.42592594 0.75\n"
      "39.116667 move 0.42592594 0.6875\n"
      "48.516667 move 0.33333334 0.65625\n"
      "49.666667 move 0.42592594 0.625\n"
      "70.733333 move 0.42592594 0.7291666\n"
      "82.700000 move 0.33333334 0.75\n"
      "90.733333 move 0.4351852 0.6666666\n"
      "92.300000 move 0.37037036 0.6666666\n"
      "99.333333 up 0.37037036 0.6666666\n"
      "99.550000 down 0.5 0.8020833\n"
      "99.816667 move 0.5 0.7916667\n"
      "99.933333 move 0.39814815 0.75\n"
      "101.183333 move 0.5 0.7395834\n"
      "107.366667 move 0.537037 0.734375\n"
      "108.550000 move 0.5555556 0.7395834\n"
      "116.200000 move 0.6296296 0.8020833\n"
      "125.600000 up 0.6296296 0.8020833\n";
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "services.json") << "{}";  // the terms are asked for, as in the window
  Testing::GameSession game(dir.Path(), kSeed, false, true);
  std::istringstream script(kTouches);
  game.Input().PlayScript(Platform::ParseInputScript(script, "the recorded race"));
  using Selvarin::Game::Managers::LooseDialogManager;
  Seen seen;
  for (int second = 0; second < 200 && !LooseDialogManager::GetInstance(); ++second)
    if (game.Game() && game.Game()->isGameStarted) Watch(game, 60, seen);
    else game.RunFrames(60);
  ASSERT_NE(LooseDialogManager::GetInstance(), nullptr) << "the recorded race was lost";
  EXPECT_GE(seen.frames[kThrownBack], 60 * 5) << fmt::format("{}", fmt::join(seen.lines, " | "));
  EXPECT_TRUE(SawLineStarting(seen, "Guards ")) << fmt::format("{}", fmt::join(seen.lines, " | "));
}

// Learnt hints belong to the progress: a save that starts over teaches them again, a restart keeps them.
TEST(FirstRaceHintsTest, ANewSaveForgetsTheLearntHintsAndARestartKeepsThem) {
  Testing::TempDir dir;
  std::ofstream(dir.Path() / "settings.json") << R"({"first_race_hints": 127})";
  {
    Testing::GameSession game(dir.Path(), 3, false, true);
    ASSERT_TRUE(game.WaitForMenu());
    EXPECT_FALSE(Hints::IsLearnt(Hint::Drag)) << "no saved game yet: the database was copied fresh";
    Hints::Learn(Hint::Drag);
    game.RunFrames(1);  // the settings are written at the end of the frame
  }
  Testing::GameSession again(dir.Path(), 3, false, true);
  ASSERT_TRUE(again.WaitForMenu());
  EXPECT_TRUE(Hints::IsLearnt(Hint::Drag)) << "the same save, started again";
}

// A bot plays without hints: nothing shows and nothing is learnt; asked for, they show.
TEST(FirstRaceHintsTest, AutoplayNeverShowsThemUnlessAskedFor) {
  Testing::TempDir dir;
  for (const bool asked : {false, true}) {
    const auto data = dir.Path() / (asked ? "asked" : "plain");
    std::filesystem::create_directories(data);
    std::ofstream(data / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
    const std::string command = fmt::format("{} --headless --autoplay --seed 3 --seconds 40 --data-dir '{}' {} >/dev/null 2>&1",
                                            DD_GAME_BINARY, data.string(), asked ? "--hints" : "");
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::ifstream in(data / "settings.json");
    const auto settings = nlohmann::json::parse(in);
    EXPECT_EQ(settings.contains(Hints::kLearntKey), asked) << settings.dump();
  }
}

}  // namespace
