// The persistent settings store survives restarts and shrugs off a damaged file.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/DiskWriter.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Drives the settings store through changes, restarts and hand-made files, and checks the values,
// the log and the files on disk. A change goes from memory to the disk writer at the end of a
// frame or on a restart, so tests drain the writer before they look at the disk. Damaged or
// refused content ends up in settings.json.bad, which looping tests remove after each case so that
// the next one proves itself. A file written by hand must be placed while the store has no unsaved
// change, or the restart would write over it.
class SettingsTest : public Testing::EngineTest {
 protected:
  std::filesystem::path File() const { return DataDir() / "settings.json"; }
  void WriteFile(const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(File(), std::ios::binary) << text;
  }
  /// The file as it is once the disk writer has done what it was given.
  static std::string Read(const std::filesystem::path& file) {
    // Without this the read could come before a write that is still queued.
    DiskWriter::Shared().Drain();
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }
  /// Runs `what` with the log going to a file of its own; returns what it logged.
  std::string Logged(const std::function<void()>& what) {
    const auto log = DataDir() / "test.log";
    // Drops the log of an earlier call, so the result holds only what this one logged.
    std::filesystem::remove(log);
    Debug::SetEchoToStderr(false);
    Debug::SetLogFile(log);
    what();
    // Takes the log off the file before it is read back.
    Debug::SetLogFile({});
    Debug::SetEchoToStderr(true);
    return Read(log);
  }
  std::string RestartLogged() {
    return Logged([this] { Restart(); });
  }
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  Settings::SetInt("Analytics_Level_Number", 7);
  Settings::SetFloat("RATE_DIALOG_SHOW_TIME", 1.5f);
  Settings::SetString("last_weekly_achievement", "3");
  // Set and deleted within one frame: the key must not reach the file from the first of the two
  // calls.
  Settings::SetInt("gone", 1);
  Settings::DeleteKey("gone");
  RunFrames(1);  // handed to the disk writer at the end of the frame
  DiskWriter::Shared().Drain();
  EXPECT_TRUE(std::filesystem::exists(File()));
  Restart();
  EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 7);
  EXPECT_FLOAT_EQ(Settings::GetFloat("RATE_DIALOG_SHOW_TIME", -1), 1.5f);
  EXPECT_EQ(Settings::GetString("last_weekly_achievement", "0"), "3");
  EXPECT_FALSE(Settings::HasKey("gone"));
  // A key read as another type than stored gives the default.
  EXPECT_EQ(Settings::GetInt("last_weekly_achievement", -5), -5);
  // An integer is not converted to a float either: the stored 7 reads as -1.
  EXPECT_FLOAT_EQ(Settings::GetFloat("Analytics_Level_Number", -1), -1);
}

TEST_F(SettingsTest, QuitFlushesWithoutAFrame) {
  // No frame runs after this, so the restart itself has to save the change.
  Settings::SetInt("is_muted", 1);
  Restart();
  EXPECT_EQ(Settings::GetInt("is_muted"), 1);
  Settings::DeleteAll();
  Restart();
  EXPECT_FALSE(Settings::HasKey("is_muted"));
}

TEST_F(SettingsTest, ADamagedFileIsSetAsideAndDefaultsApply) {
  // The third text is valid JSON but not an object; the fourth is an object whose only value is of
  // a kind the store does not hold.
  const std::string damaged[] = {
      "{\"is_muted\": 1, \"Analytics_Lev",  // truncated mid-write
      "\x89PNG garbage \x01\x02",
      "[1, 2, 3]",
      "{\"is_muted\": [1]}",
  };
  for (const std::string& text : damaged) {
    // Nothing is unsaved here in any round, so shutting down leaves this text in place for the
    // next start to read.
    WriteFile(text);
    Debug::SetEchoToStderr(false);
    Restart();
    Debug::SetEchoToStderr(true);
    EXPECT_EQ(Settings::GetInt("is_muted", 0), 0) << text;
    EXPECT_TRUE(std::filesystem::exists(DataDir() / "settings.json.bad")) << text;
    std::ifstream bad(DataDir() / "settings.json.bad", std::ios::binary);
    std::string kept((std::istreambuf_iterator<char>(bad)), {});
    EXPECT_EQ(kept, text) << "the damaged file is kept as it was";
    // The game goes on and saves good settings again.
    Settings::SetInt("is_muted", 1);
    Restart();
    EXPECT_EQ(Settings::GetInt("is_muted", 0), 1);
    std::filesystem::remove(DataDir() / "settings.json.bad");
  }
}

