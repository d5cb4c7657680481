// Replays, state hashes and the level preview as a user runs them: the real binary, one
// process per run.
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

struct RunResult {
  int status = -1;
  std::string out;   // one stream alone
  std::string last;  // its last line
};

enum class Stream { Out, Err };

// `environment` goes in front of the binary as a shell assignment, such as TMPDIR=/some/folder,
// and so holds for this run alone.
RunResult RunGame(const std::string& args, const std::string& environment = "", Stream stream = Stream::Out) {
  RunResult r;
  // For Err, stderr takes over the captured output before stdout is dropped, so the result never
  // mixes the two.
  const Testing::CommandResult run = Testing::RunCommand(environment + " " + DD_GAME_BINARY + " " + args +
                                                         (stream == Stream::Out ? " 2>/dev/null" : " 2>&1 >/dev/null"));
  r.status = run.status;
  r.out = run.out;
  std::string line;
  // Each line overwrites the one before: "a\nb\n" leaves "b", and no output leaves an empty
  // string.
  for (std::istringstream lines(r.out); std::getline(lines, line);) r.last = line;
  return r;
}

std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A data folder as a new install has it, the consent already answered.
fs::path FreshData(const Testing::TempDir& dir, const std::string& name) {
  const fs::path data = dir.Path() / name;
  fs::create_directories(data);
  std::ofstream(data / "services.json") << R"({"ads": {"consent": "not_applicable"}})";
  return data;
}

// Each line is a time in seconds, an action and a position. This is a short tap at 2.5 s, then one
// drag from 3 s to 9 s, all inside the 10 s that Race plays by default.
constexpr const char* kSteer =
    "2.5 down 0.5 0.6\n2.55 up 0.5 0.6\n3 down 0.5 0.7\n3.2 move 0.55 0.65\n4 move 0.62 0.58\n"
    "5.5 move 0.4 0.5\n7 move 0.5 0.42\n9 up 0.5 0.42\n";

// Plays one run and returns its state-hash line, which the tests compare to tell whether two runs
// ended alike. The checks are EXPECTs, as ASSERT cannot be used in a function that returns a
// value.
std::string Race(const fs::path& data, const std::string& more, const std::string& environment = "", int seconds = 10) {
  const RunResult r = RunGame("--headless --seconds " + std::to_string(seconds) + " --hash --data-dir " + data.string() + " " + more,
                              environment);
  EXPECT_EQ(r.status, 0) << more;
  EXPECT_TRUE(std::regex_match(r.last, std::regex("state-hash [0-9a-f]{16}"))) << "last line: " << r.last;
  return r.last;
}

TEST(ReplayCommandTest, ARecordedSessionReplaysToTheSameHashInAnotherProcess) {
  Testing::TempDir dir;
  const fs::path script = dir.Path() / "steer.txt", recording = dir.Path() / "recorded.txt";
  std::ofstream(script) << kSteer;
  // Every run here gets a new data folder, so progress saved by one cannot change the hash of
  // another.
  const std::string played = Race(FreshData(dir, "a"), "--seed 5 --input-script " + script.string() + " --record " + recording.string());
  EXPECT_EQ(Race(FreshData(dir, "b"), "--seed 5 --input-script " + script.string()), played) << "the same run twice";
  EXPECT_EQ(Race(FreshData(dir, "c"), "--seed 5 --input-script " + recording.string()), played) << "its recording";
  // This and the next check show that the hash depends on the touches and on the seed; a constant
  // hash would pass the equalities above.
  EXPECT_NE(Race(FreshData(dir, "d"), "--seed 5"), played) << "no touches";
  EXPECT_NE(Race(FreshData(dir, "e"), "--seed 6 --input-script " + recording.string()), played) << "another seed";
  const std::string text = Read(recording);
  EXPECT_NE(text.find("# Touches of a dumbbell-dash session"), std::string::npos) << text;
  // The recording writes the script's 2.5 as 2.500000, so it is not a plain copy of the script.
  // The newlines around the text pin the whole line.
  EXPECT_NE(text.find("\n2.500000 down 0.5 0.6\n"), std::string::npos) << text;
}

