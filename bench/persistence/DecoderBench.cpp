// Decoding outside texts: a valid colour, list and bridge row, and padded texts of growing length,
// which must cost no more than a pass over the text (the old decoders took the square of it).
#include <string>

#include <benchmark/benchmark.h>

#include "persistence/Tables.h"
#include "util/GameUtility.h"

namespace {

namespace G = SelvarinKit::Utility::GameUtility;
using namespace Selvarin::Database::Tables;

void BM_ColourText(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(G::GetColorFromString("RGBA(1.000, 0.310, 0.482, 1.000)"));
}
BENCHMARK(BM_ColourText);

// Blanks inside the colour, up to the longest text accepted; then refused for its length.
void BM_PaddedColourText(benchmark::State& state) {
  const std::string text = "RGBA(" + std::string(static_cast<size_t>(state.range(0)), ' ') + "1, 1, 1, 1)";
  for (auto _ : state) {
    try {
      benchmark::DoNotOptimize(G::GetColorFromString(text));
    } catch (const std::invalid_argument&) {
    }
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PaddedColourText)->RangeMultiplier(4)->Range(16, 240)->Arg(300'000)->Complexity();

void BM_ColourList(benchmark::State& state) {
  std::vector<Color> colours(static_cast<size_t>(state.range(0)), Color(0.25f, 0.5f, 0.75f, 1));
  const std::string text = G::GetStringFromColorArray(colours);
  for (auto _ : state) benchmark::DoNotOptimize(G::GetColorArrayFromString(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ColourList)->RangeMultiplier(4)->Range(1, 64)->Complexity();

void BM_IntegerList(benchmark::State& state) {
  std::vector<int> list(static_cast<size_t>(state.range(0)), 123);
  const std::string text = EncodeIntList(list);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeIntList(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_IntegerList)->RangeMultiplier(4)->Range(4, 1000)->Complexity();

void BM_BridgeList(benchmark::State& state) {
  std::vector<BridgeDetail> list(static_cast<size_t>(state.range(0)), BridgeDetail{BridgeType::Medium, 4, 2, 1});
  const std::string text = EncodeBridgeList(list);
  for (auto _ : state) benchmark::DoNotOptimize(DecodeBridgeList(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BridgeList)->RangeMultiplier(4)->Range(1, 400)->Complexity();

}  // namespace
