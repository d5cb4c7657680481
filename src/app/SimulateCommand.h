#pragma once
// `dumbbell-dash simulate --races N [--seed S] [--json] [--plot FILE.svg] [--data-dir DIR]`: the
// autoplay bot plays N races headless through the real scenes and database; a line per race and
// a summary, or one JSON object, and an SVG chart for designers.
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "autoplay/RaceLog.h"

namespace App {

/// Exit status 0 when every race finished, 1 (reason on stderr) when the game got stuck.
int RunSimulate(const AppOptions& options);

/// Wall time of some frames, and how much of it went to the physics steps and how much to the
/// bot's looking and touching (it stands in for the player, so it is part of the rest but not of
/// the game).
struct FrameTime {
  double frameSeconds = 0;
  double physicsSeconds = 0;
  double botSeconds = 0;
};

/// Where the time of a simulation went: game time played, wall time, and the frames' time over
/// the whole run and over the frames of the races alone (from the tap to the finish, without the
/// menus, end screens and loads between them).
struct SimulationTiming {
  double simSeconds = 0;
  double wallSeconds = 0;
  FrameTime all;
  FrameTime races;
};

/// The summary and the races as one JSON text; the wall-clock fields come last.
std::string SimulationJson(uint64_t seed, const std::vector<Autoplay::RaceRecord>& races, const SimulationTiming& timing);
/// The designer's chart: win rate and mean race time per band, coins earned race by race.
std::string SimulationSvg(uint64_t seed, const std::vector<Autoplay::RaceRecord>& races);

}  // namespace App
