// The decoders' long fuzz run: `decoder_fuzz [seconds per decoder] [seed]` (defaults 60 and the
// time). Prints each decoder's count of texts; exits 1 at the first fault, with the text.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>

#include "support/DecoderFuzz.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 60;
  const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : static_cast<uint64_t>(std::time(nullptr));
  std::printf("decoder_fuzz: %.0f s per decoder, seed %llu\n", seconds, static_cast<unsigned long long>(seed));
  for (const auto& decoder : Testing::Fuzz::Decoders()) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                                  std::chrono::duration<double>(seconds));
    // Chunks with their own seeds, so a fault can be replayed from the seed printed.
    uint64_t chunks = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      const uint64_t chunkSeed = seed + chunks++;
      if (const auto fault = Testing::Fuzz::Run(decoder, chunkSeed, 10'000, deadline)) {
        std::printf("FAULT (chunk seed %llu): %s\n", static_cast<unsigned long long>(chunkSeed), fault->c_str());
        return 1;
      }
    }
    std::printf("%-14s about %llu texts, no fault\n", decoder.name, static_cast<unsigned long long>(chunks * 10'000));
  }
  return 0;
}
