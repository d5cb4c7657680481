// The transports' own rules: insights typing, user properties, revenue, start-up calls and the
// internet flag.
#include <functional>

#include "analytics/AnalyticsTransports.h"
#include "analytics/ServicesFixture.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace {

using namespace SelvarinKit::Analytics;
using Platform::AnalyticsValue;

// Checks the transports on their own through the files they write, without the event helper. The
// typing test calls a pure function, while the others start the local services, create the
// transports they need, run a frame or two and read the lines back. Metrics events outside levels
// and stages wait in a buffer, so the flush tests first make sure the file is empty and then
// pause, resume or quit the engine.
struct TypingCase {
  AnalyticsValue in;
  AnalyticsValue out;
};

TEST(InsightsTyping, WholeNumbersThenRealNumbersThenText) {
  // AnalyticsValue is a variant, so equality compares the held type too: int64 250 and double
  // 250.0 would differ. 2147483648 is one more than the largest signed 32-bit number, 2147483647,
  // and so is expected as a double.
  const std::vector<TypingCase> cases = {
      {int64_t{250}, int64_t{250}},
      {std::string("easy"), std::string("easy")},
      {true, std::string("True")},
      {false, std::string("False")},
      {std::string("-17"), int64_t{-17}},
      {std::string("3.5"), 3.5},
      {std::string("2147483648"), 2147483648.0},  // past 32 bits: a real number
      {std::string(""), std::string("")},
      {std::string("12abc"), std::string("12abc")},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InsightsAnalyticsUtils::TypedValue(c.in), c.out) << InsightsAnalyticsUtils::ValueText(c.in);
}

class Transports : public Testing::ServicesTest {};

TEST_F(Transports, UserPropertiesRevenueAndStartUpCallsLandInTheirFiles) {
  StartServices();
  auto& insights = InsightsAnalyticsUtils::CreateInstance();
  SocialAnalyticsUtils::CreateInstance();
  SelvarinAttribution::CreateInstance("secret-dev-key", "1584309271");
  RunFrames(1);
  insights.SetUserProperty("level", "3");
  insights.SendRevenueEvent("7c2e9f41a05b3d68", "USD", "LocalAds", 0.02, "US");
  SelvarinAttribution::GetInstance().Init([] {});
  RunFrames(2);

  const auto props = Lines("insights", "user_property");
  ASSERT_EQ(props.size(), 1u);
  // The time is that of the single frame run before the call, 1/60 s rounded to 0.017; another
  // RunFrames above would change the text.
  EXPECT_EQ(props[0].dump(), R"({"kind":"user_property","time":0.017,"name":"level","value":"3"})");
  const auto revenue = Lines("insights", "revenue");
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_EQ(revenue[0]["params"].dump(),
            R"({"adUnitIdentifier":"7c2e9f41a05b3d68","currency":"USD","networkName":"LocalAds","value":0.02,"location":"US"})");
  // Collection is switched on before anything else is written, ahead of the property and the
  // revenue.
  EXPECT_EQ(Lines("insights").front()["kind"], "collection_enabled");

  std::vector<std::string> social;
  for (auto& l : Lines("social")) social.push_back(l["kind"]);
  EXPECT_EQ(social, (std::vector<std::string>{"initialize", "ready", "activate_app", "advertiser_tracking"}));

  const auto attribution = Lines("attribution");
  // Three lines are required before indexing, since [2] is read below. The first one records only
  // whether a key was given, not the key itself.
  ASSERT_EQ(attribution.size(), 3u);
  EXPECT_EQ(attribution[0]["dev_key_set"], true);
  // The developer key is a secret: it never reaches a file.
  for (auto& l : attribution) EXPECT_EQ(l.dump().find("secret-dev-key"), std::string::npos);
  EXPECT_EQ(attribution[2]["kind"], "conversion_data");
}

