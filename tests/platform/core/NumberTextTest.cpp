#include <charconv>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/NumberText.h"

using namespace Platform;

namespace {

// The bits of two results, so that -0, nan and the last digit all count.
template <class T>
bool SameBits(T a, T b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <class T>
void ExpectParsesAsStandard(const std::string& text) {
  T mine = T(42), standard = T(42);
  const auto m = NumberText::Parse(text.data(), text.data() + text.size(), mine);
  const auto s = std::from_chars(text.data(), text.data() + text.size(), standard);
  EXPECT_EQ(m.ec, s.ec) << '"' << text << '"';
  EXPECT_EQ(m.ptr - text.data(), s.ptr - text.data()) << '"' << text << '"';
  if (!std::isnan(standard)) EXPECT_TRUE(SameBits(mine, standard)) << '"' << text << "\" read " << mine;
  else EXPECT_TRUE(std::isnan(mine)) << '"' << text << '"';
}

}  // namespace

// The browser's standard library has no floating-point from_chars: the helper must read every
// text as the desktop's did, out-of-range errors and where the number stops included.
TEST(NumberTextTest, ReadsEveryTextAsTheStandardLibraryDoes) {
  const std::vector<std::string> texts = {
      "0", "-0", "0.35", "1.5e3", "1E-5", "-2.25", "3.", ".5", "7x", "1e", "1e+", " 1", "+1", "",
      "-", "inf", "-inf", "infinity", "INF", "nan", "1e39", "-1e39", "1e-46", "1e400", "1e-400",
      "0e999", "0.000e-999", "1.17549435e-38", "1.4e-45", "340282346638528859811704183484516925440",
      "123456789012345678901234567890", "0x1p3", "1,5", "12.5.6", "9007199254740993",
  };
  for (const std::string& text : texts) {
    ExpectParsesAsStandard<float>(text);
    ExpectParsesAsStandard<double>(text);
  }
}

// What the database stores for a float: the shortest text that reads back, byte for byte as
// std::to_chars gave it (large whole floats are written exactly), so a saved value is the same
// number on every platform.
TEST(NumberTextTest, ShortestTextIsTheStandardShortest) {
  std::mt19937 bits(7);
  std::vector<float> values = {0.35f, 0.1f, 0.0f, -0.0f, 1e10f, 90282311680.0f, 3.4028235e38f, 1.4e-45f,
                             16777216.0f, 123.456f, 1e-5f, 0.001f, 100.0f, 1e15f, -2.5e-7f};
  for (int i = 0; i < 20000; ++i) {
    const uint32_t word = bits();
    float v;
    std::memcpy(&v, &word, sizeof v);
    if (std::isfinite(v)) values.push_back(v);
  }
  for (const float v : values) {
    char buffer[64];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v);
    ASSERT_EQ(ec, std::errc());
    const std::string mine = NumberText::Shortest(v);
    ASSERT_EQ(mine, std::string(buffer, end));
    float back = 0;
    NumberText::Parse(mine.data(), mine.data() + mine.size(), back);
    ASSERT_TRUE(SameBits(back, v)) << mine;
  }
}