// Held straight up until an opponent takes the finish: the end of the race, its result and the
// lose dialog replay too.
TEST(ReplayCommandTest, AWholeRaceToItsEndReplaysFromItsRecording) {
  Testing::TempDir dir;
  const fs::path script = dir.Path() / "up.txt", recording = dir.Path() / "recorded.txt";
  // The second touch is held from 3 s to 100 s, far longer than in the steering script, and the
  // run is given 240 s.
  std::ofstream(script) << "2.5 down 0.5 0.6\n2.55 up 0.5 0.6\n3 down 0.5 0.7\n3.2 move 0.5 0.6\n100 up 0.5 0.6\n";
  const fs::path played = FreshData(dir, "a"), replayed = FreshData(dir, "b");
  const std::string hash = Race(played, "--seed 5 --input-script " + script.string() + " --record " + recording.string(), "", 240);
  EXPECT_EQ(Race(replayed, "--seed 5 --input-script " + recording.string(), "", 240), hash);
  // Equal hashes alone could come from two races that never finished; the event shows that both
  // did.
  for (const fs::path& data : {played, replayed})
    EXPECT_NE(Read(data / "analytics" / "metrics.jsonl").find("\"event\":\"level_finish\""), std::string::npos) << data;
}

TEST(ReplayCommandTest, ASeededRunKeepsTheDeviceClockOffTheWallClock) {
  Testing::TempDir dir;
  const fs::path data = FreshData(dir, "a");
  Race(data, "--seed 5");
  // The gift countdown starts on the menu's first frame, a second or two into the run.
  std::smatch m;
  // Kept in a variable because the match results point into this string and are read after the
  // search.
  const std::string settings = Read(data / "settings.json");
  ASSERT_TRUE(std::regex_search(settings, m, std::regex("\"last_weekly_achievement_time\": \"(\\d+)\""))) << settings;
  const long long start = std::stoll(m[1]);
  EXPECT_GE(start, 1767225600);  // 2026-01-01 00:00 UTC
  // The run lasts 10 s of game time, so the stored time must lie within that of the fixed start
  // date, whatever the real date is.
  EXPECT_LE(start, 1767225600 + 10);
}

TEST(ReplayCommandTest, LevelsAndStagesOutOfRangeAreRefusedWithTheRange) {
  Testing::TempDir dir;
  const fs::path data = FreshData(dir, "a");
  // Covers values below and above the range, a value that is no number, a stage without its level,
  // and stages checked against the level asked for: level 1 has two, level 6 just one.
  const struct {
    std::string args, reason;
  } cases[] = {
      {"--level 0", "levels run from 1 to 10000"},
      {"--level 10001", "levels run from 1 to 10000"},
      {"--level x", "levels run from 1 to 10000"},
      {"--stage 1", "--stage requires --level"},
      {"--level 1 --stage 0", "stages run from 1"},
      {"--level 1 --stage 3", "--stage 3: level 1 has stages 1 to 2"},
      {"--level 6 --stage 2", "--stage 2: level 6 has only stage 1"},
  };
  for (const auto& c : cases) {
    // Only stderr is captured, so the reason has to appear there.
    const RunResult r = RunGame("--headless --frames 1 --data-dir " + data.string() + " " + c.args, "", Stream::Err);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.args << ": " << r.out;
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << c.args << ": more than one line: " << r.out;
  }
}

// Every file of the folder but the log, which a preview writes to like any run.
std::map<std::string, std::string> Files(const fs::path& folder) {
  // Maps relative path to content, so comparing two maps finds added, removed and changed files
  // alike.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (entry.is_regular_file() && entry.path().parent_path().filename() != "logs")
      files[fs::relative(entry.path(), folder).string()] = Read(entry.path());
  return files;
}

TEST(ReplayCommandTest, APreviewLeavesTheSavedProgressAsItWasAndTidiesUp) {
  Testing::TempDir dir, scratch;
  const fs::path data = FreshData(dir, "a");
  const std::string progress = Race(data, "--seed 5");  // a start that saved a player
  const auto before = Files(data);
  // Without a saved player and settings to begin with, an unchanged folder would prove little.
  ASSERT_TRUE(before.contains("database.db"));
  ASSERT_TRUE(before.contains("settings.json"));
  // A race started in the preview: its progress would show in the save if it went there.
  const fs::path script = dir.Path() / "steer.txt";
  std::ofstream(script) << kSteer;
  // Points the preview's temporary files at a folder of the test's own, so that anything left in
  // it comes from this run.
  const std::string previewed = Race(data, "--seed 5 --level 3 --stage 2 --input-script " + script.string(),
                                     "TMPDIR=" + scratch.Path().string());
  EXPECT_NE(previewed, progress);
  // Compared inside EXPECT_TRUE, so a failure does not print whole database files.
  EXPECT_TRUE(Files(data) == before) << "the data folder changed";
  EXPECT_TRUE(fs::is_empty(scratch.Path())) << "the scratch folder is left behind";
}

}  // namespace
