// The designer's chart of `simulate --plot`: read as a designer reads it, from the SVG's own marks.
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/SimulateFigures.h"

namespace {

using Autoplay::RaceRecord;

struct Mark {
  std::string tag, text;
  std::map<std::string, std::string> attributes;
  double Number(const std::string& name) const { return std::stod(attributes.at(name)); }
  bool Is(const std::string& cls) const {
    const auto it = attributes.find("class");
    return it != attributes.end() && (" " + it->second + " ").find(" " + cls + " ") != std::string::npos;
  }
};

std::vector<Mark> Marks(const std::string& svg) {
  std::vector<Mark> marks;
  static const std::regex element(R"(<(\w+)((?:\s+[\w-]+="[^"]*")*)\s*(/?)>(?:([^<]*)</\1>)?)");
  static const std::regex attribute(R"(([\w-]+)="([^"]*)\")");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), element); it != std::sregex_iterator(); ++it) {
    Mark m{(*it)[1], (*it)[4], {}};
    const std::string attributes = (*it)[2];
    for (auto a = std::sregex_iterator(attributes.begin(), attributes.end(), attribute); a != std::sregex_iterator(); ++a)
      m.attributes[(*a)[1]] = (*a)[2];
    marks.push_back(std::move(m));
  }
  return marks;
}

RaceRecord Race(int band, bool win, int coins, const char* kind = "normal") {
  return RaceRecord{.level = 1, .stage = 1, .kind = kind, .band = band, .win = win, .raceSeconds = 60, .coinsEarned = coins};
}

// Band 0 wins exactly at its aim (80%), band 1 has three races, band 3 wins just under its aim;
// two gem runs pay 3,600 and nothing, the races 40 to 150 coins.
std::vector<RaceRecord> Career() {
  std::vector<RaceRecord> races;
  for (int i = 0; i < 10; ++i) races.push_back(Race(0, i < 8, 40 + 10 * i));
  for (int i = 0; i < 3; ++i) races.push_back(Race(1, true, 150));
  races.push_back(Race(1, true, 3600, "gem"));
  for (int i = 0; i < 10; ++i) races.push_back(Race(3, i < 4, 60));
  races.push_back(Race(3, true, 0, "gem"));
  return races;
}

TEST(SimulateChartTest, AxesAimsSmallSamplesAndGemRunsReadClearly) {
  const auto marks = Marks(App::SimulationSvg("a test career", Career()));
  std::vector<const Mark*> aims, figures, bars, yAxes, zeros, ticks, aimFigures;
  for (const Mark& m : marks) {
    if (m.Is("aim") && m.tag == "line") aims.push_back(&m);
    if (m.Is("figure")) figures.push_back(&m);
    if (m.Is("bar")) bars.push_back(&m);
    if (m.Is("y-axis")) yAxes.push_back(&m);
    if (m.Is("zero")) zeros.push_back(&m);
    if (m.Is("tick")) ticks.push_back(&m);
    if (m.Is("aim-figure")) aimFigures.push_back(&m);
  }
  // Win rate, race time, the races' coins and the gem runs' coins each have an axis with numbers.
  EXPECT_EQ(yAxes.size(), 4u);
  auto tickShown = [&](const std::string& text) {
    return std::any_of(ticks.begin(), ticks.end(), [&](const Mark* t) { return t->text == text; });
  };
  EXPECT_TRUE(tickShown("100%"));
  EXPECT_TRUE(tickShown("0%"));
  EXPECT_TRUE(tickShown("4000")) << "the gem axis reaches past 3,600";

  // Every aim carries its number, and no figure sits on an aim's dash.
  ASSERT_EQ(aims.size(), 5u);
  std::vector<std::string> aimTexts;
  for (const Mark* a : aimFigures) aimTexts.push_back(a->text);
  for (const char* text : {"aim 80%", "aim 57.5%", "aim 35%", "45", "90"})
    EXPECT_NE(std::find(aimTexts.begin(), aimTexts.end(), text), aimTexts.end()) << text;
  ASSERT_EQ(figures.size(), 6u);
  for (const Mark* f : figures)
    for (const Mark* a : aims) {
      const double x = f->Number("x"), y = f->Number("y"), dash = a->Number("y1");
      if (x < a->Number("x1") || x > a->Number("x2")) continue;
      EXPECT_FALSE(dash > y - 13 && dash < y + 4) << "\"" << f->text << "\" at " << y << " sits on the aim at " << dash;
    }

  // The three races of band 1 are marked as a small sample; the ten of band 0 are not.
  ASSERT_EQ(bars.size(), 6u);
  const double slot0 = aims[0]->Number("x1"), slot1 = aims[1]->Number("x1");
  for (const Mark* b : bars) {
    const double x = b->Number("x");
    if (x > slot0 && x < slot0 + 80) {
      EXPECT_FALSE(b->Is("few"));
    }
    if (x > slot1 && x < slot1 + 80) {
      EXPECT_TRUE(b->Is("few"));
    }
  }

  // The coins: the best race reaches the top of its own axis rather than lying flat under the gem
  // run, and nothing is drawn under the zero line.
  ASSERT_EQ(zeros.size(), 3u);
  const double coinsFloor = zeros.back()->Number("y1"), coinsTop = yAxes[2]->Number("y1");
  double highestRace = coinsFloor;
  int gems = 0;
  for (const Mark& m : marks) {
    if (m.tag == "circle") {
      EXPECT_LE(m.Number("cy") + m.Number("r"), coinsFloor) << m.attributes.at("class");
      if (m.Is("race")) highestRace = std::min(highestRace, m.Number("cy"));
      gems += m.Is("gem");
    }
    if (m.tag == "polyline") {
      const std::string points = m.attributes.at("points");
      static const std::regex point(R"(([\d.]+),([\d.]+))");
      for (auto p = std::sregex_iterator(points.begin(), points.end(), point); p != std::sregex_iterator(); ++p)
        EXPECT_LE(std::stod((*p)[2]), coinsFloor);
    }
  }
  EXPECT_EQ(gems, 2);
  EXPECT_LT(highestRace - coinsTop, 0.2 * (coinsFloor - coinsTop)) << "150 coins are drawn near the top of the races' axis";
  for (const Mark* b : bars) EXPECT_LE(b->Number("y") + b->Number("height"), zeros[0]->Number("y1") + 1e-6);
}

}  // namespace
