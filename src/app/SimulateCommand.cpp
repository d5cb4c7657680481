#include "app/SimulateCommand.h"

#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/GameHost.h"
#include "app/ScratchFolders.h"
#include "autoplay/AutoPlayer.h"
#include "content/scenes/LoadingScene.h"
#include "managers/LoadingController.h"
#include "platform/core/Log.h"
#include "platform/core/SaveHealth.h"
#include "platform/core/Time.h"
#include "platform/physics/PhysicsWorld.h"

namespace App {

namespace {

namespace fs = std::filesystem;
using Autoplay::RaceRecord;

// A race no one finishes, or a screen the bot cannot leave, ends the simulation.
constexpr double kMaxRaceSeconds = 1800;
constexpr double kMaxSecondsBetweenRaces = 240;

bool Contested(const RaceRecord& r) { return r.kind != "gem"; }

double Round2(double v) { return std::round(v * 100) / 100; }
// Wall-clock seconds to the millisecond: a short run's bot takes less than a hundredth.
double Round3(double v) { return std::round(v * 1000) / 1000; }

struct BandFigures {
  int races = 0, wins = 0;
  double seconds = 0;
};

std::map<int, BandFigures> ByBand(const std::vector<RaceRecord>& races) {
  std::map<int, BandFigures> bands;
  for (const auto& r : races)
    if (Contested(r)) {
      auto& b = bands[r.band];
      ++b.races;
      b.wins += r.win;
      b.seconds += r.raceSeconds;
    }
  return bands;
}

std::string RaceLine(int number, const RaceRecord& r) {
  std::string opponents;
  for (int l : r.opponentLevels) opponents += (opponents.empty() ? "" : ",") + std::to_string(l);
  return fmt::format("race {:>3}  level {} stage {} {:<6} band {}  {:<4} {:6.1f} s  floors {}/{}  coins +{}  pickups {}  "
                     "punches {} given {} taken  level {}  opponents [{}]",
                     number, r.level, r.stage, r.kind, r.band, r.win ? "win" : "lose", r.raceSeconds, r.floorsReached,
                     r.floorsTotal, r.coinsEarned, r.pickups, r.punchesGiven, r.punchesTaken, r.playerLevel, opponents);
}

double Rest(const FrameTime& t) { return t.frameSeconds - t.physicsSeconds; }
double RestOverPhysics(const FrameTime& t) { return t.physicsSeconds > 0 ? Rest(t) / t.physicsSeconds : 0.0; }
double RestWithoutBotOverPhysics(const FrameTime& t) {
  return t.physicsSeconds > 0 ? (Rest(t) - t.botSeconds) / t.physicsSeconds : 0.0;
}

// Times the bot's turns in the frame, so the summary can tell the game's own work apart from it.
class TimedSystem final : public Platform::EngineSystem {
 public:
  explicit TimedSystem(Platform::EngineSystem& inner) : inner_(inner) {}
  void PollInput() override { Timed([this] { inner_.PollInput(); }); }
  void FixedStep(float dt) override { Timed([this, dt] { inner_.FixedStep(dt); }); }
  void Render() override { Timed([this] { inner_.Render(); }); }
  void FrameEnd() override { Timed([this] { inner_.FrameEnd(); }); }
  double Seconds() const { return seconds_; }

