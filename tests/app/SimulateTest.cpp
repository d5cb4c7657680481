// `dumbbell-dash simulate` as a designer or a script runs it.
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sqlite3.h>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

// Runs the game binary's `simulate` command as a child process and judges it from outside, by exit
// status, the two output streams and the files it leaves behind. Simulate launches one run and
// returns all three results in a SimRun; the tests then parse the output as JSON or read the data
// folder back, through Contents for plain files and Tables for the database. Each test works in
// its own temporary folder, so nothing carries over from one test to the next.
struct SimRun {
  int status = -1;
  std::string out, err;
};

// The arguments are pasted into a shell command unquoted, so a space separates two arguments. The
// shell truncates errFile at each run, which lets one path serve several runs in a row, as long as
// they don't overlap.
SimRun Simulate(const std::string& args, const std::filesystem::path& errFile) {
  SimRun r;
  const Testing::CommandResult run =
      Testing::RunCommand(std::string(DD_GAME_BINARY) + " simulate " + args + " 2>" + errFile.string());
  r.status = run.status;
  r.out = run.out;
  std::stringstream err;
  // Inserting an empty file's buffer sets the stream's fail bit but leaves its text empty, so a
  // silent run gives an empty err.
  err << std::ifstream(errFile).rdbuf();
  r.err = err.str();
  return r;
}

// A file that cannot be opened reads as an empty string, so a caller that cares about the
// difference has to check that the file exists first.
std::string Contents(const std::filesystem::path& file) {
  std::stringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// Every row of every table of a database, as text, by table name.
std::map<std::string, std::vector<std::string>> Tables(const std::filesystem::path& file) {
  std::map<std::string, std::vector<std::string>> tables;
  sqlite3* db = nullptr;
  // Opened read-only, so a missing database is an error here instead of being created empty.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << "cannot open " << file;
    // SQLite can hand back a handle even when opening fails, and that handle still has to be
    // closed; closing null does nothing.
    sqlite3_close(db);
    return tables;
  }
  auto rows = [db](const std::string& sql) {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    // A failed prepare leaves the statement null: the failure is recorded, the loop is skipped and
    // finalizing null is harmless, so the caller gets an empty list.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
    while (statement && sqlite3_step(statement) == SQLITE_ROW) {
      std::string row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const auto* text = sqlite3_column_text(statement, c);
        // Columns are joined with a bar and a null column is spelled out, so a row of 1 and null
        // becomes "1|NULL". The text is copied because SQLite's pointer only lasts until the next
        // step.
        row += (c ? "|" : "") + (text ? std::string(reinterpret_cast<const char*>(text)) : "NULL");
      }
      out.push_back(row);
    }
    sqlite3_finalize(statement);
    return out;
  };
  // Table names come back as one-column rows, so each row is the name itself. Ordering by rowid
  // gives both databases a fixed row order to compare; a table created WITHOUT ROWID would fail to
  // prepare here.
  for (const std::string& name : rows("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"))
    tables[name] = rows("SELECT * FROM \"" + name + "\" ORDER BY rowid");
  sqlite3_close(db);
  return tables;
}

TEST(SimulateTest, TheSameSeedWritesTheSameDataFolder) {
  Testing::TempDir dir;
  const auto a = dir.Path() / "a", b = dir.Path() / "b";
  // Both at once, as two designers would; 25 races run past the weekly gift's first wait.
  const std::string run = std::string(DD_GAME_BINARY) + " simulate --races 25 --seed 4 --json --data-dir ";
  // The run into a goes to the background while the one into b holds the foreground. The shell
  // saves b's status in `first`, then `wait $!` yields a's, so "0 0" means that both succeeded.
  const Testing::CommandResult both = Testing::RunCommand(run + a.string() + " >/dev/null & " + run + b.string() +
                                                          " >/dev/null; first=$?; wait $!; echo $first $?");
  ASSERT_EQ(both.out, "0 0\n");

  const auto tablesA = Tables(a / "database.db"), tablesB = Tables(b / "database.db");
  // Without this, two databases that came back empty would pass the loop below without comparing
  // anything.
  ASSERT_FALSE(tablesA.empty());
  // A table missing from b makes `at` throw, which fails the test; the size check after the loop
  // catches a table that only b has.
  for (const auto& [name, rows] : tablesA) EXPECT_EQ(rows, tablesB.at(name)) << "table " << name;
  EXPECT_EQ(tablesA.size(), tablesB.size());
  // The device clock of a seeded run is virtual: the login and the first-open time are its start.
  ASSERT_EQ(tablesA.at("LoginTime").size(), 1u);
  EXPECT_EQ(tablesA.at("LoginTime")[0], "1|1767225600");
  EXPECT_NE(Contents(a / "analytics" / "insights.jsonl").find(R"("name":"custom_first_open_time","value":"1767225600")"),
            std::string::npos);

  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(a)) {
    if (!entry.is_regular_file()) continue;
    ++files;
    const auto relative = std::filesystem::relative(entry.path(), a);
    ASSERT_TRUE(std::filesystem::is_regular_file(b / relative)) << relative;
    std::string left = Contents(entry.path()), right = Contents(b / relative);
    // The pairs hold pointers, so the replacement edits left and right themselves. It ends because
    // "DIR" cannot contain the folder path it replaces.
    if (relative == std::filesystem::path("logs") / "game.log")  // it names its own folder
      for (auto [text, folder] : {std::pair{&left, a.string()}, std::pair{&right, b.string()}})
        for (size_t at; (at = text->find(folder)) != std::string::npos;) text->replace(at, folder.size(), "DIR");
    // Compared as a plain condition so that a mismatch prints the file's name and not both whole
    // contents.
    EXPECT_TRUE(left == right) << relative << " differs";
  }
  EXPECT_GE(files, 8) << "the database, its good copy, settings, services, the log and four analytics files";
  // The walk above only visits a's files, so b's are counted separately to catch extra ones.
  size_t inB = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(b)) inB += entry.is_regular_file();
  EXPECT_EQ(inB, static_cast<size_t>(files));
}

