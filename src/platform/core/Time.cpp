#include "platform/core/Time.h"

#include <chrono>
#include <thread>

#include "platform/core/Engine.h"

namespace Platform {

namespace {
Engine::Clock& C() { return Engine::Current().TimeState(); }
}  // namespace

double Time::Now() { return C().time; }
float Time::DeltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::UnscaledDeltaTime() { return C().unscaledDeltaTime; }
double Time::RealTime() { return C().realTime; }
float Time::FixedDeltaTime() { return C().fixedDeltaTime; }
float Time::TimeScale() { return C().timeScale; }
void Time::SetTimeScale(float scale) { C().timeScale = scale < 0 ? 0 : scale; }
uint64_t Time::FrameCount() { return C().frame; }
int Time::TargetFrameRate() { return C().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { C().targetFrameRate = fps; }

namespace {
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double DisplayClock::NextFrame(int targetFrameRate) {
  const double now = NowSeconds();
  const double dt = last_ < 0 ? 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60) : now - last_;
  last_ = now;
  return dt;
}

double RealClock::NextFrame(int targetFrameRate) {
  using namespace std::chrono;
  auto nowSeconds = NowSeconds;
  double now = nowSeconds();
  if (last_ < 0) {
    last_ = now;
    return 1.0 / (targetFrameRate > 0 ? targetFrameRate : 60);
  }
  if (targetFrameRate > 0) {
    const double frame = 1.0 / targetFrameRate;
    const double wait = frame - (now - last_);
    if (wait > 0.0005) std::this_thread::sleep_for(duration<double>(wait - 0.0005));
    while ((now = nowSeconds()) - last_ < frame) {
    }
  }
  const double dt = now - last_;
  last_ = now;
  return dt;
}

}  // namespace Platform