 private:
  template <class Fn>
  void Timed(Fn&& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  Platform::EngineSystem& inner_;
  double seconds_ = 0;
};


}  // namespace

std::string SimulationJson(uint64_t seed, const std::vector<RaceRecord>& races, const SimulationTiming& timing) {
  const double simSeconds = timing.simSeconds, wallSeconds = timing.wallSeconds;
  nlohmann::ordered_json out;
  out["seed"] = seed;
  auto& list = out["races"] = nlohmann::ordered_json::array();
  int number = 0, wins = 0, contested = 0, gems = 0;
  double seconds = 0;
  for (const auto& r : races) {
    list.push_back({{"race", ++number},
                    {"level", r.level},
                    {"stage", r.stage},
                    {"kind", r.kind},
                    {"band", r.band},
                    {"result", r.win ? "win" : "lose"},
                    {"race_seconds", Round2(r.raceSeconds)},
                    {"floors_reached", r.floorsReached},
                    {"floors_total", r.floorsTotal},
                    {"coins_earned", r.coinsEarned},
                    {"pickups", r.pickups},
                    {"punches_given", r.punchesGiven},
                    {"punches_taken", r.punchesTaken},
                    {"player_level", r.playerLevel},
                    {"opponent_levels", r.opponentLevels}});
    if (!Contested(r)) {
      ++gems;
      continue;
    }
    ++contested;
    wins += r.win;
    seconds += r.raceSeconds;
  }
  auto& summary = out["summary"];
  summary["races"] = contested;
  summary["wins"] = wins;
  summary["win_rate"] = contested ? Round2(double(wins) / contested) : 0.0;
  auto& byBand = summary["win_rate_by_band"] = nlohmann::ordered_json::object();
  for (const auto& [band, b] : ByBand(races)) byBand[std::to_string(band)] = Round2(double(b.wins) / b.races);
  summary["mean_race_seconds"] = contested ? Round2(seconds / contested) : 0.0;
  summary["gem_runs"] = gems;
  summary["sim_seconds"] = Round2(simSeconds);
  summary["wall_seconds"] = Round3(wallSeconds);
  summary["speed_x_real_time"] = wallSeconds > 0 ? std::round(simSeconds / wallSeconds) : 0.0;
  // The game's own work against Bullet's steps, both within the same frames: over the whole run,
  // and over the races alone.
  summary["physics_seconds"] = Round3(timing.all.physicsSeconds);
  summary["rest_seconds"] = Round3(Rest(timing.all));
  summary["rest_over_physics"] = Round2(RestOverPhysics(timing.all));
  summary["bot_seconds"] = Round3(timing.all.botSeconds);
  summary["rest_without_bot_over_physics"] = Round2(RestWithoutBotOverPhysics(timing.all));
  summary["race_physics_seconds"] = Round3(timing.races.physicsSeconds);
  summary["race_rest_seconds"] = Round3(Rest(timing.races));
  summary["race_rest_over_physics"] = Round2(RestOverPhysics(timing.races));
  summary["race_bot_seconds"] = Round3(timing.races.botSeconds);
  summary["race_rest_without_bot_over_physics"] = Round2(RestWithoutBotOverPhysics(timing.races));
  return out.dump();
}

std::string SimulationSvg(uint64_t seed, const std::vector<RaceRecord>& races) {
  constexpr int W = 900, H = 620;
  const auto bands = ByBand(races);
  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
      "font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n"
      "<text x=\"20\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Dumbbell Dash autoplay: {2} races, seed {3}</text>\n",
      W, H, std::count_if(races.begin(), races.end(), Contested), seed);
  // Two bar panels side by side: win rate per band (aim band 0 ~80% down to band 4 ~35%) and
  // mean race time per band (aim 45-90 s).
  auto panel = [&](int x0, const std::string& title, double top, auto value, auto label, double aimLow, double aimHigh) {
    const int y0 = 80, w = 400, h = 200;
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-weight=\"bold\">{}</text>\n", x0, y0 - 22, title);
    svg += fmt::format("<rect x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"{:.1f}\" fill=\"#e3f4e3\"/>\n", x0,
                       y0 + h - std::min(aimHigh, top) / top * h, w, (std::min(aimHigh, top) - aimLow) / top * h);
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#333\"/>\n", x0, y0 + h, x0 + w);
    for (int band = 0; band <= 4; ++band) {
      const int x = x0 + 15 + band * 78;
      svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">band {}</text>\n", x + 28, y0 + h + 18, band);
      const auto it = bands.find(band);
      if (it == bands.end()) continue;
      const double bh = std::min(value(it->second) / top, 1.0) * h;
      svg += fmt::format("<rect x=\"{}\" y=\"{:.1f}\" width=\"56\" height=\"{:.1f}\" fill=\"#4a7bd0\"/>\n", x, y0 + h - bh, bh);
      // The figure sits above its bar, or inside the top of a bar that fills the panel.
      const bool inside = bh > h - 18;
      svg += fmt::format("<text x=\"{}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"{}\">{}</text>\n", x + 28,
                         inside ? y0 + h - bh + 15 : y0 + h - bh - 5, inside ? "#ffffff" : "#000000", label(it->second));
      svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\" fill=\"#666\">n={}</text>\n", x + 28, y0 + h + 34, it->second.races);
    }
  };
  double longest = 150;
  for (const auto& [band, b] : bands) longest = std::max(longest, std::ceil(b.seconds / b.races / 50 * 1.1) * 50);
  panel(20, "Win rate per band (dashes: the aim)", 1.0,
        [](const BandFigures& b) { return double(b.wins) / b.races; },
        [](const BandFigures& b) { return fmt::format("{:.0f}%", 100.0 * b.wins / b.races); }, 0, 0);
  for (int band = 0; band <= 4; ++band) {
    const double aim = 0.8 - 0.45 * band / 4;
    svg += fmt::format("<line x1=\"{0}\" y1=\"{1:.1f}\" x2=\"{2}\" y2=\"{1:.1f}\" stroke=\"#2a9d4a\" stroke-width=\"3\" "
                       "stroke-dasharray=\"6 3\"/>\n", 20 + 5 + band * 78, 80 + 200 - aim * 200, 20 + 5 + band * 78 + 76);
  }
  panel(470, "Mean race time per band, s (green: aim 45-90 s)", longest,
        [](const BandFigures& b) { return b.seconds / b.races; },
        [](const BandFigures& b) { return fmt::format("{:.0f}", b.seconds / b.races); }, 45, 90);
  // Coins earned race by race, wins and losses marked.
  const int x0 = 60, y0 = 380, w = 800, h = 190;
  int most = 1;
  for (const auto& r : races) most = std::max(most, r.coinsEarned);
  svg += fmt::format("<text x=\"20\" y=\"{}\" font-weight=\"bold\">Coins earned per race (dot: win, cross: loss, ring: gem run; top {})</text>\n", y0 - 12, most);
  svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#333\"/>\n", x0, y0 + h, x0 + w);
  svg += fmt::format("<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#333\"/>\n", x0, y0, y0 + h);
  svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">{}</text>\n", x0 - 6, y0 + 5, most);
  svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"end\">0</text>\n", x0 - 6, y0 + h);
  std::string line;
  const double step = races.size() > 1 ? double(w) / double(races.size() - 1) : 0;
  for (size_t i = 0; i < races.size(); ++i) {
    const auto& r = races[i];
    const double x = x0 + step * double(i), y = y0 + h - double(std::max(0, r.coinsEarned)) / most * h;
    line += fmt::format("{}{:.1f},{:.1f}", line.empty() ? "" : " ", x, y);
    if (!Contested(r))
      svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"none\" stroke=\"#c09000\"/>\n", x, y);
    else if (r.win)
      svg += fmt::format("<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"#2a9d4a\"/>\n", x, y);
    else
      svg += fmt::format("<path d=\"M{0:.1f} {1:.1f} l6 6 m0 -6 l-6 6\" stroke=\"#d04040\" transform=\"translate(-3 -3)\"/>\n", x, y);
  }
  svg += "<polyline fill=\"none\" stroke=\"#999\" stroke-width=\"1\" points=\"" + line + "\"/>\n";
  svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">race</text>\n</svg>\n", x0 + w / 2, y0 + h + 22);
  return svg;
}

