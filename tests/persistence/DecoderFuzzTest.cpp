// A short, seeded fuzz run per decoder of outside text (bench/persistence/decoder_fuzz runs longer).
#include <gtest/gtest.h>

#include "support/DecoderFuzz.h"

namespace {

// The parameter is an index into Decoders(), so each decoder runs as a test of its own and fails
// alone.
class DecoderFuzz : public ::testing::TestWithParam<size_t> {};

TEST_P(DecoderFuzz, DecodesOrRefusesPlainlyAndWhatItDecodesSurvivesItsOwnText) {
  const Testing::Fuzz::Decoder decoder = Testing::Fuzz::Decoders()[GetParam()];
  SCOPED_TRACE(decoder.name);
  // Seeds go in unmodified first, so one that throws is printed by itself.
  for (const std::string& seed : decoder.seeds) EXPECT_NO_THROW(decoder.decodeAndCheck(seed)) << seed;
  // Adding the index to a fixed number gives each decoder its own repeatable seed, 20262 for index
  // 2.
  const auto fault = Testing::Fuzz::Run(decoder, 20260 + GetParam(), 20000);
  EXPECT_FALSE(fault) << *fault;
}

INSTANTIATE_TEST_SUITE_P(EachDecoder, DecoderFuzz, ::testing::Range<size_t>(0, Testing::Fuzz::Decoders().size()),
                         [](const auto& info) {
                           std::string name = Testing::Fuzz::Decoders()[info.param].name;
                           // GoogleTest rejects spaces in parameter names.
                           for (char& c : name) if (c == ' ') c = '_';
                           return name;
                         });

}  // namespace
