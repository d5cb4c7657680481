/*
 * Turns race records into text, JSON and an SVG chart, and reads that JSON back so that separate
 * careers can be merged. Each output starts from the same RaceRecord list. ByBand groups it by
 * difficulty for the text summary, the JSON and the bar panels, and gem runs stay out of win rates
 * and race times everywhere. A career goes out through RaceJson and comes back through
 * RaceFromJson, so the two must agree on field names and values. Merging recomputes the summaries
 * from the races instead of combining the printed ones. The functions share no state.
 */
#include "app/SimulateFigures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace App {

namespace {

using Autoplay::RaceRecord;
using Json = nlohmann::ordered_json;

// Every kind but "gem" counts as a race, so a new kind would enter the win rates unless it is
// excluded here.
bool Contested(const RaceRecord& r) { return r.kind != "gem"; }

// Halves round away from zero: 2 wins in 3 races, 0.6667, becomes 0.67.
double Round2(double v) { return std::round(v * 100) / 100; }
// Wall-clock seconds to the millisecond: a short run's bot takes less than a hundredth.
double Round3(double v) { return std::round(v * 1000) / 1000; }

// Sums rather than means, so that bands can be added up again. An entry made by ByBand holds at
// least one race, which is why its users divide by `races` without a check.
struct BandFigures {
  int races = 0, wins = 0;
  double seconds = 0;
};

// The map is ordered, so bands come out ascending. A band without contested races has no entry at
// all, rather than one full of zeros.
std::map<int, BandFigures> ByBand(const std::vector<RaceRecord>& races) {
  std::map<int, BandFigures> bands;
  for (const auto& r : races)
    if (Contested(r)) {
      // The first race of a band creates its entry with zeroed sums.
      auto& b = bands[r.band];
      ++b.races;
      b.wins += r.win;
      b.seconds += r.raceSeconds;
    }
  return bands;
}


// The ordered JSON type keeps the fields in this sequence. RaceFromJson reads the same keys, apart
// from "race", which is a position and is numbered afresh on each printing.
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

// A missing field or one of the wrong type throws from the JSON library, and CareerFromJson adds
// the race's number to the message. Times come back as printed, to two decimals, so merged means
// are built from rounded seconds.
RaceRecord RaceFromJson(const nlohmann::json& j) {
  RaceRecord r;
  r.level = j.at("level").get<int>();
  r.stage = j.at("stage").get<int>();
  r.kind = j.at("kind").get<std::string>();
  // Checked here because Contested would take any unknown kind for an ordinary race and count it
  // in the win rate.
  if (r.kind != "normal" && r.kind != "boss" && r.kind != "gem") throw std::runtime_error("a race of kind \"" + r.kind + "\"");
  r.band = j.at("band").get<int>();
  const auto result = j.at("result").get<std::string>();
  // Without this check any text other than "win" would pass for a loss.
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
  // A fraction from 0 to 1, while SummaryLine prints a percentage. With no contested race it is 0,
  // since 0/0 would give NaN, which has no JSON number.
  summary["win_rate"] = contested ? Round2(double(wins) / contested) : 0.0;
  // The ordered JSON object keeps its members in a vector, so adding a key to `summary` may move
  // them. The reference must be finished with before the next key goes in.
  auto& byBand = summary["win_rate_by_band"] = Json::object();
  for (const auto& [band, b] : ByBand(races)) byBand[std::to_string(band)] = Round2(double(b.wins) / b.races);
  summary["mean_race_seconds"] = contested ? Round2(seconds / contested) : 0.0;
  summary["gem_runs"] = gems;
}

}  // namespace