int RunSimulate(const AppOptions& options) {
  const auto wallStart = std::chrono::steady_clock::now();
  fs::path dataDir = options.dataDir;
  const bool scratch = dataDir.empty();
  try {
    if (scratch) dataDir = MakeScratchFolder("simulate");
    fs::create_directories(dataDir);
  } catch (const std::exception& e) {
    std::cerr << "dumbbell-dash simulate: " << e.what() << "\n";
    return 1;
  }
  // The race lines are the output; the developer log goes to its file only.
  Platform::Debug::SetEchoToStderr(false);
  Platform::Debug::SetLogFile(dataDir / "logs" / "game.log");
  ClearStaleScratchFolders();

  std::vector<RaceRecord> races;
  std::string failure;
  SimulationTiming timing;
  try {
    GameHost::RegisterContent();
    GameHost host({.engine = {.headless = true, .seed = options.seed, .dataDir = dataDir, .packagedDir = options.packagedDir}});
    Autoplay::AutoPlayer bot(host.Input(), options.seed);
    TimedSystem timedBot(bot);
    Autoplay::RaceLog log;
    host.Engine().AddSystem(timedBot);
    host.Engine().AddSystem(log);
    host.Start(Content::kLoadingScene);
    size_t reported = 0;
    int contested = 0;
    const Platform::PhysicsWorld& physics = *Platform::PhysicsWorld::Current();
    while (contested < options.simulateRaces) {
      const bool racing = log.Racing();
      const auto frameStart = std::chrono::steady_clock::now();
      const double physicsBefore = physics.StepTime().seconds, botBefore = timedBot.Seconds();
      host.Engine().Frame();
      const FrameTime frame{std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count(),
                            physics.StepTime().seconds - physicsBefore, timedBot.Seconds() - botBefore};
      const auto add = [&frame](FrameTime& sum) {
        sum.frameSeconds += frame.frameSeconds;
        sum.physicsSeconds += frame.physicsSeconds;
        sum.botSeconds += frame.botSeconds;
      };
      add(timing.all);
      if (racing || log.Racing()) add(timing.races);
      for (; reported < log.Races().size(); ++reported) {
        contested += Contested(log.Races()[reported]);
        // A full disk does not stop the races; each line says whether its progress is being saved.
        if (!options.simulateJson)
          std::cout << RaceLine(static_cast<int>(reported) + 1, log.Races()[reported])
                    << (Platform::SaveHealth::ProgressSaved() ? "" : "  PROGRESS NOT SAVED") << std::endl;
      }
      if (auto boot = Selvarin::Game::Managers::LoadingController::BootFailure()) {
        failure = "the game could not start: " + *boot;
        break;
      }
      if (log.RunningSeconds() > kMaxRaceSeconds) {
        failure = fmt::format("race {} did not end within {:.0f} s of game time: {}", log.Races().size() + 1, kMaxRaceSeconds,
                              log.DescribeRacers());
        break;
      }
      if (log.RunningSeconds() == 0 && log.SecondsSinceLastRace() > kMaxSecondsBetweenRaces) {
        failure = fmt::format("no race started within {:.0f} s after race {}", kMaxSecondsBetweenRaces, log.Races().size());
        break;
      }
    }
    races = log.Races();
    timing.simSeconds = Platform::Time::RealTime();
    host.Engine().RemoveSystem(log);
    host.Engine().RemoveSystem(timedBot);
  } catch (const std::exception& e) {
    failure = e.what();
  }
  timing.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  if (!Platform::SaveHealth::ProgressSaved())
    std::cerr << "dumbbell-dash simulate: progress is not being saved (" << Platform::SaveHealth::Problem()
              << "); it is saved again once there is room on the disk\n";
  const double simSeconds = timing.simSeconds, wallSeconds = timing.wallSeconds;

  if (options.simulateJson) {
    std::cout << SimulationJson(options.seed, races, timing) << "\n";
  } else {
    const auto bands = ByBand(races);
    int contested = 0, wins = 0;
    double seconds = 0;
    for (const auto& [band, b] : bands) {
      contested += b.races;
      wins += b.wins;
      seconds += b.seconds;
    }
    std::string byBand;
    for (const auto& [band, b] : bands) byBand += fmt::format("  band {} {}/{}", band, b.wins, b.races);
    const auto gems = races.size() - static_cast<size_t>(contested);
    std::cout << fmt::format("summary: {} races, {} wins ({:.0f}%), mean race {:.1f} s,{}; {} gem runs; {:.0f} s of play in {:.1f} s "
                             "({:.0f}x real time; the game's own work {:.0f}% on top of the physics steps in the races, {:.0f}% "
                             "without the bot; {:.0f}% over all frames, the menus and loads between races counted)\n",
                             contested, wins, contested ? 100.0 * wins / contested : 0.0, contested ? seconds / contested : 0.0,
                             byBand, gems, simSeconds, wallSeconds, wallSeconds > 0 ? simSeconds / wallSeconds : 0.0,
                             100 * RestOverPhysics(timing.races), 100 * RestWithoutBotOverPhysics(timing.races),
                             100 * RestOverPhysics(timing.all));
  }
  if (!options.simulatePlot.empty()) {
    std::ofstream svg(options.simulatePlot);
    svg << SimulationSvg(options.seed, races);
    if (!svg) {
      std::cerr << "dumbbell-dash simulate: cannot write " << options.simulatePlot.string() << "\n";
      if (failure.empty()) failure = "the chart was not written";
    }
  }
  if (scratch) {
    std::error_code ec;
    fs::remove_all(dataDir, ec);
  }
  if (!failure.empty()) {
    std::cerr << "dumbbell-dash simulate: " << failure << "\n";
    return 1;
  }
  return 0;
}

}  // namespace App
