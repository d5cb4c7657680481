#pragma once
// The game clock as the frame driver keeps it.
#include <cstdint>

namespace Platform {

class Time {
 public:
  /// Game time in seconds (scaled) at the start of this frame.
  static double Now();
  /// Seconds of game time this frame took; the fixed step while fixed steps run.
  static float DeltaTime();
  static float UnscaledDeltaTime();
  /// Unscaled seconds since the start.
  static double RealTime();
  static float FixedDeltaTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static uint64_t FrameCount();
  static int TargetFrameRate();
  static void SetTargetFrameRate(int fps);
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
