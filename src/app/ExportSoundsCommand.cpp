/*
 * Writes each clip of the library to its own WAV file, then one more file with the coin jingle
 * mixed from repeated plays of the coin clip. RunExportSounds makes the folder first, and the
 * helpers below it throw on a file that cannot be opened, which ends the export with status 1.
 */
#include "app/ExportSoundsCommand.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <vector>

#include "audio/SelvarinAudioManager.h"
#include "platform/audio/ClipLibrary.h"

namespace App {

namespace {

using SelvarinKit::Audio::SelvarinAudioManager;

// Writes sizeof(T) bytes, so callers name T explicitly: it sets the width of the header field.
template <typename T>
void Put(std::ofstream& out, T value) {
  out.write(reinterpret_cast<const char*>(&value), sizeof value);  // WAV is little-endian, like us
}

void WriteWav(const std::filesystem::path& file, const Platform::AudioClip& clip) {
  std::ofstream out(file, std::ios::binary);
  if (!out) throw std::runtime_error("cannot write " + file.string());
  // Two bytes for each 16-bit sample.
  const uint32_t bytes = static_cast<uint32_t>(clip.samples.size() * 2);
  out.write("RIFF", 4);
  // The RIFF size counts what follows it: 4 bytes of "WAVE", 24 of the format chunk, 8 of the data
  // chunk's header, then the samples.
  Put<uint32_t>(out, 36 + bytes);
  out.write("WAVEfmt ", 8);
  Put<uint32_t>(out, 16);
  Put<uint16_t>(out, 1);  // PCM
  Put<uint16_t>(out, 1);  // mono
  Put<uint32_t>(out, clip.sampleRate);
  Put<uint32_t>(out, clip.sampleRate * 2);
  Put<uint16_t>(out, 2);
  Put<uint16_t>(out, 16);
  out.write("data", 4);
  Put<uint32_t>(out, bytes);
  // Clamping first keeps the result within -32767 to 32767, so loud mixes flatten instead of
  // wrapping round.
  for (float s : clip.samples) Put<int16_t>(out, static_cast<int16_t>(std::lround(std::clamp(s, -1.0f, 1.0f) * 32767)));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

// The jingle as the manager plays it: a play every interval at a pitch one step higher, each
// pitch a change of speed, mixed as the sound device would.
Platform::AudioClip CoinJingle(const Platform::AudioClip& coin) {
  Platform::AudioClip mix{.name = "GetCoinJingle", .sampleRate = coin.sampleRate, .samples = {}};
  const int rate = coin.sampleRate;
  int plays = 0;
  while (plays * SelvarinAudioManager::kRepeatInterval <= SelvarinAudioManager::kCoinJingleSeconds) ++plays;
  // The last play is the fastest and so the shortest; its start plus its shortened length sets the
  // size of the mix. At least one play is counted, since play 0 starts at 0.
  const float lastPitch = 1 + (plays - 1) * SelvarinAudioManager::kRepeatPitchStep;
  mix.samples.assign(static_cast<size_t>(((plays - 1) * SelvarinAudioManager::kRepeatInterval + coin.Length() / lastPitch) * rate) + 2, 0.0f);
  for (int k = 0; k < plays; ++k) {
    const float pitch = 1 + k * SelvarinAudioManager::kRepeatPitchStep;
    const size_t start = static_cast<size_t>(std::lround(k * SelvarinAudioManager::kRepeatInterval * rate));
    for (size_t i = 0; start + i < mix.samples.size(); ++i) {
      // Reads the coin at a stretched position, blending two neighbours: at pitch 1.5, output
      // sample 3 falls at 4.5, halfway between samples 4 and 5.
      const float at = i * pitch;
      const size_t j = static_cast<size_t>(at);
      if (j + 1 >= coin.samples.size()) break;
      const float f = at - j;
      mix.samples[start + i] += coin.samples[j] * (1 - f) + coin.samples[j + 1] * f;
    }
  }
  return mix;
}

}  // namespace

int RunExportSounds(const AppOptions& options) {
  const std::filesystem::path& dir = options.exportSoundsDir;
  try {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot make the folder " + dir.string() + ": " + ec.message());
    const auto& library = Platform::ClipLibrary::Instance();
    for (const auto& clip : library.Clips()) WriteWav(dir / (clip->name + ".wav"), *clip);
    // The library must hold the coin clip, as the result of Find is used directly.
    WriteWav(dir / "GetCoinJingle.wav", CoinJingle(*library.Find(SelvarinAudioManager::kCoinJingle)));
    std::cout << "Wrote " << library.Clips().size() + 1 << " sounds to " << dir.string() << "\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "dumbbell-dash: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace App