// Writes 2,000 new values in a child process that may write at most `limit` bytes into any file
// (0: no limit): the kernel kills it with SIGXFSZ at that byte, part-way through the write.
int SaveInChild(rlim_t limit) {
  // The child works on its own copy of the store, so its 2,000 keys never show up in the parent's
  // memory. The two meet only in the file.
  const pid_t child = fork();
  if (child == 0) {
    if (limit) {
      // Soft and hard limits are set alike. The core limit of zero keeps the expected kill from
      // leaving a core dump.
      const rlimit noCore{0, 0}, fileSize{limit, limit};
      setrlimit(RLIMIT_CORE, &noCore);
      setrlimit(RLIMIT_FSIZE, &fileSize);
    }
    for (int i = 0; i < 2000; ++i) Settings::SetString("key" + std::to_string(i), "new value " + std::to_string(i));
    // The write must be complete when this returns, because the exit below does no more work. Only
    // the thread that called fork exists in the child, so a writer thread of the parent cannot do
    // it.
    Settings::Save();
    // Leaves without exit handlers or destructors, which belong to the parent's test run.
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // This is the raw wait status; callers take it apart with the WIFEXITED and WIFSIGNALED families
  // of macros.
  return status;
}

TEST_F(SettingsTest, AWriteKilledPartWayLeavesTheOldFileWhole) {
  Settings::SetInt("is_muted", 1);
  Settings::SetString("key7", "old value");
  RunFrames(1);
  const std::string before = Read(File());

  // The run without a limit shows that the child can save at all and gives the full size from
  // which the limits below are worked out.
  const int full = SaveInChild(0);
  ASSERT_TRUE(WIFEXITED(full) && WEXITSTATUS(full) == 0);
  const std::string after = Read(File());
  // The new file must be far larger than the old one, so that a write cut at half its size could
  // not pass for the old file.
  ASSERT_GT(after.size(), before.size() * 10);
  EXPECT_EQ(nlohmann::json::parse(after)["key7"], "new value 7");

  // Cuts the write after its first byte, half-way, and one byte before its end.
  for (rlim_t limit : {rlim_t{1}, rlim_t{after.size() / 2}, rlim_t{after.size() - 1}}) {
    SCOPED_TRACE(limit);
    // Puts the old content back, which the run without a limit replaced.
    WriteFile(before);
    const int status = SaveInChild(limit);
    // Shows that the limit did strike; a child that finished or failed in another way would prove
    // nothing about a cut-off write.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the child was not cut off";
    EXPECT_EQ(Read(File()), before);
  }
  Restart();
  EXPECT_EQ(Settings::GetInt("is_muted", 0), 1);
  EXPECT_EQ(Settings::GetString("key7"), "old value");
  // What the killed write left behind does not stand in the way of the next one.
  Settings::SetInt("is_muted", 0);
  Restart();
  EXPECT_EQ(Settings::GetInt("is_muted", 1), 0);
}

TEST_F(SettingsTest, AValueTheStoreCannotHoldIsNamedAndTheRestIsKept) {
  // The integers sit on both sides of each bound: 2147483647 and -2147483648 are kept, while
  // -2147483649 is refused. 4294967297 is 2^32 + 1, so a store that merely cut it to 32 bits would
  // read 1 instead of the default.
  const struct Case {
    const char* member;  // one member of the file beside "Analytics_Level_Number": 7
    int readInt;         // GetInt(key, -9) after the start
    const char* logged;
  } cases[] = {
      {R"("Analytics_Playing_Time": 4294967297)", -9,
       R"("Analytics_Playing_Time" holds 4294967297, which is beyond the 32-bit integer range; the key keeps its default)"},
      {R"("Analytics_Playing_Time": 18446744073709551615)", -9, "holds 18446744073709551615, which is beyond the 32-bit"},
      {R"("Analytics_Playing_Time": -2147483649)", -9, "holds -2147483649, which is beyond the 32-bit"},
      {R"("Analytics_Playing_Time": true)", -9,
       R"("Analytics_Playing_Time" holds true, which is not an integer, a number or a text; the key keeps its default)"},
      {R"("Analytics_Playing_Time": null)", -9, "holds null, which is not"},
      {R"("Analytics_Playing_Time": {"seconds": 5})", -9, R"(holds {"seconds":5}, which is not)"},
      {R"("Analytics_Playing_Time": 1e300)", -9, "holds 1e+300, which is beyond the range of a float; the key"},
      {R"("Analytics_Playing_Time": 2147483647)", 2147483647, ""},
      {R"("Analytics_Playing_Time": -2147483648)", -2147483648, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const std::string text = std::string(R"({"Analytics_Level_Number": 7, )") + c.member + "}";
    WriteFile(text);
    const std::string log = RestartLogged();
    EXPECT_EQ(Settings::GetInt("Analytics_Playing_Time", -9), c.readInt);
    EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 7) << "the other values are kept";
    // An empty expected text marks a value that the store must accept without a word.
    const bool refused = *c.logged != 0;
    if (refused) {
      EXPECT_NE(log.find(c.logged), std::string::npos) << log;
      EXPECT_FALSE(Settings::HasKey("Analytics_Playing_Time"));
      EXPECT_EQ(Read(DataDir() / "settings.json.bad"), text) << "the file as it was is kept aside";
      // No setting is changed here: dropping the refused key at the start is enough to have the
      // file written again at the end of a frame.
      RunFrames(1);
      EXPECT_EQ(Read(File()).find("Analytics_Playing_Time"), std::string::npos) << "the repaired file is written";
      std::filesystem::remove(DataDir() / "settings.json.bad");
    } else {
      EXPECT_EQ(log, "");
      EXPECT_FALSE(std::filesystem::exists(DataDir() / "settings.json.bad"));
    }
  }
}

TEST_F(SettingsTest, AValueReadAsAnotherTypeGivesTheDefaultAndIsNamedOnce) {
  // Each key holds a type other than the one it is read as below. 1.0 counts as a float, although
  // its value is whole.
  WriteFile(R"({"is_muted": "yes", "RATE_DIALOG_SHOW_TIME": "soon", "last_weekly_achievement": 3,
               "Analytics_Level_Number": 1.0})");
  // What the start logs is thrown away, so the lines collected next come from the reads alone.
  RestartLogged();
  const std::string lines = Logged([] {
    EXPECT_EQ(Settings::GetInt("is_muted", 0), 0);
    EXPECT_EQ(Settings::GetInt("is_muted", 0), 0);
    EXPECT_FLOAT_EQ(Settings::GetFloat("RATE_DIALOG_SHOW_TIME", -1), -1);
    EXPECT_EQ(Settings::GetString("last_weekly_achievement", "0"), "0");
    // The default is the same as the stored value here, so it is the log line checked below that
    // shows the refusal.
    EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 1);
  });
  for (const char* expected : {
           R"(Setting "is_muted" holds the text "yes", not an integer; it reads as the default)",
           R"(Setting "RATE_DIALOG_SHOW_TIME" holds the text "soon", not a number; it reads as the default)",
           R"(Setting "last_weekly_achievement" holds the integer 3, not a text; it reads as the default)",
           R"(Setting "Analytics_Level_Number" holds the number 1.0, not an integer; it reads as the default)",
       })
    EXPECT_NE(lines.find(expected), std::string::npos) << expected << "\n" << lines;
  // The first and the last match are at the same place only if the name occurs once, although the
  // key was read twice.
  EXPECT_EQ(lines.find("is_muted"), lines.rfind("is_muted")) << "named once, not at every read";
  // Setting the key mends it.
  Settings::SetInt("is_muted", 1);
  Restart();
  EXPECT_EQ(Settings::GetInt("is_muted", 0), 1);
}

