// BM_WindowRace: the real game in a hidden window (needs a display; under Xvfb the GPU is
// llvmpipe), a race from the tap for a stretch of game time with the finger held up the floors.
// Reported per frame: the draw calls and texture binds of the whole process (every GL entry point
// that draws or binds a texture is counted, the canvases' too), and the main thread's CPU time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include <epoxy/gl.h>

#include "platform/core/Log.h"
#include "race/HeadlessRace.h"

namespace {

uint64_t g_draws = 0, g_binds = 0;

// epoxy calls through these pointers; once a frame has drawn, they hold the driver's own.
decltype(epoxy_glDrawElements) g_drawElements = nullptr;
decltype(epoxy_glDrawArrays) g_drawArrays = nullptr;
decltype(epoxy_glDrawElementsInstanced) g_drawElementsInstanced = nullptr;
decltype(epoxy_glDrawArraysInstanced) g_drawArraysInstanced = nullptr;
decltype(epoxy_glBindTexture) g_bindTexture = nullptr;

void CountDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  ++g_draws;
  g_drawElements(mode, count, type, indices);
}
void CountDrawArrays(GLenum mode, GLint first, GLsizei count) {
  ++g_draws;
  g_drawArrays(mode, first, count);
}
void CountDrawElementsInstanced(GLenum mode, GLsizei count, GLenum type, const void* indices, GLsizei instances) {
  ++g_draws;
  g_drawElementsInstanced(mode, count, type, indices, instances);
}
void CountDrawArraysInstanced(GLenum mode, GLint first, GLsizei count, GLsizei instances) {
  ++g_draws;
  g_drawArraysInstanced(mode, first, count, instances);
}
void CountBindTexture(GLenum target, GLuint texture) {
  ++g_binds;
  g_bindTexture(target, texture);
}

// Resolves every entry point through a real call first, so epoxy has put the driver's in place.
void HookGl() {
  if (g_bindTexture) return;
  GLint texture = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
  glDrawArrays(GL_TRIANGLES, 0, 0);
  glDrawElements(GL_TRIANGLES, 0, GL_UNSIGNED_INT, nullptr);
  glDrawArraysInstanced(GL_TRIANGLES, 0, 0, 0);
  glDrawElementsInstanced(GL_TRIANGLES, 0, GL_UNSIGNED_INT, nullptr, 0);
  g_drawElements = epoxy_glDrawElements;
  g_drawArrays = epoxy_glDrawArrays;
  g_drawElementsInstanced = epoxy_glDrawElementsInstanced;
  g_drawArraysInstanced = epoxy_glDrawArraysInstanced;
  g_bindTexture = epoxy_glBindTexture;
  epoxy_glDrawElements = CountDrawElements;
  epoxy_glDrawArrays = CountDrawArrays;
  epoxy_glDrawElementsInstanced = CountDrawElementsInstanced;
  epoxy_glDrawArraysInstanced = CountDrawArraysInstanced;
  epoxy_glBindTexture = CountBindTexture;
}

double ThreadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

constexpr int kWarmUpFrames = 60;
constexpr int kMeasuredFrames = 60 * 20;

void BM_WindowRace(benchmark::State& state) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display (run under xvfb-run)");
    return;
  }
  Platform::Debug::SetEchoToStderr(false);
  const auto dir = std::filesystem::temp_directory_path() / "dd-bench-window-race";
  double drawsPerFrame = 0, bindsPerFrame = 0, cpuMsPerFrame = 0;
  for (auto _ : state) {
    Bench::HeadlessRace game(dir, static_cast<uint64_t>(state.range(0)), Platform::WindowOptions{});
    if (!game.StartRace()) {
      state.SkipWithError("the tap did not start a run");
      break;
    }
    for (int i = 0; i < kWarmUpFrames; ++i) game.Engine().Frame();
    HookGl();
    g_draws = g_binds = 0;
    int frames = 0;
    double cpu = 0;
    while (frames < kMeasuredFrames && !Bench::HeadlessRace::RaceOver()) {
      const double start = ThreadSeconds();
      game.Engine().Frame();
      cpu += ThreadSeconds() - start;
      ++frames;
    }
    drawsPerFrame = static_cast<double>(g_draws) / std::max(frames, 1);
    bindsPerFrame = static_cast<double>(g_binds) / std::max(frames, 1);
    cpuMsPerFrame = cpu / std::max(frames, 1) * 1000;
  }
  state.counters["draw_calls_per_frame"] = drawsPerFrame;
  state.counters["texture_binds_per_frame"] = bindsPerFrame;
  state.counters["main_thread_cpu_ms_per_frame"] = cpuMsPerFrame;
}
// Arg: the seed of the game.
BENCHMARK(BM_WindowRace)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace
