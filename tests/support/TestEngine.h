#pragma once
// Headless engine for tests: a fresh temporary data folder, fixed seed, virtual clock
// (1/60 s per frame), and helpers to run frames.
#include <filesystem>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"

namespace Testing {

/// A temporary folder removed again at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

/// Owns one Engine on a given data folder, headless unless asked to be a game that draws.
class TestEngine {
 public:
  explicit TestEngine(const std::filesystem::path& dataDir, uint64_t seed = 1,
                      const std::filesystem::path& packagedDir = {}, bool headless = true);
  ~TestEngine();  // shuts the engine down (quit hooks, settings flush, scenes closed)

  Platform::Engine& Engine() { return *engine_; }
  void RunFrames(int frames);
  /// Runs frames until `condition` holds (checked after each frame); false if `maxFrames` ran out.
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 60 * 60);
  /// Opens an empty scene to put objects in.
  Platform::Scene& EmptyScene(const std::string& name = "Test");

 private:
  std::unique_ptr<Platform::Engine> engine_;
};

/// Fixture: `engine` is ready in a fresh temporary folder; Restart() keeps the folder.
class EngineTest : public ::testing::Test {
 protected:
  explicit EngineTest(bool headless = true);
  ~EngineTest() override;

  void RunFrames(int frames) { engine_->RunFrames(frames); }
  bool RunUntil(const std::function<bool()>& condition, int maxFrames = 60 * 60) {
    return engine_->RunUntil(condition, maxFrames);
  }
  /// Shuts the engine down and starts a new one on the same data folder (a game restart).
  void Restart(uint64_t seed = 1);
  Platform::Engine& GetEngine() { return engine_->Engine(); }
  Platform::Scene& EmptyScene(const std::string& name = "Test") { return engine_->EmptyScene(name); }
  const std::filesystem::path& DataDir() const { return dir_.Path(); }

 private:
  TempDir dir_;
  std::unique_ptr<TestEngine> engine_;
};

}  // namespace Testing
