#pragma once
// Seeded random numbers. The shared source serves every game draw; ShuffleRandom is the
// separate generator that only list shuffles use.
#include <cstdint>

namespace Platform {

/// A small fast generator (xoshiro128**) with reproducible draws on every platform.
class RandomGenerator {
 public:
  explicit RandomGenerator(uint64_t seed = 1) { Seed(seed); }
  void Seed(uint64_t seed);
  uint32_t NextU32();
  /// Whole number from [a, b); a when b <= a.
  int Range(int a, int b);
  /// Real number from [a, b], both ends included.
  float Range(float a, float b);
  /// Real number from [0, 1].
  float Value() { return Range(0.0f, 1.0f); }

 private:
  uint32_t s_[4];
};

/// The platform's shared random source.
class Random {
 public:
  static void Seed(uint64_t seed) { Shared().Seed(seed); }
  static int Range(int a, int b) { return Shared().Range(a, b); }
  static float Range(float a, float b) { return Shared().Range(a, b); }
  static float Value() { return Shared().Value(); }
  static RandomGenerator& Shared();
};

/// The process-wide generator behind list shuffles, seeded separately.
class ShuffleRandom {
 public:
  static void Seed(uint64_t seed) { Generator().Seed(seed); }
  static RandomGenerator& Generator();
};

}  // namespace Platform