std::string RaceLine(int number, const RaceRecord& r) {
  std::string opponents;
  // The comma goes before every level but the first: levels 3 and 4 give "3,4".
  for (int l : r.opponentLevels) opponents += (opponents.empty() ? "" : ",") + std::to_string(l);
  // "level" appears twice: first the level being played, later the player's own level. The padded
  // widths keep the columns aligned from line to line.
  return fmt::format("race {:>3}  level {} stage {} {:<6} band {}  {:<4} {:6.1f} s  floors {}/{}  coins +{}  pickups {}  "
                     "punches {} given {} taken  level {}  opponents [{}]",
                     number, r.level, r.stage, r.kind, r.band, r.win ? "win" : "lose", r.raceSeconds, r.floorsReached,
                     r.floorsTotal, r.coinsEarned, r.pickups, r.punchesGiven, r.punchesTaken, r.playerLevel, opponents);
}

// Adds up the bands instead of walking the races again. What is left of the list is the gem runs:
// 12 records with 10 in the bands leave 2.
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
  return fmt::format("{} races, {} wins ({:.0f}%), mean race {:.1f} s{}{}; {} gem runs", contested, wins,
                     contested ? 100.0 * wins / contested : 0.0, contested ? seconds / contested : 0.0, byBand.empty() ? "" : ",", byBand,
                     races.size() - static_cast<size_t>(contested));
}

std::string SimulationJson(uint64_t seed, const std::vector<RaceRecord>& races, const SimulationTiming& timing) {
  const double simSeconds = timing.simSeconds, wallSeconds = timing.wallSeconds;
  Json out;
  out["seed"] = seed;
  auto& list = out["races"] = Json::array();
  int number = 0;
  // Numbers start at 1. The list is filled before "summary" is added to `out`, because that
  // insertion may move the array behind the reference.
  for (const auto& r : races) list.push_back(RaceJson(++number, r));
  auto& summary = out["summary"];
  AddRaceSummary(summary, races);
  summary["sim_seconds"] = Round2(simSeconds);
  summary["wall_seconds"] = Round3(wallSeconds);
  // Divides the unrounded times, then rounds to a whole number: 600 s of game in 4 s of wall time
  // gives 150. A wall time of zero gives 0.
  summary["speed_x_real_time"] = wallSeconds > 0 ? std::round(simSeconds / wallSeconds) : 0.0;
  // The game's own work against Bullet's steps, both within the same frames: over the whole run,
  // and over the races alone.
  summary["physics_seconds"] = Round3(timing.all.physicsSeconds);
  summary["rest_seconds"] = Round3(timing.all.Rest());
  // For 10 s of frames with 4 s of physics and 1 s of bot, the rest is 6 s and this ratio 1.5;
  // without the bot it is 5 / 4 = 1.25.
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
  // With the last argument false the parser returns a discarded value instead of throwing, so
  // malformed text and a non-object get the same plain message.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) throw std::runtime_error("it is not a JSON object");
  Career career;
  try {
    career.seed = json.at("seed").get<uint64_t>();
    int number = 0;
    for (const auto& race : json.at("races")) {
      // Counted before the race is read, so that the error names the race that failed, starting
      // from 1.
      ++number;
      try {
        career.races.push_back(RaceFromJson(race));
      } catch (const std::exception& e) {
        // Rethrown as a runtime_error, which the outer handler for JSON exceptions does not catch,
        // so the race number reaches the caller without a second wrapping.
        throw std::runtime_error(fmt::format("race {}: {}", number, e.what()));
      }
    }
    // The one figure taken from the printed summary, since the races alone don't give it;
    // CareersJson recomputes the others.
    career.simSeconds = json.at("summary").at("sim_seconds").get<double>();
  } catch (const nlohmann::json::exception& e) {
    throw std::runtime_error(std::string("it is not what simulate --json prints (") + e.what() + ")");
  }
  return career;
}

// Keeps the careers in the order given and the races in the order played; sorting is up to the
// caller.
std::vector<RaceRecord> AllRaces(const std::vector<Career>& careers) {
  std::vector<RaceRecord> all;
  for (const Career& c : careers) all.insert(all.end(), c.races.begin(), c.races.end());
  return all;
}

