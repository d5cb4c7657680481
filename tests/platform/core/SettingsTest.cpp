// The persistent settings store survives restarts and shrugs off a damaged file.
#include <fstream>

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

class SettingsTest : public Testing::EngineTest {
 protected:
  std::filesystem::path File() const { return DataDir() / "settings.json"; }
  void WriteFile(const std::string& text) {
    std::ofstream(File(), std::ios::binary) << text;
  }
};

TEST_F(SettingsTest, ValuesSurviveARestart) {
  Settings::SetInt("Analytics_Level_Number", 7);
  Settings::SetFloat("RATE_DIALOG_SHOW_TIME", 1.5f);
  Settings::SetString("last_weekly_achievement", "3");
  Settings::SetInt("gone", 1);
  Settings::DeleteKey("gone");
  RunFrames(1);  // written at the end of the frame
  EXPECT_TRUE(std::filesystem::exists(File()));
  Restart();
  EXPECT_EQ(Settings::GetInt("Analytics_Level_Number", 1), 7);
  EXPECT_FLOAT_EQ(Settings::GetFloat("RATE_DIALOG_SHOW_TIME", -1), 1.5f);
  EXPECT_EQ(Settings::GetString("last_weekly_achievement", "0"), "3");
  EXPECT_FALSE(Settings::HasKey("gone"));
  // A key read as another type than stored gives the default.
  EXPECT_EQ(Settings::GetInt("last_weekly_achievement", -5), -5);
  EXPECT_FLOAT_EQ(Settings::GetFloat("Analytics_Level_Number", -1), -1);
}

TEST_F(SettingsTest, QuitFlushesWithoutAFrame) {
  Settings::SetInt("is_muted", 1);
  Restart();
  EXPECT_EQ(Settings::GetInt("is_muted"), 1);
  Settings::DeleteAll();
  Restart();
  EXPECT_FALSE(Settings::HasKey("is_muted"));
}

TEST_F(SettingsTest, ADamagedFileIsSetAsideAndDefaultsApply) {
  const std::string damaged[] = {
      "{\"is_muted\": 1, \"Analytics_Lev",  // truncated mid-write
      "\x89PNG garbage \x01\x02",
      "[1, 2, 3]",
      "{\"is_muted\": [1]}",
  };
  for (const std::string& text : damaged) {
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

}  // namespace
