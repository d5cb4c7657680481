/*
 * Exercises the stateless helpers for texts, angles, random picks, gravity, haptics and the weekly
 * gift timer. Pure conversions run as plain tests, while those that need the engine, its random
 * numbers or its settings run on a fixture. Several tests replace something shared, such as the
 * global locale, the haptics player or the log file, and put a harmless one back before they end.
 * The timer tests feed the helper through stored settings and compare with the device clock, so
 * they allow one second of drift.
 */
#include <fstream>
#include <locale>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/Device.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "platform/core/Settings.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/RigidBody.h"
#include "support/TestEngine.h"
#include "util/GameUtility.h"
#include "util/LanguageUtility.h"

namespace {

using namespace SelvarinKit::Utility;
using Platform::Vec2;
using Platform::Vec3;

class GameUtilityTest : public Testing::EngineTest {};

// A square turned 45 degrees: its world bounds hold corners that lie outside it.
class DiamondFloor : public BoxVolume {
 public:
  // The bounds cover an area of 4 while the diamond covers only 2, so about half the points picked
  // evenly from the bounds miss the shape and need ClosestPoint to bring them in.
  WorldBounds Bounds() const override { return {{-1, 0, -1}, {1, 1, 1}}; }
  Vec3 ClosestPoint(const Vec3& p) const override {
    const float d = std::fabs(p.x) + std::fabs(p.z);
    const Vec3 clampedY(p.x, std::clamp(p.y, 0.0f, 1.0f), p.z);
    if (d <= 1) return clampedY;
    // Dividing by d puts the point on the edge: x = 1, z = 1 gives d = 2 and becomes 0.5, 0.5,
    // whose sum is exactly 1.
    return Vec3(p.x / d, clampedY.y, p.z / d);
  }
};

struct CommaDecimals : std::numpunct<char> {
  char do_decimal_point() const override { return ','; }
};

TEST(ColourTexts, RoundTripWithThreeDecimalsWhateverTheLanguage) {
  // The locale owns the new facet and deletes it, so there is nothing to free here. The earlier
  // global locale is kept because the setting holds for the whole process.
  const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimals));
  const std::vector<Color> colours{{1, 0.5f, 0, 1}, {0.12345f, 0.6789f, 1, 0.5f}};
  const std::string text = GameUtility::GetStringFromColorArray(colours);
  // Every colour ends with "#", the last one too, so the parser must not read a third, empty
  // colour after it.
  EXPECT_EQ(text, "RGBA(1.000, 0.500, 0.000, 1.000)#RGBA(0.123, 0.679, 1.000, 0.500)#");
  const auto back = GameUtility::GetColorArrayFromString(text);
  ASSERT_EQ(back.size(), 2u);
  // The text keeps three decimals, so 0.12345 comes back as 0.123; the round trip is exact only to
  // that precision.
  EXPECT_FLOAT_EQ(back[1].r, 0.123f);
  EXPECT_FLOAT_EQ(back[1].g, 0.679f);
  EXPECT_EQ(GameUtility::GetStringFromColorArray({}), "");
  // Runs while the comma locale is still in force, so it proves that the parser expects a point
  // whatever the locale says.
  EXPECT_FLOAT_EQ(LanguageUtility::LangIndependentParseFloat("2.5"), 2.5f);
  std::locale::global(previous);

  for (const char* bad : {"", "RGBA(1, 2, 3)", "RGBA(1, x, 0, 1)"}) EXPECT_THROW(GameUtility::GetColorFromString(bad), std::exception) << bad;
  EXPECT_THROW(GameUtility::GetColorArrayFromString(""), std::exception);
  EXPECT_EQ(GameUtility::GetVector3FromString("(1.5, -2, 3)"), Vec3(1.5f, -2, 3));
  // The comma must make the whole text invalid; stopping there would quietly return 2.
  EXPECT_THROW(LanguageUtility::LangIndependentParseFloat("2,5"), std::invalid_argument);
}

