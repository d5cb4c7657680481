// Hostile files in the data folder or on the command line, met by the real binary: each start
// ends (no crash, no hang), says what it refused, keeps the refused file aside and starts again.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "support/ChildProcess.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Nested(3) gives "[[[]]]", so the text is twice the depth in bytes. At 70,000 levels that is just
// 140,000 bytes, below both size limits named in the table, so the depth limit is what such a file
// runs into.
std::string Nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The temporary stream closes at the end of the statement, so the bytes are in the file before a
// game is started on it. Binary mode writes the text unchanged.
void Write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// ManyKeys(2, "1") gives {"k0":1,"k1":1}. The keys all differ, so a parser that merges duplicates
// still counts exactly `count` of them.
std::string ManyKeys(int count, const std::string& value) {
  std::string text = "{";
  // The comma goes before each key but the first. The std::string around "k" makes the sum a
  // string, as two character pointers cannot be added.
  for (int i = 0; i < count; ++i) text += (i ? ",\"" : "\"") + std::string("k") + std::to_string(i) + "\":" + value;
  return text + "}";
}

struct BadFile {
  const char* name;          // the file in the data folder
  const char* what;          // the case, for the trace
  // Gets the full path of an entry that does not exist at that moment: the test removes the name
  // first.
  std::function<void(const fs::path&)> make;
  const char* logged;        // a piece of the line that names the refusal
  const char* keptAs;        // where the refused file is kept, or "" when it stays (read-only files)
};

// Sizes are chosen so that a case meets the limit it is about. 17 << 20 is 17,825,792 bytes, over
// 16,777,216, and 2 << 20 is 2,097,152, over 1,048,576. The long key of 900 << 10, or 921,600
// bytes, stays under the second limit, so it is refused as a key and not for the size of its file.
// The 50,000 keys take at most 11 bytes each and stay under it too.
const BadFile kCases[] = {
    {"settings.json", "70,000 levels deep", [](auto& f) { Write(f, "{\"is_muted\": " + Nested(70000) + "}"); },
     "nests deeper than 16 levels", "settings.json.bad"},
    {"settings.json", "a FIFO", [](auto& f) { mkfifo(f.c_str(), 0600); }, "is not a plain file", "settings.json.bad"},
    {"settings.json", "a link to /dev/zero", [](auto& f) { fs::create_symlink("/dev/zero", f); }, "is not a plain file",
     "settings.json.bad"},
    {"settings.json", "100,000 keys", [](auto& f) { Write(f, ManyKeys(100000, "1")); }, "holds 100000 keys",
     "settings.json.bad"},
    {"settings.json", "17 MB", [](auto& f) { Write(f, "{\"k\": \"" + std::string(17 << 20, 'x') + "\"}"); },
     "more than the 16777216 it may hold", "settings.json.bad"},
    {"services.json", "70,000 levels deep", [](auto& f) { Write(f, "{\"ads\": " + Nested(70000) + "}"); },
     "nests deeper than 16 levels", "services.json.bad"},
    {"services.json", "a FIFO", [](auto& f) { mkfifo(f.c_str(), 0600); }, "is not a plain file", "services.json.bad"},
    {"services.json", "a link to /dev/zero", [](auto& f) { fs::create_symlink("/dev/zero", f); }, "is not a plain file",
     "services.json.bad"},
    {"services.json", "50,000 members", [](auto& f) { Write(f, "{\"ads\": " + ManyKeys(50000, "1") + "}"); },
     "holds 50000 members, more than 1000", "services.json.bad"},
    {"remote_config.json", "70,000 levels deep", [](auto& f) { Write(f, "{\"k\": " + Nested(70000) + "}"); },
     "nests deeper than 8 levels", ""},
    {"remote_config.json", "a FIFO", [](auto& f) { mkfifo(f.c_str(), 0600); }, "is not a plain file", ""},
    {"remote_config.json", "a link to /dev/zero", [](auto& f) { fs::create_symlink("/dev/zero", f); },
     "is not a plain file", ""},
    {"remote_config.json", "2 MB", [](auto& f) { Write(f, "{\"k\": \"" + std::string(2 << 20, 'x') + "\"}"); },
     "more than the 1048576 it may hold", ""},
    {"remote_config.json", "50,000 keys", [](auto& f) { Write(f, ManyKeys(50000, "1")); },
     "holds 50000 members, more than 1000", ""},
    {"remote_config.json", "a key of 900 KB with escapes",
     [](auto& f) { Write(f, "{\"\\u001b[31m" + std::string(900 << 10, 'k') + "\": 1}"); },
     R"(key "\x1b[31mkkkk)", ""},
    {"remote_config.json", "a key of seven pieces", [](auto& f) { Write(f, R"({"Level_Speed_all_eq_1_eq_x": 1})"); },
     R"(key "Level_Speed_all_eq_1_eq_x" is skipped)", ""},
    {"remote_config.json", "an unknown version test", [](auto& f) { Write(f, R"({"Level_Speed_3_ne_1_eq": 1})"); },
     R"(key "Level_Speed_3_ne_1_eq" is skipped: its version test)", ""},
    {"database_temp.db", "a folder with a file in it",
     [](auto& f) {
       // A folder that holds something cannot be deleted by a plain remove, so the game has to
       // move it out of the way.
       fs::create_directory(f);
       Write(f / "left-over", "x");
     },
     "was in the way of the game's temporary database", "database_temp.db.stale"},
    {"database_temp.db.partial", "a link to /dev/full (no room for the temporary database)",
     [](auto& f) { fs::create_symlink("/dev/full", f); }, "plays on the saved game without updating its content", ""},
    {"analytics", "a plain file", [](auto& f) { Write(f, "not a folder"); },
     "analytics could not be written there; it is kept as", "analytics.stale"},
    {"logs", "a plain file", [](auto& f) { Write(f, "not a folder"); }, "the log could not be written there; it is kept as",
     "logs.stale"},
    {".lock", "a folder with a file in it",
     [](auto& f) {
       // The line about this one may come before the log file exists, which is why StartGame adds
       // stderr to the log it returns.
       fs::create_directory(f);
       Write(f / "left-over", "x");
     },
     "was not a plain file; it is kept as", ".lock.stale"},
    {"database.db-journal", "a folder with a file in it",
     [](auto& f) {
       // SQLite keeps the rollback journal of database.db under this name, so a folder here stands
       // where the database needs a file.
       fs::create_directory(f);
       Write(f / "left-over", "x");
     },
     "was not a plain file; it is kept as", "database.db-journal.stale"},
};

// What one start left: its exit status, 0 for a normal end and 124 when `timeout` had to stop it,
// and its log file followed by its stderr.
struct Start {
  int status = -1;
  std::string log;
};

// One headless start of 10 s of game time on `dir`, stopped by `timeout` if it hangs.
Start StartGame(const fs::path& dir) {
  // The order of the redirects matters: stderr is first pointed at the captured output, and then
  // stdout alone is dropped. The other way round both would be lost.
  const Testing::CommandResult r = Testing::RunCommand("timeout 60 " + std::string(DD_GAME_BINARY) +
                                                       " --headless --seed 3 --frames 600 --data-dir " + dir.string() +
                                                       " 2>&1 >/dev/null");
  // The log file, and what went to stderr before there was one (the folder's lock comes first).
  std::ifstream in(dir / "logs" / "game.log", std::ios::binary);
  // If the log file cannot be opened, the first part is an empty string and stderr alone is
  // searched.
  return {r.status, std::string((std::istreambuf_iterator<char>(in)), {}) + r.out};
}

}  // namespace

