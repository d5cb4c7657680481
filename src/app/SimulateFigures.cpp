#include "app/SimulateFigures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace App {

namespace {

using Autoplay::RaceRecord;
using Json = nlohmann::ordered_json;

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


Json RaceJson(int number, const RaceRecord& r) {
  return {{"race", number},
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
          {"opponent_levels", r.opponentLevels}};
}

RaceRecord RaceFromJson(const nlohmann::json& j) {
  RaceRecord r;
  r.level = j.at("level").get<int>();
  r.stage = j.at("stage").get<int>();
  r.kind = j.at("kind").get<std::string>();
  if (r.kind != "normal" && r.kind != "boss" && r.kind != "gem") throw std::runtime_error("a race of kind \"" + r.kind + "\"");
  r.band = j.at("band").get<int>();
  const auto result = j.at("result").get<std::string>();
  if (result != "win" && result != "lose") throw std::runtime_error("a race with result \"" + result + "\"");
  r.win = result == "win";
  r.raceSeconds = j.at("race_seconds").get<double>();
  r.floorsReached = j.at("floors_reached").get<int>();
  r.floorsTotal = j.at("floors_total").get<int>();
  r.coinsEarned = j.at("coins_earned").get<int>();
  r.pickups = j.at("pickups").get<int>();
  r.punchesGiven = j.at("punches_given").get<int>();
  r.punchesTaken = j.at("punches_taken").get<int>();
  r.playerLevel = j.at("player_level").get<int>();
  r.opponentLevels = j.at("opponent_levels").get<std::vector<int>>();
  return r;
}

// The figures of the races themselves: what any number of careers adds up to.
void AddRaceSummary(Json& summary, const std::vector<RaceRecord>& races) {
  int contested = 0, wins = 0, gems = 0;
  double seconds = 0;
  for (const auto& r : races) {
    if (!Contested(r)) {
      ++gems;
      continue;
    }
    ++contested;
    wins += r.win;
    seconds += r.raceSeconds;
  }
  summary["races"] = contested;
  summary["wins"] = wins;
  summary["win_rate"] = contested ? Round2(double(wins) / contested) : 0.0;
  auto& byBand = summary["win_rate_by_band"] = Json::object();
  for (const auto& [band, b] : ByBand(races)) byBand[std::to_string(band)] = Round2(double(b.wins) / b.races);
  summary["mean_race_seconds"] = contested ? Round2(seconds / contested) : 0.0;
  summary["gem_runs"] = gems;
}

}  // namespace

std::string RaceLine(int number, const RaceRecord& r) {
  std::string opponents;
  for (int l : r.opponentLevels) opponents += (opponents.empty() ? "" : ",") + std::to_string(l);
  return fmt::format("race {:>3}  level {} stage {} {:<6} band {}  {:<4} {:6.1f} s  floors {}/{}  coins +{}  pickups {}  "
                     "punches {} given {} taken  level {}  opponents [{}]",
                     number, r.level, r.stage, r.kind, r.band, r.win ? "win" : "lose", r.raceSeconds, r.floorsReached,
                     r.floorsTotal, r.coinsEarned, r.pickups, r.punchesGiven, r.punchesTaken, r.playerLevel, opponents);
}

std::string SummaryLine(const std::vector<RaceRecord>& races) {
  int contested = 0, wins = 0;
  double seconds = 0;
  std::string byBand;
  for (const auto& [band, b] : ByBand(races)) {
    contested += b.races;
    wins += b.wins;
    seconds += b.seconds;
    byBand += fmt::format("  band {} {}/{}", band, b.wins, b.races);
  }
  return fmt::format("{} races, {} wins ({:.0f}%), mean race {:.1f} s,{}; {} gem runs", contested, wins,
                     contested ? 100.0 * wins / contested : 0.0, contested ? seconds / contested : 0.0, byBand,
                     races.size() - static_cast<size_t>(contested));
}