TEST(HeightsAndAngles, MatchTheirTextsAndDirections) {
  // 9000 is the last height shown in metres. Above it the kilometres are cut, not rounded: 9999
  // gives 9 and 123456 gives 123.
  const std::pair<int, const char*> heights[] = {{8500, "8500 m"}, {9000, "9000 m"}, {9001, "9 km"}, {9999, "9 km"}, {123456, "123 km"}};
  for (const auto& [h, text] : heights) EXPECT_EQ(GameUtility::GetHeightString(h), text);
  // Both functions describe the same direction in different ranges: pointing left is 270 for one
  // and -90 for the other, a full turn apart.
  EXPECT_FLOAT_EQ(GameUtility::AngleBetweenVector2Touch(Vec2(-1, 0)), 270);
  EXPECT_FLOAT_EQ(GameUtility::AngleBetweenVector2Normal(Vec2(-1, 0)), -90);
  EXPECT_FLOAT_EQ(GameUtility::AngleBetweenVector2Touch(Vec2(1, 0)), 90);
  enum class Three { A, B, C };
  constexpr std::array values{Three::A, Three::B, Three::C};
  // Numbers past the end wrap around: 4 modulo 3 values is index 1, which is B.
  EXPECT_EQ(GameUtility::ConvertNumberToEnum(values, 4), Three::B);
}

TEST_F(GameUtilityTest, RandomEnumValuesComeFromTheirRangeAndAnEmptyRangeIsAnError) {
  enum class Four { A, B, C, D };
  constexpr std::array values{Four::A, Four::B, Four::C, Four::D};
  std::set<Four> seen;
  // The second argument is the first index allowed, so 2 leaves C and D. With 400 draws, missing
  // one of two equally likely values is practically impossible.
  for (int i = 0; i < 400; ++i) seen.insert(GameUtility::GetRandomEnumValue(values, 2));
  EXPECT_EQ(seen, (std::set<Four>{Four::C, Four::D}));
  EXPECT_EQ(GameUtility::GetRandomEnumValue(values, 3), Four::D);
  // A start of 4 equals the number of values and leaves nothing to pick; 5 and -1 lie outside the
  // array altogether.
  for (int start : {4, 5, -1}) EXPECT_THROW(GameUtility::GetRandomEnumValue(values, start), std::out_of_range) << start;
}

TEST_F(GameUtilityTest, ChangeGravitySetsTheVerticalPullOfTheWorld) {
  Platform::PhysicsWorld world{GetEngine()};
  Platform::Object& ball = EmptyScene().CreateObject("ball");
  ball.AddComponent<Platform::RigidBody>();
  // The sign counts: a positive value pulls upwards, so the ball must climb.
  GameUtility::ChangeGravity(4);
  RunFrames(60);
  // Rising: half of 4 times one second squared, give or take the step.
  EXPECT_NEAR(ball.GetTransform().Position().y, 2, 0.15f);
  EXPECT_NEAR(ball.GetTransform().Position().x, 0, 1e-4f);
  EXPECT_NEAR(ball.GetTransform().Position().z, 0, 1e-4f);
}

TEST_F(GameUtilityTest, ChancesShufflesAndPlacement) {
  for (int i = 0; i < 1000; ++i) ASSERT_FALSE(GameUtility::ShouldDoSomethingWithChanceOf(0));

  // Draws from a copy, which leaves the shared generator where it was. The copy tells which number
  // the shared one must give next, unless a shuffle has drawn in between.
  const uint32_t probe = Platform::RandomGenerator(Platform::ShuffleRandom::Generator()).NextU32();
  std::vector<int> none, one{7};
  GameUtility::Shuffle(none);
  GameUtility::Shuffle(one);
  EXPECT_EQ(one, std::vector<int>{7});
  EXPECT_EQ(Platform::ShuffleRandom::Generator().NextU32(), probe) << "a short list drew from the generator";

  DiamondFloor floor;
  for (int i = 0; i < 200; ++i) {
    const Vec3 p = GameUtility::RandomPointInBox(floor, false, 0.5f, 0);
    // A point moved onto the edge may sum to slightly more than 1 through float rounding, hence
    // the small allowance.
    ASSERT_LE(std::fabs(p.x) + std::fabs(p.z), 1.0001f);
    ASSERT_EQ(p.y, 0.5f);
  }
}

