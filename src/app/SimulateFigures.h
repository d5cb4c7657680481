#pragma once
// What `simulate` reports: the races and their summary as JSON, the careers of several runs
// merged into one JSON, and the designer's SVG chart.
#include <cstdint>
#include <string>
#include <vector>

#include "autoplay/RaceLog.h"

namespace App {

/// Wall time of some frames, and how much of it went to the physics steps and how much to the
/// bot's looking and touching (it stands in for the player, so it is part of the rest but not of
/// the game).
struct FrameTime {
  double frameSeconds = 0;
  double physicsSeconds = 0;
  double botSeconds = 0;

  /// Everything but the physics steps.
  double Rest() const { return frameSeconds - physicsSeconds; }
  double RestOverPhysics() const { return physicsSeconds > 0 ? Rest() / physicsSeconds : 0.0; }
  double RestWithoutBotOverPhysics() const { return physicsSeconds > 0 ? (Rest() - botSeconds) / physicsSeconds : 0.0; }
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

/// One career: the races one seed played from a fresh data folder, and its game time.
struct Career {
  uint64_t seed = 0;
  std::vector<Autoplay::RaceRecord> races;
  double simSeconds = 0;
};

/// The summary and the races as one JSON text; the wall-clock fields come last.
std::string SimulationJson(uint64_t seed, const std::vector<Autoplay::RaceRecord>& races, const SimulationTiming& timing);
/// Reads what `simulate --json` printed; throws std::runtime_error saying what is wrong.
Career CareerFromJson(const std::string& text);
/// Careers by ascending seed with one summary over all their races, as one JSON text; it holds no
/// wall-clock figure, so the same careers give the same text however they were played. Throws
/// std::runtime_error when two careers share a seed.
std::string CareersJson(std::vector<Career> careers);
/// Every race of the careers by ascending seed, for the chart.
std::vector<Autoplay::RaceRecord> AllRaces(const std::vector<Career>& careers);

/// The summary of the text output: races, wins, mean race time, bands and gem runs.
std::string SummaryLine(const std::vector<Autoplay::RaceRecord>& races);
/// A race's line of the text output.
std::string RaceLine(int number, const Autoplay::RaceRecord& r);

/// The designer's chart: win rate and mean race time per band, coins earned race by race.
std::string SimulationSvg(const std::string& title, const std::vector<Autoplay::RaceRecord>& races);

}  // namespace App
