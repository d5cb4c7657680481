/*
 * Expands a 64-bit seed into four state words, steps them with xor, shift and rotation, and scales
 * each draw to a range. The shared and shuffle generators keep separate state, so shuffling does
 * not shift the other draws.
 */
#include "platform/core/Random.h"

namespace Platform {

namespace {
uint64_t SplitMix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}
uint32_t Rotl(uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
}  // namespace

void RandomGenerator::Seed(uint64_t seed) {
  uint64_t x = seed;
  const uint64_t a = SplitMix(x), b = SplitMix(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would stay zero for ever under xor and rotation.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t RandomGenerator::NextU32() {
  const uint32_t result = Rotl(s_[1] * 5, 7) * 9;
  const uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = Rotl(s_[3], 11);
  return result;
}

int RandomGenerator::Range(int a, int b) {
  if (b <= a) return a;
  // The subtraction is done in 64 bits because b - a can overflow an int, as with INT_MIN and
  // INT_MAX.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
  // Multiply-shift keeps the draw unbiased enough for game use and branch-free.
  const uint64_t r = (static_cast<uint64_t>(NextU32()) * span) >> 32;
  // Range(0, 6) with a draw of 0x80000000 gives 3, the middle of the span.
  return static_cast<int>(a + static_cast<int64_t>(r));
}

float RandomGenerator::Range(float a, float b) {
  // 24 random bits over 2^24 - 1 so both ends can come up.
  const float unit = static_cast<float>(NextU32() >> 8) / 16777215.0f;
  return a + (b - a) * unit;
}

RandomGenerator& Random::Shared() {
  // The fixed seed repeats the same sequence in each run until Seed is called.
  static RandomGenerator generator(1);
  return generator;
}

RandomGenerator& ShuffleRandom::Generator() {
  static RandomGenerator generator(0x5eed5eedULL);
  return generator;
}

}  // namespace Platform