TEST(SimulateTest, AnOfflineCareerFinishesWithoutItsVideos) {
  Testing::TempDir dir;
  const auto data = dir.Path() / "data";
  // The folder has to exist before the settings are written, since opening an output stream does
  // not create directories.
  std::filesystem::create_directories(data);
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the child process starts.
  std::ofstream(data / "services.json") << R"({"network": {"mode": "offline"}})";
  const SimRun r = Simulate("--races 8 --seed 4 --json --data-dir " + data.string(), dir.Path() / "err.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(nlohmann::json::parse(r.out)["summary"]["races"], 8);
  // The bot asked for videos and met the warning, then stopped asking for a while.
  int refused = 0;
  std::istringstream metrics(Contents(data / "analytics" / "metrics.jsonl"));
  for (std::string line; std::getline(metrics, line);)
    if (line.find(R"("event":"video_ads_available")") != std::string::npos && line.find(R"("ad_type":"rewarded")") != std::string::npos)
      refused += line.find(R"("result":"not_available")") != std::string::npos;
  EXPECT_GE(refused, 1);
  // Eight is the number of races, so this allows at most one refused video per race on average.
  EXPECT_LE(refused, 8);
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
    // Gem races appear in the list but don't count towards --races or the summary. Three requested
    // races with one gem race among them give four entries and still a contested count of 3.
    if (race["kind"] == "gem") continue;
    ++contested;
    wins += race["result"] == "win";
    seconds += race["race_seconds"].get<double>();
  }
  EXPECT_EQ(contested, 3);
  EXPECT_EQ(summary["races"], contested);
  EXPECT_EQ(summary["wins"], wins);
  // The tolerance leaves room for rounding: two wins in three is 0.6667, and a reported 0.67
  // passes.
  EXPECT_NEAR(summary["win_rate"].get<double>(), double(wins) / contested, 0.01);
  EXPECT_NEAR(summary["mean_race_seconds"].get<double>(), seconds / contested, 0.02);
  // The simulated time also covers whatever runs outside the contested races, so it can't be less
  // than their sum.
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
  // Strictly less, unlike the loop above, because time spent outside the races must show up in the
  // rest.
  EXPECT_LT(summary["race_rest_seconds"].get<double>(), summary["rest_seconds"].get<double>()) << "the menus cost something";
  std::stringstream svg;
  svg << std::ifstream(plot).rdbuf();
  // Searching backwards from position 0 can only match at the very start, so this checks that the
  // file begins with the tag.
  EXPECT_EQ(svg.str().rfind("<svg", 0), 0u);
  EXPECT_NE(svg.str().find("Win rate per band"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.Path() / "data" / "database.db")) << "a given data folder is kept";
}