TEST_F(SettingsTest, ANumberJsonCannotHoldIsRefusedAndTheKeyKeepsItsValue) {
  Settings::SetFloat("RATE_DIALOG_SHOW_TIME", 2.5f);
  // JSON has no way to write NaN or infinity. Each call must leave the 2.5 in place, in memory and
  // so in the saved file.
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    Settings::SetFloat("RATE_DIALOG_SHOW_TIME", bad);
  const std::string log = RestartLogged();
  EXPECT_FLOAT_EQ(Settings::GetFloat("RATE_DIALOG_SHOW_TIME", -1), 2.5f);
  EXPECT_EQ(log, "") << "the file reads back whole";
}

TEST_F(SettingsTest, ATextThatIsNotUtf8IsSavedWithReplacementCharacters) {
  Settings::SetInt("is_muted", 1);
  // The byte 0xFF never occurs in UTF-8. It comes back as the three bytes of U+FFFD, while the
  // valid "3" before it and the other key are unharmed.
  Settings::SetString("last_weekly_achievement", "3\xff");
  RunFrames(1);
  Restart();
  EXPECT_EQ(Settings::GetInt("is_muted", 0), 1);
  EXPECT_EQ(Settings::GetString("last_weekly_achievement"), "3\xEF\xBF\xBD");
}

