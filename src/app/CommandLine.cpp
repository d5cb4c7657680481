// CLI11 is slow to compile: this is the only file that includes it.
#include "app/CommandLine.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <limits>
#include <random>

#include <CLI/CLI.hpp>

#include "persistence/LevelDataService.h"

namespace App {

namespace {

// Without --seed every install draws its own levels, names, colours and heads.
uint64_t FreshSeed() {
  // The clock value is mixed by XOR with two 32-bit draws, one for each half of the 64 bits. If
  // the device throws, the assignment has not happened and the clock value stands.
  auto seed = static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
  try {
    std::random_device device;
    seed ^= (uint64_t{device()} << 32) | device();
  } catch (const std::exception&) {
    // No system random source: the clock alone still differs from start to start.
  }
  return seed;
}

}  // namespace

// Options are bound by reference to `result.options`, so parsing fills the result directly.
// `exitCode` is set only when the process should end: 0 after help, 2 for a refused command line.
ParseResult ParseCommandLine(int argc, char** argv) {
  ParseResult result;
  AppOptions& o = result.options;

  CLI::App cli{"Dumbbell Dash: race up the floors, grow strong and punch through."};
  cli.name("dumbbell-dash");
  cli.add_flag("--headless", o.headless, "Run without window or sound on a virtual clock (1/60 s per frame)");
  cli.add_flag("--fullscreen", o.fullscreen, "Open the window full screen");
  cli.add_option("--screenshot", o.screenshot,
                 "Render --frames N frames (default 60) on a fixed 1/60 s clock, save the last as a PNG and quit");
  // CLI11 takes an empty string as acceptance and other text as the reason for refusal. The check
  // looks only at the leading number, so "5x" passes here and is left to the conversion to the
  // option's own type that follows.
  const auto positive = CLI::Validator(
      [](std::string& v) {
        try {
          return std::stod(v) > 0 ? std::string() : std::string("must be more than 0");
        } catch (const std::exception&) {
          return std::string("is not a number");
        }
      },
      "");
  cli.add_option("--frames", o.frames, "Stop after N frames")->check(positive);
  cli.add_option("--seconds", o.seconds, "Stop after S seconds of game time")->check(positive);
  // A seed the log printed must read back as itself: no sign, no wrap, no saturation.
  const auto wholeSeed = CLI::Validator(
      [&o](std::string& v) {
        // The validator itself stores the seed. "-1" and "12x" are refused, and so is
        // 18446744073709551616, one past the largest 64-bit value, through `ec`.
        const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), o.seed);
        if (ec == std::errc() && end == v.data() + v.size()) return std::string();
        return "\"" + v + "\" is not a whole number from 0 to 18446744073709551615";
      },
      "");
  // Receives the raw text only so that the library does not convert the number; the value in use
  // is the one the validator wrote to `o.seed`.
  std::string seedText;
  auto* seed = cli.add_option("--seed", seedText,
                              "Seed every random draw (same seed and input, same run); without it each start draws a fresh "
                              "seed and logs it")
                   ->check(wholeSeed);
  // This folder may be missing, as RunGame creates it, whereas the packaged folder has to exist
  // already.
  cli.add_option("--data-dir", o.dataDir, "Persistent data folder (default $XDG_DATA_HOME/dumbbell-dash)");
  cli.add_option("--packaged-dir", o.packagedDir, "Folder of the packaged files (default Packaged/ beside the binary)")
      ->check(CLI::ExistingDirectory);
  cli.add_option("--scene", o.scene, "Start in the named scene instead of the first one");
  cli.add_option("--remote-config", o.remoteConfigFile, "Remote configuration values to fetch (default <data-dir>/remote_config.json)")
      ->check(CLI::ExistingFile);
  cli.add_option("--input-script", o.inputScript,
                 "Scripted touches, one per line: <game seconds> <down|move|up> <x> <y> (fractions from the top-left)");
  cli.add_flag("--test-menu", o.testMenu, "Test mode: a \"Test\" button opens the developer test menu");
  cli.add_option("--record", o.record,
                 "Write every touch as an input script that --headless --input-script replays (same --seed and data)");
  cli.add_flag("--hash", o.hash, "At exit print \"state-hash <16 hex digits>\" of the racers and the player's rows");
  // Whole numbers from 1 to `most`; the reason names the range.
  const auto wholeFromOne = [](int most, std::string what) {
    // Both values are captured by copy because the validator outlives this call. With `most` 5,
    // "5" passes, while "0", "6" and "2.5" are refused, the last because reading stops at the
    // point.
    return CLI::Validator(
        [most, what](std::string& v) {
          int n = 0;
          const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
          if (ec == std::errc() && end == v.data() + v.size() && n >= 1 && n <= most) return std::string();
          return "\"" + v + "\" is not a " + what;
        },
        "");
  };
  // Accepted levels start at 1, which leaves 0 to mean that no preview was asked for; RunGame
  // tests the number as a bool.
  auto* level = cli.add_option("--level", o.previewLevel,
                               "Open level N in menu mode on a scratch copy of the database (the save is untouched)")
                    ->check(wholeFromOne(Selvarin::Database::LevelDataService::kMaxLevel,
                                         "level: levels run from 1 to " +
                                             std::to_string(Selvarin::Database::LevelDataService::kMaxLevel)))
                    ->type_name("N");
  // How many stages the level has is not known while parsing, so the upper limit is merely that of
  // int. RunGame reports what the preview says about the chosen stage.
  auto* stage = cli.add_option("--stage", o.previewStage, "With --level: open stage M of that level (default 1)")
                    ->check(wholeFromOne(std::numeric_limits<int>::max(),
                                         "stage: stages run from 1 to the number of stages the level has"))
                    ->type_name("M");
  // Without this, --stage alone would be accepted and then ignored, since RunGame reads the stage
  // only when a level is set.
  stage->needs(level);
  cli.add_flag("--autoplay", o.autoplay,
               "A bot plays the player's side by touch (races, bridges, end screens); with --headless, until stopped");
  // The tour drives the game itself, from its first scene.
  cli.add_option("--tour", o.tour,
                 "In a window, visit every screen by taps and autoplay races, save each as DIR/NN-name.png with "
                 "DIR/tour.json; exit 1 names the screens not reached")
      ->excludes("--screenshot")
      ->excludes("--scene")
      ->excludes("--input-script")
      ->excludes("--autoplay");
  // The match is case-sensitive: "EN" is refused.
  cli.add_option("--language", o.language, "Show every text in this language for the run (en or zh); the stored choice stays")
      ->check(CLI::IsMember({"en", "zh"}));
  cli.add_flag("--hints", o.hints,
               "Show the first race's hints (until learnt) even when the bot or an input script plays; a window "
               "session without either shows them anyway");
  // The required options of a subcommand are demanded only when that subcommand is used, so a
  // plain game start needs neither.
  auto* author = cli.add_subcommand("author", "Build the packaged database from the authored content");
  author->add_option("--content", o.authorContent, "Folder of the content files (data/)")
      ->required()
      ->check(CLI::ExistingDirectory);
  author->add_option("--out", o.authorOut, "Database file to write")->required();
  auto* sounds = cli.add_subcommand("export-sounds", "Write every synthesised sound and the coin jingle as WAV files");
  sounds->add_option("DIR", o.exportSoundsDir, "Folder to write them to (made if missing)")->required();
  auto* simulate = cli.add_subcommand("simulate", "Play N headless autoplay races and report the figures (--seed, --data-dir apply)");
  simulate->fallthrough();  // --seed and --data-dir may follow the subcommand
  // The pointer is kept for the rules of --careers and --merge and for the count taken after
  // parsing.
  auto* races = simulate->add_option("--races", o.simulateRaces, "Races to play (gem runs in between come on top)")
                    ->check(CLI::Range(1, 100000));
  simulate->add_flag("--json", o.simulateJson, "One JSON object on stdout instead of a line per race");
  simulate->add_option("--plot", o.simulatePlot, "Write an SVG chart of win rate, race time and coins to FILE.svg");
  // With --races 10 --careers 3 --seed 5, three careers of ten races use the seeds 5, 6 and 7.
  auto* careers = simulate->add_option("--careers", o.simulateCareers,
                                       "Play K careers of --races N each from fresh data folders, seeds S, S+1 ..., merged")
                      ->check(CLI::Range(1, 10000))
                      ->needs(races)
                      ->type_name("K");
  // The requirements chain: --jobs needs --careers, which in turn needs --races.
  simulate->add_option("--jobs", o.simulateJobs, "With --careers: J processes play them side by side (default 1)")
      ->check(CLI::Range(1, 256))
      ->needs(careers)
      ->type_name("J");
  // Merging only combines finished results, so it excludes the options that play races. That shuts
  // out --jobs too, as it cannot be given without --careers.
  auto* merge = simulate->add_option("--merge", o.simulateMerge,
                                     "Merge the careers that separate `simulate --json` runs wrote to these files")
                    ->check(CLI::ExistingFile)
                    ->excludes(races)
                    ->excludes(careers)
                    ->type_name("FILE...");

  // CallForHelp derives from ParseError, so it has to be caught first; otherwise asking for help
  // would print an error and give exit code 2.
  try {
    cli.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << cli.help();
    result.exitCode = 0;
    return result;
  } catch (const CLI::ParseError& e) {
    std::string reason = e.what();
    // Only the first line of the reason is kept, so the report stays on one line.
    if (auto nl = reason.find('\n'); nl != std::string::npos) reason.resize(nl);
    std::cerr << "dumbbell-dash: " << reason << " (see --help)\n";
    result.exitCode = 2;
    return result;
  }
  // Counting the option instead of testing the value lets --seed 0 pass as a given seed. The flag
  // is kept because the hosts also use it to choose the virtual device clock.
  o.seedGiven = seed->count() > 0;
  if (!o.seedGiven) o.seed = FreshSeed();
  // Comes after parsing because it compares two finished values; with it passed, a screenshot run
  // can count on a window being requested.
  if (!o.screenshot.empty() && o.headless) {
    std::cerr << "dumbbell-dash: --screenshot needs the window, so it cannot go with --headless (see --help)\n";
    result.exitCode = 2;
    return result;
  }
  // RunGame depends on this refusal, because the tour is built on the window's renderer.
  if (!o.tour.empty() && o.headless) {
    std::cerr << "dumbbell-dash: --tour takes pictures in a window, so it cannot go with --headless (see --help)\n";
    result.exitCode = 2;
    return result;
  }
  // All three stay false when no subcommand was named, which leaves an ordinary game start.
  o.author = author->parsed();
  o.exportSounds = sounds->parsed();
  o.simulate = simulate->parsed();
  // Either source of results will do: "simulate --json" alone is refused, while "simulate --merge
  // a.json" passes without --races.
  if (o.simulate && races->count() == 0 && merge->count() == 0) {
    std::cerr << "dumbbell-dash: simulate needs --races N, or --merge FILE... (see --help)\n";
    result.exitCode = 2;
    return result;
  }
  return result;
}

}  // namespace App