TEST(SimulateTest, CareersMergeToTheSameJsonInOneProcessOrManyOrAsSeparateJobs) {
  Testing::TempDir dir;
  const auto err = dir.Path() / "err.txt";
  const SimRun one = Simulate("--careers 3 --races 4 --seed 7 --jobs 1 --json", err);
  ASSERT_EQ(one.status, 0) << one.err;
  const auto data = dir.Path() / "data";
  const SimRun three = Simulate("--careers 3 --races 4 --seed 7 --jobs 3 --json --data-dir " + data.string(), err);
  ASSERT_EQ(three.status, 0) << three.err;
  // The whole output is compared as text, so neither the number of jobs nor the data folder may
  // leave a trace in it.
  EXPECT_EQ(one.out, three.out);
  // Careers take consecutive seeds from the given one, here 7, 8 and 9, and each keeps its own
  // folder named after its seed.
  for (int seed : {7, 8, 9}) EXPECT_TRUE(std::filesystem::exists(data / ("career-" + std::to_string(seed)) / "database.db")) << seed;

  // The batch way: a job per career, then a merge of what they printed, in any order.
  std::string files;
  std::vector<nlohmann::json> alone;
  // Run out of seed order on purpose: the merge must still produce the same text as the single
  // run, whose careers go 7, 8, 9.
  for (int seed : {9, 7, 8}) {
    const SimRun job = Simulate("--races 4 --json --seed " + std::to_string(seed), err);
    ASSERT_EQ(job.status, 0) << job.err;
    const auto file = dir.Path() / ("career-" + std::to_string(seed) + ".json");
    std::ofstream(file) << job.out;
    // Each path brings its own leading space, which is why --merge is joined to the list without
    // one.
    files += " " + file.string();
    alone.push_back(nlohmann::json::parse(job.out));
  }
  const SimRun merged = Simulate("--merge" + files + " --json", err);
  ASSERT_EQ(merged.status, 0) << merged.err;
  EXPECT_EQ(merged.out, one.out);

  const auto json = nlohmann::json::parse(one.out);
  ASSERT_EQ(json["careers"].size(), 3u);
  int races = 0;
  for (size_t i = 0; i < 3; ++i) {
    const auto& career = json["careers"][i];
    EXPECT_EQ(career["seed"], 7 + i);
    // Index 0 picks alone[1], seed 7; index 1 picks alone[2], seed 8; index 2 wraps round to
    // alone[0], seed 9.
    const auto& same = alone[(i + 1) % 3];  // seeds 9, 7, 8 were run in that order
    EXPECT_EQ(career["races"], same["races"]) << "a career plays as the same seed alone";
    EXPECT_EQ(career["summary"]["sim_seconds"], same["summary"]["sim_seconds"]);
    races += career["summary"]["races"].get<int>();
  }
  EXPECT_EQ(json["summary"]["careers"], 3);
  EXPECT_EQ(json["summary"]["races"], races);
  EXPECT_EQ(races, 12);
  // The text comparisons above depend on this: a measured wall time would differ between any two
  // runs.
  EXPECT_FALSE(json["summary"].contains("wall_seconds")) << "nothing that differs from run to run";

  // A career that cannot play is named with its reason; the run fails.
  const auto blocked = dir.Path() / "a-file";
  // A regular file stands where the data folder should be, so no career can create its own folder
  // beneath it.
  std::ofstream(blocked) << "not a folder";
  const SimRun failed = Simulate("--careers 2 --races 1 --seed 7 --jobs 2 --data-dir " + blocked.string(), err);
  // Status 1 means that a career failed while running; refused arguments or merge files give 2.
  EXPECT_EQ(failed.status, 1);
  for (const char* career : {"career seed 7 (exit status 1): ", "career seed 8 (exit status 1): "})
    EXPECT_NE(failed.err.find(career), std::string::npos) << failed.err;

  // Files that are not one career each are named, and nothing is merged.
  const auto junk = dir.Path() / "junk.json";
  std::ofstream(junk) << R"({"seed": 3, "races": [{"race": 1}]})";
  // Two kinds of bad input: a file with a seed and races but no summary, and a valid career listed
  // twice.
  for (const std::string& bad : {junk.string(), (dir.Path() / "career-7.json").string() + " " + (dir.Path() / "career-7.json").string()}) {
    const SimRun refused = Simulate("--merge " + bad + " --json", err);
    EXPECT_EQ(refused.status, 2) << bad;
    EXPECT_TRUE(refused.out.empty()) << bad;
    EXPECT_EQ(refused.err.find('\n'), refused.err.size() - 1) << refused.err;
  }
}

TEST(SimulateTest, BadArgumentsExitWithStatusTwoAndOneLineReason) {
  Testing::TempDir dir;
  // The last case names the file that receives the error stream. The shell creates it empty before
  // the program starts, so that path exists but holds no career.
  for (const std::string& args : std::vector<std::string>{"", "--races 0", "--races x", "--races 2 --no-such-flag", "--races 2 --seed -3", "--races",
                                 "--races 2 --jobs 2", "--races 2 --careers 0", "--careers 2", "--races 2 --careers 2 --jobs 0",
                                 "--merge /no/such/file.json", "--races 2 --merge " + (dir.Path() / "err.txt").string()}) {
    const SimRun r = Simulate(args, dir.Path() / "err.txt");
    EXPECT_EQ(r.status, 2) << args << ": " << r.err;
    EXPECT_TRUE(r.out.empty()) << args;
    // This has to come before the newline check: for an empty string, both the failed search and
    // size minus one give the largest size_t, so silence would pass as one line.
    ASSERT_FALSE(r.err.empty()) << args;
    // The first newline must also be the last character, which means exactly one complete line.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << args << ": " << r.err;
  }
}

}  // namespace
