#pragma once
// The game clock as the frame driver keeps it.
#include <cstdint>

namespace Platform {

/// The clock the frame driver keeps; the engine owns it, Time reads it.
struct TimeState {
  double time = 0;
  double realTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float timeScale = 1;
  uint64_t frame = 0;
  int targetFrameRate = 60;
  double fixedAccumulator = 0;
  bool inFixedStep = false;
};

// Read inline: game code asks for the time many times a frame.
class Time {
 public:
  /// Game time in seconds (scaled) at the start of this frame.
  static double Now() { return S().time; }
  /// Seconds of game time this frame took; the fixed step while fixed steps run.
  static float DeltaTime() { return S().inFixedStep ? S().fixedDeltaTime : S().deltaTime; }
  static float UnscaledDeltaTime() { return S().unscaledDeltaTime; }
  /// Unscaled seconds since the start.
  static double RealTime() { return S().realTime; }
  static float FixedDeltaTime() { return S().fixedDeltaTime; }
  static float TimeScale() { return S().timeScale; }
  static void SetTimeScale(float scale) { S().timeScale = scale < 0 ? 0 : scale; }
  static uint64_t FrameCount() { return S().frame; }
  static int TargetFrameRate() { return S().targetFrameRate; }
  static void SetTargetFrameRate(int fps) { S().targetFrameRate = fps; }

  /// The engine's clock, or null between engines (the engine sets it).
  static void SetCurrent(TimeState* state) { current_ = state; }

 private:
  static TimeState& S() {
    if (!current_) [[unlikely]]
      NoEngine();
    return *current_;
  }
  [[noreturn]] static void NoEngine();
  static inline TimeState* current_ = nullptr;
};

/// Where frame durations come from: real time with pacing, or a fixed virtual step.
class FrameClock {
 public:
  virtual ~FrameClock() = default;
  /// Real seconds since the previous frame (waits to keep the target rate when pacing).
  virtual double NextFrame(int targetFrameRate) = 0;
};

/// Every frame lasts exactly 1/60 s; nothing waits.
class VirtualClock final : public FrameClock {
 public:
  explicit VirtualClock(double step = 1.0 / 60.0) : step_(step) {}
  double NextFrame(int) override { return step_; }

 private:
  double step_;
};

/// Measures real time and sleeps to hold the target frame rate.
class RealClock final : public FrameClock {
 public:
  double NextFrame(int targetFrameRate) override;

 private:
  double last_ = -1;
};

/// Measures real time and never waits: something outside paces the frames (the browser calls
/// one frame per display refresh).
class DisplayClock final : public FrameClock {
 public:
  double NextFrame(int targetFrameRate) override;

 private:
  double last_ = -1;
};

/// Held to real time like RealClock, yet every frame lasts exactly 1/60 s as on the virtual
/// clock: a recorded window session replays headless frame for frame.
class PacedClock final : public FrameClock {
 public:
  double NextFrame(int) override {
    pacer_.NextFrame(kRate);
    return 1.0 / kRate;
  }

 private:
  static constexpr int kRate = 60;
  RealClock pacer_;
};

}  // namespace Platform
