/*
 * Measures frame durations on the steady clock, which never runs backwards, either just reading it
 * or also waiting out the rest of the frame. It also holds the throwing path for reading Time
 * without an engine.
 */
#include "platform/core/Time.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "platform/core/Engine.h"

namespace Platform {

void Time::NoEngine() {
  Engine::Current();  // throws: there is no engine
  throw std::logic_error("No Engine exists");
}

namespace {
double NowSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

double DisplayClock::NextFrame(int targetFrameRate) {
  const double now = NowSeconds();
  // A negative last_ marks the first frame, which has nothing to measure from and gets the nominal
  // length.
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
    // Sleeping may overrun, so it stops 0.5 ms early and the loop below spins the rest. At 60 fps
    // after 10 ms of work, about 6.67 ms remain and 6.17 are slept.
    if (wait > 0.0005) std::this_thread::sleep_for(duration<double>(wait - 0.0005));
    while ((now = nowSeconds()) - last_ < frame) {
    }
  }
  const double dt = now - last_;
  last_ = now;
  return dt;
}

}  // namespace Platform
