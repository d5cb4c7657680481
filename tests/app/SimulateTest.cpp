// `dumbbell-dash simulate` as a designer or a script runs it.
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

struct SimRun {
  int status = -1;
  std::string out, err;
};

SimRun Simulate(const std::string& args, const std::filesystem::path& errFile) {
  SimRun r;
  const Testing::CommandResult run =
      Testing::RunCommand(std::string(DD_GAME_BINARY) + " simulate " + args + " 2>" + errFile.string());
  r.status = run.status;
  r.out = run.out;
  std::stringstream err;
  err << std::ifstream(errFile).rdbuf();
  r.err = err.str();
  return r;
}

TEST(SimulateTest, ThreeRacesAsJsonAddUpToTheirSummaryAndDrawAChart) {
  Testing::TempDir dir;
  const auto plot = dir.Path() / "chart.svg";
  const SimRun r = Simulate("--races 3 --seed 2 --json --plot " + plot.string() + " --data-dir " + (dir.Path() / "data").string(),
                         dir.Path() / "err.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const auto json = nlohmann::json::parse(r.out);
  EXPECT_EQ(json["seed"], 2);
  const auto& summary = json["summary"];
  int contested = 0, wins = 0;
  double seconds = 0;
  for (const auto& race : json["races"]) {
    EXPECT_TRUE(race["result"] == "win" || race["result"] == "lose") << race;
    EXPECT_LE(race["floors_reached"].get<int>(), race["floors_total"].get<int>());
    EXPECT_GE(race["coins_earned"].get<int>(), 25) << "every race pays at least the plain coins";
    if (race["kind"] == "gem") continue;
    ++contested;
    wins += race["result"] == "win";
    seconds += race["race_seconds"].get<double>();
  }
  EXPECT_EQ(contested, 3);
  EXPECT_EQ(summary["races"], contested);
  EXPECT_EQ(summary["wins"], wins);
  EXPECT_NEAR(summary["win_rate"].get<double>(), double(wins) / contested, 0.01);
  EXPECT_NEAR(summary["mean_race_seconds"].get<double>(), seconds / contested, 0.02);
  EXPECT_GE(summary["sim_seconds"].get<double>(), seconds);
  EXPECT_GT(summary["speed_x_real_time"].get<double>(), 1);
  EXPECT_FALSE(summary["win_rate_by_band"].empty());
  // Both halves of the frames are measured: the physics steps and the rest.
  EXPECT_GT(summary["physics_seconds"].get<double>(), 0);
  EXPECT_GT(summary["rest_seconds"].get<double>(), 0);
  // The bot's share of the rest is told apart, so the game's own work reads with and without it.
  EXPECT_GT(summary["bot_seconds"].get<double>(), 0);
  EXPECT_LE(summary["bot_seconds"].get<double>(), summary["rest_seconds"].get<double>());
  EXPECT_LE(summary["rest_without_bot_over_physics"].get<double>(), summary["rest_over_physics"].get<double>());
  // The races' own frames are a part of all of them: the menus and loads between races are left out.
  EXPECT_GT(summary["race_physics_seconds"].get<double>(), 0);
  EXPECT_GT(summary["race_bot_seconds"].get<double>(), 0);
  for (const char* field : {"physics_seconds", "rest_seconds", "bot_seconds"}) {
    EXPECT_LE(summary[std::string("race_") + field].get<double>(), summary[field].get<double>()) << field;
  }
  EXPECT_LT(summary["race_rest_seconds"].get<double>(), summary["rest_seconds"].get<double>()) << "the menus cost something";
  std::stringstream svg;
  svg << std::ifstream(plot).rdbuf();
  EXPECT_EQ(svg.str().rfind("<svg", 0), 0u);
  EXPECT_NE(svg.str().find("Win rate per band"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "database.db")) << "a given data folder is kept";
}

TEST(SimulateTest, BadArgumentsExitWithStatusTwoAndOneLineReason) {
  Testing::TempDir dir;
  for (const std::string args : {"", "--races 0", "--races x", "--races 2 --no-such-flag", "--races 2 --seed -3", "--races"}) {
    const SimRun r = Simulate(args, dir.Path() / "err.txt");
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
    ASSERT_FALSE(r.err.empty()) << args;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
}

}  // namespace