TEST_F(GameUtilityTest, HapticsFollowTheSwitch) {
  std::vector<HapticType> played;
  GameUtility::SetHapticsPlayer([&](HapticType t) { played.push_back(t); });
  GameUtility::Vibrate(HapticType::HeavyImpact);
  Platform::Settings::SetInt("is_vibrate_muted", 1);
  GameUtility::Vibrate(HapticType::Failure);
  // The first player writes into the local vector by reference, so it must be replaced before the
  // vector goes out of scope.
  GameUtility::SetHapticsPlayer([](HapticType) {});
  EXPECT_EQ(played, std::vector<HapticType>{HapticType::HeavyImpact});
}

TEST_F(GameUtilityTest, TheWeeklyGiftWaitsAQuarterHourFirstThenADay) {
  // With nothing stored, the call itself records the current time and starts the first wait of 900
  // seconds.
  const int64_t first = GameUtility::GetTimeToOpenNewWeeklyAchievement();
  EXPECT_NEAR(static_cast<double>(first), 900, 1);
  EXPECT_TRUE(Platform::Settings::HasKey("last_weekly_achievement_time"));

  Platform::Settings::SetString("last_weekly_achievement", "1");
  Platform::Settings::SetString("last_weekly_achievement_time", std::to_string(Platform::Device::UnixTimeSeconds() - 3600));
  // An hour of the day's wait has passed, which leaves 82800 seconds.
  EXPECT_NEAR(static_cast<double>(GameUtility::GetTimeToOpenNewWeeklyAchievement()), 86400 - 3600, 1);
  EXPECT_EQ(GameUtility::GetLevelNumber(), 1);
}

TEST_F(GameUtilityTest, ADamagedWeeklyGiftSettingCountsAsZeroAndIsNamed) {
  // A damaged claim counts as 0 and gives the short first wait of 900 s. A damaged time beside a
  // valid claim of 1 gives the full day instead.
  const struct {
    const char* claimed;
    const char* since;
    int64_t wait;
    const char* logged;
  } cases[] = {
      {"abc", "0", 900, R"(Setting "last_weekly_achievement" holds "abc", not a whole number from 0 to 1000000; it counts as 0)"},
      {"2x", "0", 900, R"("last_weekly_achievement" holds "2x")"},
      // The 64-bit limits would overflow the wait's sum.
      {"1", "9223372036854775807", 86400, R"("last_weekly_achievement_time" holds "9223372036854775807", not)"},
      {"-9223372036854775808", "0", 900, R"("last_weekly_achievement" holds "-9223372036854775808", not)"},
      {"1", "17e8", 86400, R"(Setting "last_weekly_achievement_time" holds "17e8", not a whole number from 0 to 253402300799; it counts as 0)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.claimed);
    Platform::Settings::SetString("last_weekly_achievement", c.claimed);
    Platform::Settings::SetString("last_weekly_achievement_time", c.since);
    const auto log = DataDir() / "test.log";
    // The old log goes first, so a line from the case before cannot satisfy the search below.
    std::filesystem::remove(log);
    Platform::Debug::SetEchoToStderr(false);
    Platform::Debug::SetLogFile(log);
    const int64_t wait = GameUtility::GetTimeToOpenNewWeeklyAchievement();
    // The log is detached before it is read back.
    Platform::Debug::SetLogFile({});
    Platform::Debug::SetEchoToStderr(true);
    EXPECT_NEAR(static_cast<double>(wait), static_cast<double>(c.wait), 1);
    std::ifstream in(log);
    const std::string lines((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(lines.find(c.logged), std::string::npos) << lines;
    // The wait starts again from now.
    EXPECT_NEAR(std::stod(Platform::Settings::GetString("last_weekly_achievement_time")),
                static_cast<double>(Platform::Device::UnixTimeSeconds()), 1);
  }
}

}  // namespace
