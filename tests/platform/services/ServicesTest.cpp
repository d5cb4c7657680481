// services.json handling and the internet check against a loopback HTTP server.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/core/DiskWriter.h"
#include "platform/core/Log.h"
#include "platform/services/JsonLinesAnalytics.h"
#include "platform/services/Services.h"
#include "support/TestEngine.h"

namespace {

namespace fs = std::filesystem;
using Platform::ServicesConfig;

// Tests how services.json is loaded, how the internet check answers and how analytics files
// rotate, using real files in temporary or data directories and real sockets on the loopback
// address. The configuration tests load a file and look at both the resulting values and the text
// collected in problems. The network tests start the services with a chosen mode, ask for a check
// and run frames until the callback has set an answer. LoopbackServer answers from its own thread,
// so its counters are atomic. The rotation test drains the disk writer before it reads any file.
TEST(ServicesConfigFile, FirstStartWritesEveryDefault) {
  Testing::TempDir dir;
  std::string problems;
  const ServicesConfig c = ServicesConfig::Load(dir.Path() / "services.json", problems);
  EXPECT_EQ(problems, "");
  EXPECT_EQ(c.network.mode, Platform::NetworkMode::Online);
  EXPECT_TRUE(c.network.checkUrl.empty());
  // The file is parsed afresh from disk, so this checks what was written and not just the values
  // returned by Load.
  const auto written = nlohmann::json::parse(std::ifstream(dir.Path() / "services.json"));
  EXPECT_EQ(written["network"]["mode"], "online");
  EXPECT_EQ(written["ads"]["consent"], "ask");
  EXPECT_EQ(written["remote_config"]["status"], "success");
  EXPECT_EQ(written["ads"]["fill_rate"], 1.0);
}

TEST(ServicesConfigFile, BadValuesKeepTheirDefaultsAndAreNamed) {
  Testing::TempDir dir;
  // Two values are bad and two are good. The good ones must survive beside the bad: fill_rate 3
  // falls back to 1.0 while load_seconds 2.5 in the same section is kept.
  std::ofstream(dir.Path() / "services.json")
      << R"({"network": {"mode": "sometimes"}, "ads": {"fill_rate": 3, "load_seconds": 2.5},
            "remote_config": {"status": "throttled"}})";
  std::string problems;
  const ServicesConfig c = ServicesConfig::Load(dir.Path() / "services.json", problems);
  // Both problems are searched for in the same string, so Load must go on after the first bad
  // value.
  EXPECT_NE(problems.find("\"network.mode\" must be one of \"online\", \"offline\", \"check\""), std::string::npos);
  EXPECT_NE(problems.find("\"ads.fill_rate\" must be a number from 0 to 1"), std::string::npos);
  EXPECT_EQ(c.network.mode, Platform::NetworkMode::Online);
  EXPECT_EQ(c.ads.fillRate, 1.0);
  EXPECT_EQ(c.ads.loadSeconds, 2.5);
  EXPECT_EQ(c.remoteConfig.status, Platform::RemoteFetchOutcome::Throttled);
}

TEST(ServicesConfigFile, DamagedFileIsSetAsideAndDefaultsUsed) {
  Testing::TempDir dir;
  // The text breaks off after a key, so it is not valid JSON and no single value can be rescued.
  std::ofstream(dir.Path() / "services.json") << "{\"network\": ";
  std::string problems;
  const ServicesConfig c = ServicesConfig::Load(dir.Path() / "services.json", problems);
  EXPECT_NE(problems.find("is damaged"), std::string::npos);
  // The damaged file is kept under a new name, so its content is not lost when defaults take over.
  EXPECT_TRUE(fs::exists(dir.Path() / "services.json.bad"));
  EXPECT_EQ(c.ads.adSeconds, ServicesConfig{}.ads.adSeconds);
}

