/*
 * Tests sound at three levels: the raw samples of each clip, the play state of sources on a
 * backend that only keeps time, and the output mixed by an OpenAL loopback device. Source tests
 * advance time by running engine frames, while the loopback test runs none and moves time on by
 * rendering samples. The ALSOFT_DRIVERS variable belongs to the whole process: the first test sets
 * it and the last removes it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/audio/AudioSystem.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/audio/OpenALBackend.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

using namespace Platform;

namespace {

// Root mean square. An empty range gives 0 instead of dividing by zero.
float Rms(const float* s, size_t n) {
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += double(s[i]) * s[i];
  return n ? static_cast<float>(std::sqrt(sum / n)) : 0.0f;
}

// Runs first in this program: OpenAL reads ALSOFT_DRIVERS once, when it starts up.
TEST(AudioDevice, WithoutASoundDeviceTheGameRunsSilentlyAndSaysSoOnce) {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  Testing::TempDir dir;
  const auto log = dir.Path() / "game.log";
  Debug::SetLogFile(log);
  Debug::SetEchoToStderr(false);
  // Two backends are made so that a message logged for each would show up twice in the exact text
  // comparison below.
  auto first = MakeDeviceAudioBackend();
  auto second = MakeDeviceAudioBackend();
  Debug::SetLogFile({});
  Debug::SetEchoToStderr(true);
  EXPECT_STREQ(first->Name(), "null");
  EXPECT_STREQ(second->Name(), "null");
  std::stringstream text;
  text << std::ifstream(log).rdbuf();
  EXPECT_EQ(text.str(), "No sound device: the game runs silently\n");
}

TEST(ClipLibrary, EverySoundIsShortShapedAndNeverSilent) {
  const char* names[] = {"Punch", "FailPunch", "Swing",   "Bubble", "Kick",    "Yelling", "Footstep",
                         "Run",   "Coin",      "GetCoin", "Burst",  "BoxItem", "Click"};
  const auto& library = ClipLibrary::Instance();
  // Together with the lookups this makes the list exact: a clip added to the library fails here
  // until its name is listed.
  EXPECT_EQ(library.Clips().size(), std::size(names));
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const AudioClip* clip = library.Find(name);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->sampleRate, 44100);
    EXPECT_GE(clip->Length(), 0.05f);
    EXPECT_LE(clip->Length(), 0.8f);
    const auto& s = clip->samples;
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::abs(x));
    EXPECT_GT(peak, 0.3f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_LT(std::abs(s.front()), 0.02f);  // no click at either end
    EXPECT_LT(std::abs(s.back()), 0.02f);
    const size_t half = s.size() / 2, quarter = s.size() / 4;
    EXPECT_GT(Rms(s.data(), s.size()), 0.02f);
    // With 12000 samples this compares 9000 to 11999 with 0 to 5999. RMS is a mean, so the unequal
    // lengths do not matter.
    EXPECT_LT(Rms(s.data() + s.size() - quarter, quarter), Rms(s.data(), half));  // it dies away
  }
  EXPECT_EQ(library.Find("Beep"), nullptr);
}

class SoundSourceTest : public Testing::EngineTest {
 protected:
  AudioSystem audio{GetEngine()};
  Scene& scene = EmptyScene();
  SoundSource& Source(const char* clip) { return scene.CreateObject(clip).AddComponent<SoundSource>(clip); }
  // Frames (1/60 s each) until the source stops, at most `limit`.
  int FramesUntilSilent(SoundSource& s, int limit = 600) {
    // A frame runs before each check, so a source that stops in the first frame gives 1. A result
    // of limit + 1 means it was still playing.
    for (int i = 1; i <= limit; ++i) {
      RunFrames(1);
      if (!s.IsPlaying()) return i;
    }
    return limit + 1;
  }
};

TEST_F(SoundSourceTest, NullBackEndKeepsTimeByLengthAndPitch) {
  EXPECT_STREQ(audio.Backend().Name(), "null");
  SoundSource& coin = Source("Coin");  // 0.28 s = 17 frames
  EXPECT_FALSE(coin.IsPlaying());
  coin.Play();
  EXPECT_TRUE(coin.IsPlaying());
  EXPECT_EQ(FramesUntilSilent(coin), 17);

  // Double pitch halves the time: 0.14 s is 8.4 frames, so it ends around the 9th.
  coin.SetPitch(2);
  coin.Play();
  EXPECT_NEAR(FramesUntilSilent(coin), 9, 1);

  coin.SetPitch(1);
  coin.SetLoop(true);
  coin.Play();
  // Nearly six times the clip's length, so only looping can keep it playing.
  RunFrames(100);
  EXPECT_TRUE(coin.IsPlaying());
  coin.Stop();
  EXPECT_FALSE(coin.IsPlaying());
  EXPECT_THROW(scene.CreateObject("Bad").AddComponent<SoundSource>("Beep"), std::invalid_argument);
}

TEST_F(SoundSourceTest, GlobalPauseFreezesSoundsThatStillCountAsPlaying) {
  SoundSource& yell = Source("Yelling");  // 0.7 s = 42 frames
  yell.Play();
  RunFrames(10);
  Audio::SetPaused(true);
  EXPECT_TRUE(Audio::IsPaused());
  SoundSource& late = Source("Click");
  late.Play();  // started during the pause: waits for it to end
  RunFrames(120);
  EXPECT_TRUE(yell.IsPlaying());
  EXPECT_TRUE(late.IsPlaying());
  Audio::SetPaused(false);
  // 42 - 10 = 32: the 120 paused frames used up none of the sound.
  EXPECT_EQ(FramesUntilSilent(yell), 32);
  EXPECT_FALSE(late.IsPlaying());
}

TEST_F(SoundSourceTest, InactiveSourcesStayQuietAndDeactivationStopsThem) {
  SoundSource& kick = Source("Kick");
  kick.GetObject().SetActive(false);
  kick.Play();
  EXPECT_FALSE(kick.IsPlaying());
  kick.GetObject().SetActive(true);
  kick.Play();
  EXPECT_TRUE(kick.IsPlaying());
  kick.GetObject().SetActive(false);
  EXPECT_FALSE(kick.IsPlaying());
  kick.GetObject().SetActive(true);
  kick.Play();
  // Destroyed while playing. Nothing is checked after the frame, because `kick` then refers to a
  // component that is gone.
  kick.GetObject().Destroy();
  RunFrames(1);  // the voice goes with it
}

// The real mixer, without a sound card: what is played is heard, what is paused or stopped is not.
TEST(OpenAL, LoopbackDeviceRendersWhatPlays) {
  unsetenv("ALSOFT_DRIVERS");
  auto device = OpenALBackend::OpenLoopback(44100);
  if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
  // Taken before the move below: the audio system then owns the backend, and this reference lasts
  // as long as it does.
  OpenALBackend& mixer = *device;
  Testing::TempDir dir;
  Testing::TestEngine engine(dir.Path());
  AudioSystem audio(engine.Engine(), std::move(device));
  SoundSource& punch = engine.EmptyScene().CreateObject("Fist").AddComponent<SoundSource>("Punch");
  // 4410 stereo frames are 0.1 s at 44100 Hz.
  std::vector<float> out(4410 * 2);
  auto loudness = [&] {
    mixer.Render(out.data(), 4410);
    return Rms(out.data(), out.size());
  };
  EXPECT_LT(loudness(), 1e-4f);
  punch.Play();
  EXPECT_GT(loudness(), 0.02f);
  Audio::SetPaused(true);
  EXPECT_LT(loudness(), 1e-4f);
  EXPECT_TRUE(punch.IsPlaying());
  Audio::SetPaused(false);
  // The limit is lower than after Play because this is a later tenth of a second of a clip that
  // dies away.
  EXPECT_GT(loudness(), 1e-3f);
  punch.Stop();
  EXPECT_FALSE(punch.IsPlaying());
  EXPECT_LT(loudness(), 1e-4f);
}

}  // namespace