// Each case has a folder of its own, so a refused file from one case cannot affect the next. The
// first start must refuse the entry and still end well; the second runs on whatever the first
// left, with nothing repaired in between.
TEST(BadDataFolderTest, EachHostileFileIsRefusedInWordsKeptAsideAndTheGameStartsAgainAndAgain) {
  for (const BadFile& c : kCases) {
    SCOPED_TRACE(std::string(c.name) + ", " + c.what);
    Testing::TempDir dir;
    // Answers the ads consent beforehand. The services.json cases replace this file with their
    // own.
    Write(dir.Path() / "services.json", R"({"ads": {"consent": "not_applicable"}})");
    // Does nothing unless the case is services.json itself. There it is needed, because mkfifo and
    // create_symlink both fail on a name that is taken.
    fs::remove(dir.Path() / c.name);
    c.make(dir.Path() / c.name);
    const Start first = StartGame(dir.Path());
    EXPECT_EQ(first.status, 0) << "124 is a hang, -1 a crash";
    // At most 4,000 bytes of the log are printed, so a failure does not flood the test output.
    EXPECT_NE(first.log.find(c.logged), std::string::npos) << first.log.substr(0, 4000);
    // No line of the log holds a hostile input whole.
    size_t longest = 0;
    // Measures each line without its newline. For "ab\ncde" the first pass has at 0 and next 2,
    // length 2; the second has at 3 and next 6, length 3, so longest is 3.
    for (size_t at = 0, next; at < first.log.size(); at = next + 1) {
      next = first.log.find('\n', at);
      // A last line without a newline ends at the end of the text. Without this step next + 1
      // would wrap round to 0 and the loop would start over for ever.
      if (next == std::string::npos) next = first.log.size();
      longest = std::max(longest, next - at);
    }
    // Any of the long inputs printed whole would break this by far; the long key alone has over
    // 921,600 characters.
    EXPECT_LT(longest, 1000u);
    // An empty keptAs means that no kept copy is asked for.
    if (*c.keptAs) {
      // symlink_status looks at the entry itself, so a link that was moved aside counts whatever
      // it points to.
      EXPECT_TRUE(fs::exists(fs::symlink_status(dir.Path() / c.keptAs))) << "the refused file is kept";
    }
    // Holds for the case of the plain file named analytics too, so there the first start must also
    // have made a real folder in its place.
    EXPECT_TRUE(fs::is_regular_file(dir.Path() / "analytics" / "insights.jsonl")) << "the analytics are kept";
    const Start second = StartGame(dir.Path());
    EXPECT_EQ(second.status, 0) << "the next start is not locked out";
  }
}

