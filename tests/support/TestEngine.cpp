/*
 * Gives each test an engine on its own scratch folder and takes both down in a fixed order.
 * TempDir builds a path from the test name, process id and a counter; TestEngine passes a data
 * folder, seed and headless flag to a Platform::Engine and drives it frame by frame. EngineTest
 * joins the two and destroys the engine while its folder still exists.
 */
#include "support/TestEngine.h"

#include <atomic>
#include <random>
#include <unistd.h>

namespace Testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  // Parameterized test names contain '/', which would split the path: "Suite/0.Case" becomes
  // "Suite_0.Case".
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.') c = '_';
  path_ = fs::temp_directory_path() /
          ("dd-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code overload reports a filesystem error without throwing; an exception leaving a
  // destructor would end the process.
  fs::remove_all(path_, ec);
}

TestEngine::TestEngine(const fs::path& dataDir, uint64_t seed, const fs::path& packagedDir, bool headless) {
  Platform::EngineOptions options{.headless = headless, .seed = seed, .dataDir = dataDir, .packagedDir = packagedDir};
  engine_ = std::make_unique<Platform::Engine>(options);
}

TestEngine::~TestEngine() {
  engine_->Shutdown();
  engine_.reset();
}

void TestEngine::RunFrames(int frames) {
  for (int i = 0; i < frames; ++i) engine_->Frame();
}

bool TestEngine::RunUntil(const std::function<bool()>& condition, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    engine_->Frame();
    if (condition()) return true;
  }
  return false;
}

Platform::Scene& TestEngine::EmptyScene(const std::string& name) {
  return engine_->Scenes().CreateEmpty(name, Platform::LoadMode::Replace);
}

EngineTest::EngineTest(bool headless) : engine_(std::make_unique<TestEngine>(dir_.Path(), 1, fs::path(), headless)) {}
EngineTest::~EngineTest() { engine_.reset(); }

void EngineTest::Restart(uint64_t seed) {
  // The old engine must be gone before the new one opens the same folder; assigning alone would
  // build the second one first.
  engine_.reset();
  engine_ = std::make_unique<TestEngine>(dir_.Path(), seed);
}

}  // namespace Testing