TEST_F(SettingsTest, AFailingWriteIsRetriedEveryFrameAndNamedOnce) {
  // A folder with the temporary file's name makes each attempt to open that file for writing fail.
  std::filesystem::create_directory(DataDir() / "settings.json.tmp");  // not even root can open that
  const std::string lines = Logged([&] {
    Settings::SetInt("is_muted", 1);
    RunFrames(10);
    // Ends the attempts already handed over, so none of them can succeed once the folder is gone.
    DiskWriter::Shared().Drain();
    EXPECT_FALSE(std::filesystem::exists(File()));
    std::filesystem::remove(DataDir() / "settings.json.tmp");
    // No setting changes after the failure, so this frame saves only if the store remembers that
    // it still has something to write.
    RunFrames(1);
    DiskWriter::Shared().Drain();
  });
  EXPECT_NE(lines.find("Progress is not being saved: the settings could not be written (cannot write"),
            std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("cannot write"), lines.rfind("cannot write")) << "named once, not every frame";
  EXPECT_NE(lines.find("the settings reached the disk again"), std::string::npos) << lines;
  EXPECT_EQ(nlohmann::json::parse(Read(File()))["is_muted"], 1);
}

TEST_F(SettingsTest, ADeletedKeyStaysDeletedAfterARestart) {
  // Each case: the file, then what the game does in one frame; nothing else changes that frame.
  const struct Case {
    const char* file;
    // The lambdas capture nothing, which is what lets them convert to plain function pointers.
    void (*change)();
    std::vector<std::string> keysAfter;
  } cases[] = {
      {R"({"is_muted": 1, "isReplay": 1})", [] { Settings::DeleteKey("isReplay"); }, {"is_muted"}},
      {R"({"is_muted": 1, "isReplay": 1})", [] { Settings::DeleteAll(); }, {}},
      // A key whose value the store refused is in the file but not in the store.
      {R"({"is_muted": 1, "isReplay": true})", [] { Settings::DeleteKey("isReplay"); }, {"is_muted"}},
      {R"({"isReplay": [1]})", [] { Settings::DeleteAll(); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(c.file);
    RestartLogged();
    // Lets the store write the file it repaired at the start, so that the next frame has nothing
    // but the deletion to save.
    RunFrames(1);
    c.change();
    RunFrames(1);
    const std::string log = RestartLogged();
    // A refused key still in the file would be reported again at this start.
    EXPECT_EQ(log, "") << "nothing left to refuse";
    const auto json = nlohmann::json::parse(Read(File()));
    std::vector<std::string> keys;
    for (const auto& [key, value] : json.items()) keys.push_back(key);
    EXPECT_EQ(keys, c.keysAfter);
    // Only the cases with a refused value leave this file; removing one that does not exist is no
    // error.
    std::filesystem::remove(DataDir() / "settings.json.bad");
  }
}

}  // namespace

namespace {

struct PreparedFile {
  const char* name;
  std::function<void(const std::filesystem::path&)> make;
};

}  // namespace

TEST_F(SettingsTest, AFileThatIsNotPlainTooLargeOrTooDeepIsMovedAsideAndTheGameStartsOnDefaults) {
  const PreparedFile cases[] = {
      // A serializer or parser that recursed once per level would overflow the stack here.
      {"nested 70,000 deep", [](const auto& f) {
         std::ofstream(f) << "{\"is_muted\": " << std::string(70000, '[') << std::string(70000, ']') << "}";
       }},
      {"nested 17 deep", [](const auto& f) {
         // Sixteen arrays inside the outer object make 17 levels.
         std::ofstream(f) << "{\"is_muted\": " << std::string(16, '[') << std::string(16, ']') << "}";
       }},
      {"a FIFO", [](const auto& f) { ASSERT_EQ(mkfifo(f.c_str(), 0600), 0); }},
      {"a link to an endless device", [](const auto& f) { std::filesystem::create_symlink("/dev/zero", f); }},
      {"a folder", [](const auto& f) { std::filesystem::create_directory(f); }},
      {"past the size limit", [](const auto& f) {
         // The padding alone is as long as the limit, so the text around it takes the file past
         // it.
         std::ofstream(f) << "{\"is_muted\": 1, \"pad\": \"" << std::string(SettingsStore::kMaxFileBytes, 'x') << "\"}";
       }},
  };
  for (const PreparedFile& c : cases) {
    SCOPED_TRACE(c.name);
    // Saves a 0 and waits for it, so that no write is pending when the file is swapped. The 0 also
    // differs from the default of 7 asked for later, so a value left over from before would show.
    Settings::SetInt("is_muted", 0);
    RunFrames(1);
    DiskWriter::Shared().Drain();
    // The name must be free, since a FIFO, link or folder cannot be created over an existing file.
    std::filesystem::remove(File());
    c.make(File());
    const std::string log = RestartLogged();
    EXPECT_NE(log.find("is damaged"), std::string::npos) << log;
    EXPECT_EQ(Settings::GetInt("is_muted", 7), 7) << "the store starts on defaults";
    // Looks at the entry itself without following it, so the link case checks the link that was
    // moved and not the device it points to.
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(DataDir() / "settings.json.bad")))
        << "the damaged file is kept aside";
    // The game saves good settings again.
    Settings::SetInt("is_muted", 1);
    Restart();
    EXPECT_EQ(Settings::GetInt("is_muted", 0), 1);
    // The entry may be a folder as well as a file; a link is removed without touching its target.
    std::filesystem::remove_all(DataDir() / "settings.json.bad");
  }
}