// Taken by value because the list is sorted here, which leaves the caller's own list in its order.
std::string CareersJson(std::vector<Career> careers) {
  // Sorting makes the text independent of the order in which careers arrive, and puts equal seeds
  // side by side, so comparing neighbours is enough to find a duplicate.
  std::sort(careers.begin(), careers.end(), [](const Career& a, const Career& b) { return a.seed < b.seed; });
  for (size_t i = 1; i < careers.size(); ++i)
    if (careers[i].seed == careers[i - 1].seed) throw std::runtime_error(fmt::format("two careers have the seed {}", careers[i].seed));
  Json out;
  // The lowest seed stands for the whole set; an empty set gives 0.
  out["seed"] = careers.empty() ? 0 : careers.front().seed;
  auto& list = out["careers"] = Json::array();
  double simSeconds = 0;
  for (const Career& c : careers) {
    Json career;
    career["seed"] = c.seed;
    auto& races = career["races"] = Json::array();
    int number = 0;
    for (const auto& r : c.races) races.push_back(RaceJson(++number, r));
    // Indexing creates a null member, which becomes an object when AddRaceSummary sets its first
    // key.
    AddRaceSummary(career["summary"], c.races);
    career["summary"]["sim_seconds"] = Round2(c.simSeconds);
    list.push_back(std::move(career));
    simSeconds += c.simSeconds;
  }
  auto& summary = out["summary"];
  summary["careers"] = careers.size();
  // Computed over all races together, so a career weighs by its number of races: 9 wins of 10 and
  // 0 of 2 give 0.75, not the 0.45 of averaged rates.
  AddRaceSummary(summary, AllRaces(careers));
  summary["sim_seconds"] = Round2(simSeconds);
  return out.dump();
}

namespace {

// The plot area of a panel.
struct Area {
  double x, y, w, h;
  // SVG's y grows downwards, so the foot of the area has the larger value, and a higher figure is
  // drawn at a smaller y.
  double Bottom() const { return y + h; }
};

// An axis from 0 to a round top, in round steps: 1, 2, 2.5 or 5 times a power of ten.
struct Scale {
  double step = 1, top = 5;
  static Scale For(double most) {
    // Aims at about five steps. `most` has to be above zero: 0 would give a top of 0, by which the
    // drawing code divides. The callers pass at least 1.
    const double rough = std::max(most, 1e-9) / 5;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    // Used when even 5 times the power is too small: 350 gives a rough step of 70 and a power of
    // 10, hence a step of 100 and a top of 400.
    double step = 10 * power;
    for (double m : {1.0, 2.0, 2.5, 5.0})
      if (m * power >= rough) {
        step = m * power;
        break;
      }
    // For 110 the rough step is 22, the step 25 and the top 125. The small subtraction stops
    // rounding noise in an exact quotient, such as 100 / 20, from adding a sixth step.
    return {step, step * std::ceil(most / step - 1e-9)};
  }
};

// Whole values lose their decimals: 25 prints as "25", 2.5 as "2.5".
std::string Number(double v) { return std::abs(v - std::round(v)) < 1e-9 ? fmt::format("{:.0f}", v) : fmt::format("{:.1f}", v); }

// A vertical axis at `x` with its ticks and numbers; `right` puts the numbers on its right side.
// `pad` lifts the zero above the axis's foot, so marks at zero stay above it.
std::string YAxis(const Area& a, double x, const Scale& s, const char* colour, bool right, double pad,
                  const std::function<std::string(double)>& label) {
  std::string out = fmt::format("<line class=\"y-axis\" x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{0:.1f}\" y2=\"{2:.1f}\" stroke=\"{3}\"/>\n", x,
                                a.y, a.Bottom(), colour);
  // The slack keeps the top tick when repeated adding of a fractional step lands slightly above
  // it.
  for (double v = 0; v <= s.top + 1e-9; v += s.step) {
    // Zero lands `pad` above the foot and the top value on the area's upper edge. With the foot at
    // 300, a height of 200 and no pad, 40 of 100 lands at 220.
    const double y = a.Bottom() - pad - v / s.top * (a.h - pad);
    out += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"{}\"/>\n", x, y, x + (right ? 4 : -4), y, colour);
    // Grid lines come from the left axis alone, so a second axis with other steps adds none. Zero
    // is left out because the callers draw that line themselves.
    if (!right && v > 0)
      out += fmt::format("<line x1=\"{:.1f}\" y1=\"{:.1f}\" x2=\"{:.1f}\" y2=\"{:.1f}\" stroke=\"#eeeeee\"/>\n", a.x, y, a.x + a.w, y);
    out += fmt::format("<text class=\"tick\" x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"{}\" fill=\"{}\">{}</text>\n", x + (right ? 7 : -7),
                       y + 4, right ? "start" : "end", colour, label(v));
  }
  return out;
}

