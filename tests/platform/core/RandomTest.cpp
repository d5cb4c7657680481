/*
 * Checks the bounds and repeatability of random numbers, first on separate generators, then on the
 * two shared ones that an engine seeds.
 */
#include <set>

#include "platform/core/Random.h"
#include "support/TestEngine.h"

using namespace Platform;

TEST(RandomTest, WholeNumbersExcludeTheUpperBoundRealsIncludeBoth) {
  RandomGenerator g(42);
  std::set<int> seen;
  float lo = 1, hi = 0;
  for (int i = 0; i < 20000; ++i) {
    const int n = g.Range(3, 7);
    ASSERT_GE(n, 3);
    ASSERT_LT(n, 7);
    seen.insert(n);
    const float f = g.Range(0.0f, 1.0f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.0f);
    lo = std::min(lo, f);
    hi = std::max(hi, f);
  }
  EXPECT_EQ(seen.size(), 4u);
  EXPECT_LT(lo, 0.001f);
  EXPECT_GT(hi, 0.999f);
  // An empty range gives its lower bound. Below zero, -3 to -1 can give only -3 or -2.
  EXPECT_EQ(g.Range(5, 5), 5);
  EXPECT_EQ(g.Range(-3, -1) < -1, true);
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
  RandomGenerator a(7), b(7), c(8);
  bool differs = false;
  for (int i = 0; i < 100; ++i) {
    const uint32_t x = a.NextU32();
    EXPECT_EQ(x, b.NextU32());
    differs |= x != c.NextU32();
  }
  EXPECT_TRUE(differs);
}

TEST(RandomTest, TheEngineSeedsBothGenerators) {
  Testing::TempDir dir;
  int first, firstShuffle;
  {
    // This engine is gone before the next is built, so equal draws show that construction seeds
    // both shared generators again.
    Testing::TestEngine e(dir.Path(), 99);
    first = Random::Range(0, 1000000);
    firstShuffle = ShuffleRandom::Generator().Range(0, 1000000);
  }
  Testing::TestEngine e(dir.Path(), 99);
  EXPECT_EQ(Random::Range(0, 1000000), first);
  EXPECT_EQ(ShuffleRandom::Generator().Range(0, 1000000), firstShuffle);
}