TEST_F(SettingsTest, AStoreWithFarTooManyKeysIsMovedAsideKeepingItsPlainShortKeys) {
  {
    // The inner block closes the stream, so the whole file is on disk before the restart reads it.
    std::ofstream f(File());
    f << "{\"is_muted\": 1, \"Analytics_Level_Number\": 12";
    // A runaway writer's keys: long ones, and more short ones than any game keeps.
    for (int i = 0; i < 50'000; ++i) f << ",\"" << std::string(70, 'k') << i << "\": " << i;
    // Together with the 50,000 long keys and the two at the front this makes the 100,002 that the
    // log must name.
    for (int i = 0; i < 50'000; ++i) f << ",\"z" << i << "\": " << i;
    f << "}";
  }
  const std::string log = RestartLogged();
  EXPECT_NE(log.find("holds 100002 keys, more than 2000"), std::string::npos) << log;
  // These two stand first in the file and must be among the keys kept, although the short "z" keys
  // alone would more than fill the store.
  EXPECT_EQ(Settings::GetInt("is_muted"), 1);
  EXPECT_EQ(Settings::GetInt("Analytics_Level_Number"), 12);
  EXPECT_TRUE(std::filesystem::exists(DataDir() / "settings.json.bad"));
  RunFrames(1);
  const auto saved = nlohmann::json::parse(Read(File()));
  // The store is filled right up to its limit. The long keys are 71 to 75 characters, so the check
  // below finds none of them saved.
  EXPECT_EQ(saved.size(), SettingsStore::kMaxKeys);
  for (const auto& [key, value] : saved.items()) EXPECT_LE(key.size(), 64u) << key;
}

TEST_F(SettingsTest, ACounterOutsideItsRangeReadsAsTheDefaultAndIsNamedOnce) {
  WriteFile(R"({"Analytics_Level_Number": 2147483647, "when": "9223372036854775807", "ok": 5})");
  const std::string log = Logged([&] {
    Restart();
    // Repeats the reads so that a message logged at each read would show up more than once.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(Settings::GetIntIn("Analytics_Level_Number", 1, 1, 1'000'000), 1);
      // The text is a valid 64-bit integer, the largest there is, so it is the range given here
      // that turns it down and not the parsing.
      EXPECT_EQ(Settings::GetTextInt64In("when", 0, 0, 253'402'300'799), 0);
      EXPECT_EQ(Settings::GetIntIn("ok", 1, 1, 10), 5);
    }
  });
  EXPECT_NE(log.find(R"(Setting "Analytics_Level_Number" holds 2147483647, outside 1 to 1000000; it counts as 1)"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("Analytics_Level_Number"), log.rfind("Analytics_Level_Number")) << "named once";
  EXPECT_EQ(log.find("\"when\""), log.rfind("\"when\"")) << "named once";
  // A value inside its range is returned as stored and leaves no trace in the log.
  EXPECT_EQ(log.find("\"ok\""), std::string::npos);
}