/// Answers every request on 127.0.0.1 with one fixed status line.
class LoopbackServer {
 public:
  explicit LoopbackServer(int status) : status_(status) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    // The port is left at 0, so the system picks a free one and tests do not collide over a fixed
    // number; getsockname then reports which it was.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 4);
    // The thread starts last, once the socket is listening, because Serve uses it at once.
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackServer() {
    // The flag is set before the socket is shut down, so a thread that wakes from accept finds it
    // set. The join must come before the members go, since Serve uses them and destroying a
    // joinable thread ends the program.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
  int Requests() const { return requests_; }

 private:
  void Serve() {
    while (!stop_) {
      const int client = ::accept(fd_, nullptr, nullptr);
      // A failed accept ends the thread, which is also how a shutdown gets it out of the blocking
      // call.
      if (client < 0) return;
      char buffer[1024];
      (void)::recv(client, buffer, sizeof buffer, 0);
      // Counted before the reply goes out, so a client that has its answer is already included in
      // Requests.
      ++requests_;
      // The zero length and the closing header tell the client that the reply is complete without
      // a body.
      const std::string reply = "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      (void)::send(client, reply.data(), reply.size(), 0);
      ::close(client);
    }
  }
  int status_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

/// A port on 127.0.0.1 where nothing listens.
std::string ClosedPortUrl() {
  // The port is reserved by binding and then released without ever listening, so a connection to
  // it is refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/";
}

class InternetCheck : public Testing::EngineTest {
 protected:
  /// Runs one check in "check" mode against `url`; -1 when it never answered.
  int Check(const std::string& url) {
    ServicesConfig config;
    config.network.mode = Platform::NetworkMode::Check;
    config.network.checkUrl = url;
    config.network.timeoutSeconds = 2;
    Platform::Services::Start(DataDir(), config);
    // -1 stands for no answer yet, which keeps a silent check apart from one that reports offline.
    int answer = -1;
    Platform::Services::Network().CheckInternet([&](bool online) { answer = online ? 1 : 0; });
    // 400 rounds with a 5 ms sleep last at least 2 s, as long as the timeout set above. Frames
    // have to run meanwhile, and the loop stops as soon as an answer arrives.
    for (int i = 0; i < 400 && answer == -1; ++i) {
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return answer;
  }
};

TEST_F(InternetCheck, OnlineOnlyWhenTheAddressAnswers200) {
  LoopbackServer ok(200);
  EXPECT_EQ(Check(ok.Url()), 1);
  // One check must send exactly one request.
  EXPECT_EQ(ok.Requests(), 1);
  LoopbackServer broken(503);
  // A server that answers with an error status counts as offline, just as a refused connection
  // does below.
  EXPECT_EQ(Check(broken.Url()), 0);
  EXPECT_EQ(Check(ClosedPortUrl()), 0);
}

TEST_F(InternetCheck, AddressesOtherThanWebAreRefused) {
  Platform::Debug::SetEchoToStderr(false);
  // The refusal must still reach the callback: 0 is expected, not the -1 of a check that never
  // answered.
  EXPECT_EQ(Check("file:///etc/passwd"), 0);
  Platform::Debug::SetEchoToStderr(true);
}

TEST_F(InternetCheck, ForcedModesSendNothing) {
  for (auto [mode, expected] : {std::pair{Platform::NetworkMode::Online, true}, {Platform::NetworkMode::Offline, false}}) {
    ServicesConfig config;
    config.network.mode = mode;
    Platform::Services::Start(DataDir(), config);
    // In a forced mode the state is known right after Start, before any frame or check.
    EXPECT_EQ(Platform::Services::Network().IsReachable(), expected);
    // Starting from the opposite value makes the test fail if the callback is never called.
    bool answer = !expected;
    Platform::Services::Network().CheckInternet([&](bool online) { answer = online; });
    RunFrames(1);
    EXPECT_EQ(answer, expected);
  }
}

}  // namespace

class AnalyticsFiles : public Testing::EngineTest {};

// A long career writes many lines: each transport keeps its file and one old one, never more.
TEST_F(AnalyticsFiles, EachTransportRotatesAtItsSizeAndKeepsOneOldFile) {
  Platform::Services::Start(DataDir(), Platform::ServicesConfig{});
  const std::string name(300, 'n');
  // The names alone come to 300 * 20,000 = 6,000,000 bytes, meant to push the file past its size
  // limit. The counter i marks each line's place in the order.
  for (int i = 0; i < 20'000; ++i) Platform::Services::Insights().LogEvent(name, {{"i", int64_t{i}}});
  // Lines are written through the shared disk writer, so its queue must be emptied before the
  // files are measured or read.
  Platform::DiskWriter::Shared().Drain();
  const auto file = DataDir() / "analytics" / "insights.jsonl", old = DataDir() / "analytics" / "insights.jsonl.1";
  // This has to hold before the sizes are read, because file_size throws on a missing file.
  ASSERT_TRUE(std::filesystem::exists(old));
  EXPECT_LE(std::filesystem::file_size(file), Platform::kAnalyticsFileBytes);
  EXPECT_LE(std::filesystem::file_size(old), Platform::kAnalyticsFileBytes);
  EXPECT_FALSE(std::filesystem::exists(DataDir() / "analytics" / "insights.jsonl.2"));
  // Whole lines only, the newest last.
  std::ifstream in(file);
  std::string line, last;
  while (std::getline(in, line)) {
    // Parsing each line separately catches one that a rotation cut in two.
    EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    last = line;
  }
  // The last event has i = 19,999, so finding it at the end of the current file shows that the
  // newest line was neither lost nor left in the old file.
  EXPECT_EQ(nlohmann::json::parse(last)["params"]["i"], 19'999);
}