TEST_F(Transports, TextThatIsNotUtf8IsWrittenWithReplacementCharacters) {
  StartServices();
  auto& insights = InsightsAnalyticsUtils::CreateInstance();
  RunFrames(1);
  // The byte E9 opens a three-byte sequence in UTF-8, but the text ends there. It comes back as
  // U+FFFD, whose UTF-8 bytes are EF BF BD.
  insights.SetUserProperty("name", "caf\xe9");
  RunFrames(1);
  const auto props = Lines("insights", "user_property");
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0]["value"], "caf\xef\xbf\xbd");
}

TEST_F(Transports, AttributionBeforeCreationIsAnError) {
  // The inner catch checks the message and throws again, so EXPECT_THROW still sees the exception
  // and checks its type.
  EXPECT_THROW(
      {
        try {
          SelvarinAttribution::GetInstance();
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(e.what(), "Attribution instance not found");
          throw;
        }
      },
      std::logic_error);
}

TEST_F(Transports, OfflineDeviceClearsTheInternetFlagAtTheFirstCheck) {
  Platform::ServicesConfig config;
  // Set before the services start, so that the flag's first check, made within the one frame
  // below, already finds the device offline.
  config.network.mode = Platform::NetworkMode::Offline;
  StartServices(config);
  auto& metrics = MetricsAnalyticUtils::CreateInstance();
  RunFrames(1);
  EXPECT_FALSE(metrics.HaveInternet());
}

struct FlushCase {
  const char* name;
  std::function<void(Platform::Engine&)> happen;
};

class BufferFlush : public Transports, public ::testing::WithParamInterface<FlushCase> {};

TEST_P(BufferFlush, SendsTheBufferedEvents) {
  StartServices();
  MetricsAnalyticUtils::CreateInstance().SendEvent("button_clicked", {{"button_name", std::string("sound")}}, false,
                                                   true);
  RunFrames(1);
  EXPECT_TRUE(Lines("metrics").empty()) << "only level and stage events flush at once";
  // The file was empty a line earlier, so the event found below must have been written by this one
  // notification.
  GetParam().happen(GetEngine());
  EXPECT_EQ(EventNames("metrics"), std::vector<std::string>{"button_clicked"});
}

// Both pause and resume are covered: NotifyApplicationPause flushes for true and for false.
INSTANTIATE_TEST_SUITE_P(
    Table, BufferFlush,
    ::testing::Values(FlushCase{"Pause", [](Platform::Engine& e) { e.NotifyApplicationPause(true); }},
                      FlushCase{"Resume", [](Platform::Engine& e) { e.NotifyApplicationPause(false); }},
                      FlushCase{"Quit", [](Platform::Engine& e) { e.Shutdown(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// The quit notification itself writes the buffer out: a phone may end the process right after
// it, before anything is torn down. A component made after the transport reads the file when
// its own quit notification comes, which follows the transport's.
class QuitReader final : public Platform::Component {
 public:
  explicit QuitReader(std::function<void()> read) : read_(std::move(read)) {}

 protected:
  // Runs the reader inside the notification, before the engine goes on to tear anything down.
  void OnApplicationQuit() override { read_(); }

 private:
  std::function<void()> read_;
};

TEST_F(Transports, TheQuitNotificationWritesTheBufferedEventsOut) {
  StartServices();
  MetricsAnalyticUtils::CreateInstance().SendEvent("button_clicked", {{"button_name", std::string("sound")}}, false,
                                                   true);
  std::vector<std::string> atQuit;
  // Has to be added after the transport is created, since that order puts its quit notification
  // second.
  EmptyScene().CreateObject("Reader").AddComponent<QuitReader>([&] { atQuit = EventNames("metrics"); });
  RunFrames(1);
  ASSERT_TRUE(Lines("metrics").empty()) << "still in the buffer";
  GetEngine().Shutdown();
  // Compares what was in the file during the notification. Reading it here, after Shutdown, would
  // also pass if the buffer were written only at teardown.
  EXPECT_EQ(atQuit, std::vector<std::string>{"button_clicked"});
}

}  // namespace