// Whether a line of text with its baseline at `y` covers the height `at`.
bool Covers(double y, double at) { return at > y - 13 && at < y + 4; }

}  // namespace

std::string SimulationSvg(const std::string& title, const std::vector<RaceRecord>& races) {
  constexpr int W = 960, H = 700;
  // Fewer races than this in a band make its bar a guess: it is hatched.
  constexpr int kFewRaces = 10;
  const auto bands = ByBand(races);
  std::string svg = fmt::format(
      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} {1}\" "
      "font-family=\"sans-serif\" font-size=\"13\">\n<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n"
      "<defs><pattern id=\"few\" width=\"8\" height=\"8\" patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
      "<rect width=\"8\" height=\"8\" fill=\"#c9d7f0\"/><line x1=\"0\" y1=\"0\" x2=\"0\" y2=\"8\" stroke=\"#4a7bd0\" "
      "stroke-width=\"3\"/></pattern></defs>\n"
      "<text x=\"20\" y=\"28\" font-size=\"18\" font-weight=\"bold\">Dumbbell Dash autoplay: {2}</text>\n"
      "<text x=\"20\" y=\"48\" fill=\"#555\">Hatched bars: fewer than {3} races in the band, a rough figure.</text>\n",
      W, H, title, kFewRaces);

  // Two bar panels side by side, a bar per difficulty band, with the aims in green.
  auto panel = [&](const Area& a, const std::string& heading, const Scale& scale, auto value, auto figure,
                   const std::function<std::string(double)>& tick, const std::function<std::optional<double>(int)>& aimOf) {
    // Values above the scale are held at its top edge, so a bar can't grow out of the panel.
    const auto y = [&](double v) { return a.Bottom() - std::min(v, scale.top) / scale.top * a.h; };
    svg += fmt::format("<text x=\"{}\" y=\"{}\" font-weight=\"bold\">{}</text>\n", a.x - 50, a.y - 22, heading);
    svg += YAxis(a, a.x, scale, "#333", false, 0, tick);
    svg += fmt::format("<line class=\"zero\" x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#333\"/>\n", a.x, a.Bottom(), a.x + a.w);
    const double slot = a.w / 5;
    // Each of the five bands keeps its slot even with no races, so both panels line up. A race in
    // a band outside 0 to 4 gets no bar.
    for (int band = 0; band <= 4; ++band) {
      const double x = a.x + slot * band, middle = x + slot / 2;
      svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">band {}</text>\n", middle, a.Bottom() + 18, band);
      // The aim is drawn over the bar, so a bar past it still shows it.
      const std::optional<double> aim = aimOf(band);
      std::string aimMarks;
      if (aim) {
        aimMarks = fmt::format("<line class=\"aim\" x1=\"{0:.1f}\" y1=\"{1:.1f}\" x2=\"{2:.1f}\" y2=\"{1:.1f}\" stroke=\"#2a9d4a\" "
                               "stroke-width=\"3\" stroke-dasharray=\"6 3\"/>\n",
                               x + 4, y(*aim), x + slot - 4);
        aimMarks += fmt::format("<text class=\"aim-figure\" x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#2a9d4a\">aim {}</text>\n",
                                middle, a.Bottom() + 50, tick(*aim));
      }
      const auto it = bands.find(band);
      // A band without races still shows its aim, but gets no bar, figure or count.
      if (it == bands.end()) {
        svg += aimMarks;
        continue;
      }
      const bool few = it->second.races < kFewRaces;
      const double top = y(value(it->second)), height = a.Bottom() - top;
      svg += fmt::format("<rect class=\"bar{}\" x=\"{:.1f}\" y=\"{:.1f}\" width=\"52\" height=\"{:.1f}\" fill=\"{}\"/>\n", few ? " few" : "",
                         middle - 26, top, height, few ? "url(#few)" : "#4a7bd0");
      // The figure goes above its bar, else inside its top, else above the aim: never on the aim.
      double at = top - 5;
      bool inside = false;
      // True when the figure would rise too near the heading or sit on the aim line. A 100% bar
      // has its top at 100, so the text would reach 82, above the limit of 84, and moves inside,
      // to 116.
      if (at - 13 < a.y - 16 || (aim && Covers(at, y(*aim)))) {
        // The bar must be tall enough to hold the text, and the new place must miss the aim as
        // well.
        if (height > 22 && !(aim && Covers(top + 16, y(*aim)))) {
          at = top + 16;
          inside = true;
        } else if (aim) {
          // Starts above the higher of bar and aim. If that still meets the line, 6 above the aim
          // is clear, as Covers reaches less than 4 below the baseline.
          at = std::min(top, y(*aim)) - 6;
          if (Covers(at, y(*aim))) at = y(*aim) - 6;
        }
      }
      // White is readable on the solid blue alone; on the hatching or the page background the
      // figure is black.
      svg += fmt::format("<text class=\"figure\" x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"{}\">{}</text>\n", middle, at,
                         inside && !few ? "#ffffff" : "#000000", figure(it->second));
      svg += fmt::format("<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\" fill=\"#666\">n={}{}</text>\n", middle, a.Bottom() + 34,
                         it->second.races, few ? " (few)" : "");
      svg += aimMarks;
    }
  };
  // The scale is fixed at 0 to 100 in steps of 20. The aim falls evenly with the band: 80, 68.75,
  // 57.5, 46.25 and 35 percent.
  panel({70, 100, 400, 200}, "Win rate per band (dashes: the aim)", {20, 100},
        [](const BandFigures& b) { return 100.0 * b.wins / b.races; },
        [](const BandFigures& b) { return fmt::format("{:.0f}%", 100.0 * b.wins / b.races); },
        [](double v) { return Number(v) + "%"; },
        [](int band) { return std::optional<double>(80 - 45.0 * band / 4); });
  double longest = 0;
  for (const auto& [band, b] : bands) longest = std::max(longest, b.seconds / b.races);
  // A tenth of headroom over the longest mean, and at least 100 so that the 45-90 s stretch fits.
  // A longest mean of 120 gives 132, and so a top of 150.
  const Scale time = Scale::For(std::max(longest * 1.1, 100.0));
  const Area timeArea{540, 100, 400, 200};
  // The same mapping as inside `panel`, needed here because the green stretch has to be drawn
  // first: SVG paints later elements over earlier ones, and the bars belong on top.
  const auto timeY = [&](double v) { return timeArea.Bottom() - std::min(v, time.top) / time.top * timeArea.h; };
  // The aim of the race time is one stretch for every band: a green band across the panel.
  svg += fmt::format("<rect class=\"aim\" x=\"{}\" y=\"{:.1f}\" width=\"{}\" height=\"{:.1f}\" fill=\"#e3f4e3\"/>\n", timeArea.x,
                     timeY(90), timeArea.w, timeY(45) - timeY(90));
  for (double v : {45.0, 90.0})
    svg += fmt::format("<text class=\"aim-figure\" x=\"{:.1f}\" y=\"{:.1f}\" fill=\"#2a9d4a\">{:.0f}</text>\n", timeArea.x + timeArea.w + 4,
                       timeY(v) + 4, v);
  // The aim function returns nothing, so no dashes are drawn and the figures have no line to
  // avoid.
  panel(timeArea, "Mean race time per band, s (green: aim 45-90 s)", time,
        [](const BandFigures& b) { return b.seconds / b.races; },
        [](const BandFigures& b) { return fmt::format("{:.0f}", b.seconds / b.races); }, Number,
        [](int) { return std::optional<double>(); });

  // Coins race by race: the races on the left axis, the gem runs (which pay far more) on their own
  // on the right, so neither squashes the other. Zero sits a marker's height above the axis's foot.
  const Area c{70, 440, 800, 190};
  constexpr double kPad = 6;
  int mostRace = 0, mostGem = 0;
  // The condition picks which maximum to update, so each kind of run raises its own scale.
  for (const auto& r : races) (Contested(r) ? mostRace : mostGem) = std::max(Contested(r) ? mostRace : mostGem, r.coinsEarned);
  // At least 1, since a list without coins would otherwise give a scale with a top of zero.
  const Scale raceScale = Scale::For(std::max(mostRace, 1)), gemScale = Scale::For(std::max(mostGem, 1));
  // A negative amount is drawn at zero. With a top of 200, 100 coins land at 630 - 6 - 0.5 * 184 =
  // 532.
  const auto coinY = [&](int coins, const Scale& s) { return c.Bottom() - kPad - std::max(0, coins) / s.top * (c.h - kPad); };
  svg += fmt::format("<text x=\"20\" y=\"{}\" font-weight=\"bold\">Coins earned per race (dot: win, cross: loss; left axis) and per gem "
                     "run (ring; right axis)</text>\n",
                     c.y - 22);
  svg += YAxis(c, c.x, raceScale, "#333", false, kPad, Number);
  // Left out when no gem run earned coins; rings for runs that earned nothing are still drawn, at
  // the zero height.
  if (mostGem > 0) svg += YAxis(c, c.x + c.w, gemScale, "#c09000", true, kPad, Number);
  svg += fmt::format("<line class=\"zero\" x1=\"{0}\" y1=\"{1}\" x2=\"{2}\" y2=\"{1}\" stroke=\"#333\"/>\n", c.x, c.Bottom(), c.x + c.w);
  std::string line;
  // Leaves 6 at either end for the markers. 101 races are 788 / 100 = 7.88 apart; a single race
  // needs no step, and the check avoids dividing by zero.
  const double step = races.size() > 1 ? (c.w - 12) / double(races.size() - 1) : 0;
  for (size_t i = 0; i < races.size(); ++i) {
    const auto& r = races[i];
    // Gem runs take a place on the x axis too, so the chart keeps the order of play.
    const double x = c.x + 6 + step * double(i);
    if (!Contested(r)) {
      svg += fmt::format("<circle class=\"gem\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4\" fill=\"none\" stroke=\"#c09000\"/>\n", x,
                         coinY(r.coinsEarned, gemScale));
      // Skips the polyline, which therefore joins the races on either side of a gem run directly.
      continue;
    }
    const double y = coinY(r.coinsEarned, raceScale);
    line += fmt::format("{}{:.1f},{:.1f}", line.empty() ? "" : " ", x, y);
    if (r.win)
      svg += fmt::format("<circle class=\"race\" cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"3\" fill=\"#2a9d4a\"/>\n", x, y);
    else
      svg += fmt::format("<path class=\"race\" d=\"M{:.1f} {:.1f} l6 6 m0 -6 l-6 6\" stroke=\"#d04040\"/>\n", x - 3, y - 3);
  }
  svg += "<polyline fill=\"none\" stroke=\"#999\" stroke-width=\"1\" points=\"" + line + "\"/>\n";
  svg += fmt::format("<text x=\"{}\" y=\"{}\" text-anchor=\"middle\">race</text>\n</svg>\n", c.x + c.w / 2, c.Bottom() + 22);
  return svg;
}

}  // namespace App
