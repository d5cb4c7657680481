// `dumbbell-dash export-sounds DIR`: every sound the game makes, written out and measured as a
// player's ears would judge it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "support/TestEngine.h"

namespace {

// Runs the export command in a child process, then reads each WAV file back and holds its samples
// to limits on length, peak level, offset from zero and the fade at both ends. The table of
// longest durations doubles as the list of expected file names, so a new sound needs an entry
// there. A file the reader does not accept comes back with rate 0, which the rate check catches
// before its samples are used. A second test asks for a folder that cannot exist and expects
// status 1 and a message.
struct Wav {
  int rate = 0;
  std::vector<float> samples;
  // Samples equal frames only because the reader accepts mono alone. Rate 0, a rejected file,
  // gives 0 instead of a division by zero.
  float Seconds() const { return rate ? float(samples.size()) / rate : 0; }
};

Wav ReadWav(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  Wav wav;
  // The size test comes first, so that the fixed header offsets read here and below lie inside the
  // buffer.
  if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVEfmt ", 8) != 0) return wav;
  // Little-endian: bytes 44 AC make 0xAC44 = 44100. Without the cast to uint8_t, a low byte of
  // 0x80 or more could sign-extend over the high one.
  auto u16 = [&](size_t at) { return uint16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
  // Takes integer PCM, one channel, 16 bits, with the data chunk right after the format; a file
  // with another chunk between them is rejected.
  if (u16(20) != 1 || u16(22) != 1 || u16(34) != 16 || std::memcmp(bytes.data() + 36, "data", 4) != 0) return wav;
  wav.rate = static_cast<int>(u32(24));
  const size_t n = u32(40) / 2;
  // Stops at the end of the buffer even if the header promises more. A stored 16384 becomes 0.5.
  for (size_t i = 0; i < n && 44 + 2 * i + 1 < bytes.size(); ++i) wav.samples.push_back(int16_t(u16(44 + 2 * i)) / 32768.0f);
  return wav;
}

float Peak(const std::vector<float>& s, size_t from, size_t to) {
  float p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(s[i]));
  return p;
}

// How long each kind of sound may last for what it is used for.
const std::map<std::string, float> kLongest = {
    {"Coin", 0.3f},     {"GetCoin", 0.3f},  {"Bubble", 0.3f}, {"Click", 0.3f},     // pickups and taps
    {"Footstep", 0.15f}, {"Run", 0.6f},                                              // steps, the run loop
    {"Punch", 0.4f},    {"Kick", 0.45f},    {"Swing", 0.35f}, {"FailPunch", 0.4f}, {"BoxItem", 0.45f},
    {"Burst", 0.7f},    {"Yelling", 0.9f},  {"GetCoinJingle", 1.6f}};

TEST(ExportSoundsTest, EverySoundIsWrittenAndNoneClipsClicksOrDrifts) {
  Testing::TempDir dir;
  const auto out = dir.Path() / "sounds";
  const std::string command = std::string(DD_GAME_BINARY) + " export-sounds " + out.string() + " > /dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::vector<std::string> written;
  for (const auto& e : std::filesystem::directory_iterator(out)) written.push_back(e.path().stem().string());
  // Directory order is unspecified while the map runs by name, so the two lists compare only once
  // this one is sorted.
  std::sort(written.begin(), written.end());
  std::vector<std::string> expected;
  for (const auto& [name, longest] : kLongest) expected.push_back(name);
  EXPECT_EQ(written, expected);

  for (const auto& [name, longest] : kLongest) {
    SCOPED_TRACE(name);
    const Wav wav = ReadWav(out / (name + ".wav"));
    ASSERT_EQ(wav.rate, 44100);
    const auto& s = wav.samples;
    // 441 samples are 10 ms. This guards front() and back() below, and the start of the last
    // millisecond, which would wrap below zero on a sound shorter than that.
    ASSERT_GT(s.size(), 441u);
    EXPECT_LE(wav.Seconds(), longest);
    const float peak = Peak(s, 0, s.size());
    EXPECT_LT(peak, 0.98f) << "headroom below full scale";
    EXPECT_GT(peak, 0.25f) << "loud enough to hear";
    double sum = 0;
    for (float x : s) sum += x;
    EXPECT_LT(std::abs(sum / s.size()), 0.005) << "no DC offset";
    // No click: both ends fade over a few milliseconds, so the first and last millisecond stay
    // well below the sound's peak and the very first and last samples are silent.
    const size_t ms = 44;
    EXPECT_LT(std::abs(s.front()), 0.002f);
    EXPECT_LT(std::abs(s.back()), 0.002f);
    EXPECT_LT(Peak(s, 0, ms), 0.5f * peak) << "start";
    EXPECT_LT(Peak(s, s.size() - ms, s.size()), 0.5f * peak) << "end";
  }
}

TEST(ExportSoundsTest, AFolderThatCannotBeMadeIsReported) {
  Testing::TempDir dir;
  // A plain file in the place of the parent folder makes the creation fail whatever permissions
  // the user has.
  std::ofstream(dir.Path() / "file") << "x";
  const std::string command = std::string(DD_GAME_BINARY) + " export-sounds " + (dir.Path() / "file" / "sounds").string() + " 2> " +
                              (dir.Path() / "err").string();
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  std::ifstream err(dir.Path() / "err");
  std::string line;
  std::getline(err, line);
  EXPECT_NE(line.find("cannot make the folder"), std::string::npos) << line;
}

}  // namespace
