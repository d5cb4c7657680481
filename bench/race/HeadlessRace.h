#pragma once
// The whole game headless on a scratch data folder, played the way a player with one finger
// would: a tap starts the run, the finger is held dragged up so the player runs straight up the
// floors, and the end dialogs are tapped through to the next race. Shared by the race benchmark
// and the soak program, so both run the real scenes through App::GameHost.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/GameHost.h"
#include "platform/core/Math.h"
#include "platform/input/InputSystem.h"
#include "platform/render/Window.h"

namespace Bench {

struct RaceOutcome {
  bool started = false;   // the tap started a run
  bool finished = false;  // someone finished (or the gem level's time ran out) before the cap
  int frames = 0;         // frames from the tap to the end or the cap
  int playerFloor = 0;    // where the player got to
  int highestFloor = 0;   // where the best racer got to
  int playerDumbbells = 0;
};

class HeadlessRace {
 public:
  /// Boots the game on `dataDir` (emptied first); every class-level game state starts fresh.
  /// With a window, the frames are drawn in it (hidden, no vsync, laid out on the headless
  /// screen) on the virtual clock.
  HeadlessRace(const std::filesystem::path& dataDir, uint64_t seed,
               std::optional<Platform::WindowOptions> window = std::nullopt);
  ~HeadlessRace();
  HeadlessRace(const HeadlessRace&) = delete;
  HeadlessRace& operator=(const HeadlessRace&) = delete;

  Platform::Engine& Engine() { return host_->Engine(); }
  App::GameHost& Host() { return *host_; }
  /// Runs frames until the level scene is in menu mode; false if it never gets there.
  bool WaitForMenu(int maxFrames = 60 * 10);
  /// Waits for the menu, taps to start and keeps the finger down, dragged up; true once the
  /// run has started.
  bool StartRace();
  /// Someone has finished, or the gem level's time ran out.
  static bool RaceOver();
  /// StartRace, then frames until the race is over or `capSeconds` of frames have run (each
  /// frame is 1/60 s on the virtual clock), then the finger lifts.
  RaceOutcome Race(double capSeconds);
  /// From the end of a race (or a race cut at the cap) back to the menu of the next one,
  /// through the end dialogs' buttons; false if the menu never comes back.
  bool ContinueToNextRace();
  /// The game state and the open scenes, to say where the game is stuck.
  std::string Where();

 private:
  void Touch(Platform::PointerAction action, Platform::Vec2 fraction);
  /// A finger down and up on the middle of a widget's rectangle, with frames between.
  void Tap(const Platform::Component& widget);
  /// Closes an advertisement that is showing; true if there was one.
  bool CloseAd();

  std::unique_ptr<App::GameHost> host_;
};

/// Resident set size of this process in bytes, from /proc/self/statm.
size_t ResidentBytes();

}  // namespace Bench
