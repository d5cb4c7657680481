#pragma once
// The dumbbell-dash command line.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace App {

struct AppOptions {
  bool headless = false;
  bool fullscreen = false;
  std::filesystem::path screenshot;  // empty = none; else save the last frame there and quit
  uint64_t frames = 0;   // 0 = run until quit
  double seconds = 0;    // 0 = run until quit
  uint64_t seed = 1;       // --seed, else drawn from the clock and the system's random source
  bool seedGiven = false;
  std::filesystem::path dataDir;      // empty = the default folder
  std::filesystem::path packagedDir;  // empty = Packaged/ beside the binary
  std::string scene;                  // empty = the game's first scene
  std::filesystem::path remoteConfigFile;  // empty = <data-dir>/remote_config.json
  std::filesystem::path inputScript;  // empty = no scripted touches
  bool testMenu = false;              // test mode: the developer test menu
  std::filesystem::path record;       // empty = no recording; else every touch as an input script
  bool hash = false;                  // print the state hash as the last line of stdout
  int previewLevel = 0;               // 0 = none; else --level: that level on a scratch database
  int previewStage = 1;               // --stage, with --level
  bool author = false;                // `author`: build the packaged database and stop
  std::filesystem::path authorContent;
  std::filesystem::path authorOut;
  bool exportSounds = false;          // `export-sounds`: write every sound as a WAV file and stop
  std::filesystem::path exportSoundsDir;
  bool autoplay = false;              // --autoplay: the bot plays the player's side
  std::filesystem::path tour;         // --tour DIR: every screen saved there as a PNG; empty = none
  std::string language;               // --language en|zh for this run; empty = the stored choice
  bool hints = false;                 // --hints: the first race's hints also under --autoplay or a script
  bool simulate = false;              // `simulate`: headless autoplay races, then figures
  int simulateRaces = 0;
  bool simulateJson = false;
  std::filesystem::path simulatePlot;  // empty = no chart
  int simulateCareers = 0;             // --careers K: K careers of --races N each; 0 = one career
  int simulateJobs = 1;                // --jobs J: processes playing those careers at a time
  std::vector<std::filesystem::path> simulateMerge;  // --merge: `simulate --json` outputs to merge
};

struct ParseResult {
  /// Set when the program should stop now with this exit status (help shown, bad argument).
  std::optional<int> exitCode;
  AppOptions options;
};

/// Parses argv; prints help or a one-line reason for bad arguments itself.
ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace App