std::string SimulationJson(uint64_t seed, const std::vector<RaceRecord>& races, const SimulationTiming& timing) {
  const double simSeconds = timing.simSeconds, wallSeconds = timing.wallSeconds;
  Json out;
  out["seed"] = seed;
  auto& list = out["races"] = Json::array();
  int number = 0;
  for (const auto& r : races) list.push_back(RaceJson(++number, r));
  auto& summary = out["summary"];
  AddRaceSummary(summary, races);
  summary["sim_seconds"] = Round2(simSeconds);
  summary["wall_seconds"] = Round3(wallSeconds);
  summary["speed_x_real_time"] = wallSeconds > 0 ? std::round(simSeconds / wallSeconds) : 0.0;
  // The game's own work against Bullet's steps, both within the same frames: over the whole run,
  // and over the races alone.
  summary["physics_seconds"] = Round3(timing.all.physicsSeconds);
  summary["rest_seconds"] = Round3(timing.all.Rest());
  summary["rest_over_physics"] = Round2(timing.all.RestOverPhysics());
  summary["bot_seconds"] = Round3(timing.all.botSeconds);
  summary["rest_without_bot_over_physics"] = Round2(timing.all.RestWithoutBotOverPhysics());
  summary["race_physics_seconds"] = Round3(timing.races.physicsSeconds);
  summary["race_rest_seconds"] = Round3(timing.races.Rest());
  summary["race_rest_over_physics"] = Round2(timing.races.RestOverPhysics());
  summary["race_bot_seconds"] = Round3(timing.races.botSeconds);
  summary["race_rest_without_bot_over_physics"] = Round2(timing.races.RestWithoutBotOverPhysics());
  return out.dump();
}

Career CareerFromJson(const std::string& text) {
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw std::runtime_error("it is not a JSON object");
  Career career;
  try {
    career.seed = json.at("seed").get<uint64_t>();
    int number = 0;
    for (const auto& race : json.at("races")) {
      ++number;
      try {
        career.races.push_back(RaceFromJson(race));
      } catch (const std::exception& e) {
        throw std::runtime_error(fmt::format("race {}: {}", number, e.what()));
      }
    }
    career.simSeconds = json.at("summary").at("sim_seconds").get<double>();
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("it is not what simulate --json prints (") + e.what() + ")");
  }
  return career;
}

std::vector<RaceRecord> AllRaces(const std::vector<Career>& careers) {
  std::vector<RaceRecord> all;
  for (const Career& c : careers) all.insert(all.end(), c.races.begin(), c.races.end());
  return all;
}

std::string CareersJson(std::vector<Career> careers) {
  std::sort(careers.begin(), careers.end(), [](const Career& a, const Career& b) { return a.seed < b.seed; });
  for (size_t i = 1; i < careers.size(); ++i)
    if (careers[i].seed == careers[i - 1].seed) throw std::runtime_error(fmt::format("two careers have the seed {}", careers[i].seed));
  Json out;
  out["seed"] = careers.empty() ? 0 : careers.front().seed;
  auto& list = out["careers"] = Json::array();
  double simSeconds = 0;
  for (const Career& c : careers) {
    Json career;
    career["seed"] = c.seed;
    auto& races = career["races"] = Json::array();
    int number = 0;
    for (const auto& r : c.races) races.push_back(RaceJson(++number, r));
    AddRaceSummary(career["summary"], c.races);
    career["summary"]["sim_seconds"] = Round2(c.simSeconds);
    list.push_back(std::move(career));
    simSeconds += c.simSeconds;
  }
  auto& summary = out["summary"];
  summary["careers"] = careers.size();
  AddRaceSummary(summary, AllRaces(careers));
  summary["sim_seconds"] = Round2(simSeconds);
  return out.dump();
}

std::string SimulationSvg(const std::string& title, const std::vector<RaceRecord>& races) {
  constexpr int W = 900, H = 620;
  const auto bands = ByBand(races);
  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
      "font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n"
      "<text x=\"20\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Dumbbell Dash autoplay: {2}</text>\n",
      W, H, title);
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

}  // namespace App