TEST(BadDataFolderTest, AnInputScriptThatIsNotAPlainFileOrIsTooLargeStopsTheStartWithStatusTwo) {
  Testing::TempDir dir;
  const fs::path fifo = dir.Path() / "taps.fifo", huge = dir.Path() / "huge.txt";
  // Nobody writes to this FIFO, so a game that simply opened it for reading would block until
  // `timeout` ends it with 124.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // resize_file works on a file that exists, so an empty one is made first.
  std::ofstream{huge};
  // 67,108,865 bytes, one more than 64 MiB. The file is grown without writing its content, which
  // reads as zeros.
  fs::resize_file(huge, (64 << 20) + 1);
  for (const fs::path& script : {fifo, fs::path("/dev/zero"), huge}) {
    SCOPED_TRACE(script);
    const Testing::CommandResult r = Testing::RunCommand("timeout 60 " + std::string(DD_GAME_BINARY) +
                                                         " --headless --frames 1 --data-dir " + dir.Path().string() +
                                                         " --input-script " + script.string() + " 2>&1");
    EXPECT_EQ(r.status, 2) << r.out;
    // Only the start of the message is compared, up to the colon before the reason, as the three
    // scripts need not share one reason.
    EXPECT_NE(r.out.find("dumbbell-dash: input script " + script.string() + ": "), std::string::npos) << r.out;
  }
}

TEST(BadDataFolderTest, AnInputScriptErrorShowsHostileBytesEscapedAndCut) {
  Testing::TempDir dir;
  const fs::path script = dir.Path() / "taps.txt";
  // The first line is an ordinary touch; the second opens with the terminal's clear-screen
  // sequence. The last piece needs its explicit length of 2, because a literal that starts with a
  // zero byte would otherwise make an empty string.
  Write(script, "0 down 0.5 0.5\n\x1b[2J" + std::string(5000, 'x') + std::string("\0\x07", 2) + " up 0.5 0.5\n");
  const Testing::CommandResult r = Testing::RunCommand(std::string(DD_GAME_BINARY) + " --headless --frames 1 --data-dir " +
                                                       dir.Path().string() + " --input-script " + script.string() + " 2>&1");
  EXPECT_EQ(r.status, 2);
  // In the raw string \x1b is four visible characters, so this finds the escape byte spelled out,
  // after an opening quote.
  EXPECT_NE(r.out.find(R"("\x1b[2Jxxx)"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << "no raw escape reaches the terminal";
  // The 5,000 x's cannot fit in this, so the quoted line must have been cut. The bound covers
  // stdout and stderr together.
  EXPECT_LT(r.out.size(), 600u);
}

TEST(BadDataFolderTest, TheScratchFoldersOfRunsWhoseProcessIsGoneAreClearedAtTheNextStart) {
  Testing::TempDir tmp, data;
  // A process id that is surely gone: a child that has ended and been reaped.
  const pid_t gone = fork();
  // _exit leaves the child without running the exit handlers or flushing the output buffers it
  // copied from the test process.
  if (gone == 0) _exit(0);
  // Until it is reaped, an ended child still holds its process id and would look alive to a check
  // by id.
  waitpid(gone, nullptr, 0);
  const fs::path stale[] = {tmp.Path() / ("dumbbell-dash-simulate-" + std::to_string(gone) + "-AbC123"),
                            tmp.Path() / ("dumbbell-dash-preview-" + std::to_string(gone) + "-XyZ789")};
  // A live process's folder, and names the game did not make, stay.
  const fs::path kept[] = {tmp.Path() / ("dumbbell-dash-simulate-" + std::to_string(getpid()) + "-live01"),
                           tmp.Path() / "dumbbell-dash-simulate-Q1w2E3", tmp.Path() / "someone-else-123-abc"};
  // The folder inside each stale one means that clearing must go down into subfolders.
  for (const auto& f : stale) fs::create_directories(f / "logs");
  for (const auto& f : kept) fs::create_directories(f);
  // TMPDIR is set for this one command, so the game looks for leftovers in the test's folder and
  // not in the machine's own.
  const Testing::CommandResult r = Testing::RunCommand("TMPDIR=" + tmp.Path().string() + " " + DD_GAME_BINARY +
                                                       " --headless --frames 1 --data-dir " + data.Path().string() +
                                                       " >/dev/null 2>&1");
  EXPECT_EQ(r.status, 0);
  for (const auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
}
