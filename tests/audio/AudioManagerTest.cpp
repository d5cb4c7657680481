// The sound-effect player on the engine's clock: what plays, in which order, at what pitch and
// volume, and that the mute switch silences all of it.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/SelvarinAudioManager.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/OpenALBackend.h"
#include "platform/audio/SoundSource.h"
#include "platform/core/Object.h"
#include "platform/core/Scene.h"
#include "support/TestEngine.h"

namespace {

using Platform::SoundSource;
using SelvarinKit::Audio::SelvarinAudioManager;
using SelvarinKit::Audio::Sound;

// Drives the sound manager frame by frame and reads the state of its sources: whether they play,
// at what pitch and at what volume. The fixture holds an audio system on the test engine and an
// empty scene; its tests make sources from named clips, give them to a manager, call it and move
// the clock on with RunFrames, counting 60 frames to the second. The last test sets up its own
// engine around a loopback mixer, to measure the sound that comes out instead of the state of the
// sources.
class AudioManagerTest : public Testing::EngineTest {
 protected:
  Platform::AudioSystem audio{GetEngine()};
  Platform::Scene& scene = EmptyScene();

  SoundSource& Source(const char* clip, float pitch = 1) {
    auto& s = scene.CreateObject(clip).AddComponent<SoundSource>(clip);
    s.SetPitch(pitch);
    return s;
  }
  SelvarinAudioManager& Manager(std::vector<Sound> sounds) {
    return scene.CreateObject("Audio").AddComponent<SelvarinAudioManager>(std::move(sounds));
  }
};

TEST_F(AudioManagerTest, APlayingSoundIsNotRestartedAndAnUnknownOneIsOnlyLogged) {
  SoundSource& coin = Source("Coin");
  auto& manager = Manager({{"Coin", {coin}}});
  manager.PlaySound("Coin", 1.5f);
  EXPECT_TRUE(coin.IsPlaying());
  EXPECT_FLOAT_EQ(coin.Pitch(), 1.5f);
  // Halfway through, a second request neither restarts it nor changes its pitch.
  const int length = static_cast<int>(std::ceil(coin.Clip()->Length() / 1.5f * 60));
  // `length` is the play's duration in frames, rounded up. Pitch 1.5 shortens it: a clip of 0.3 s
  // would last 0.2 s, about 12 frames.
  RunFrames(length / 2);
  manager.PlaySound("Coin", 2);
  EXPECT_FLOAT_EQ(coin.Pitch(), 1.5f);
  // Brings the total to length + 1 frames. Had the second request restarted the sound, it would
  // still be playing now.
  RunFrames(length - length / 2 + 1);
  EXPECT_FALSE(coin.IsPlaying()) << "it ended when the first play would";
  manager.PlaySound("Coin", 0);
  EXPECT_FLOAT_EQ(coin.Pitch(), 1.5f) << "0 keeps the pitch";
  // These four calls must return normally for a name the manager does not have; only
  // PlayRepeatedSound is expected to throw.
  manager.PlaySound("Nope");
  manager.StopSound("Nope");
  manager.StopSoundSlowly("Nope");
  manager.ChangeSoundPitch("Nope", 2);
  EXPECT_THROW(manager.PlayRepeatedSound("Nope", 0, 1), std::invalid_argument);
}

TEST_F(AudioManagerTest, VariantsPlayInOrderAndComeRoundAgain) {
  SoundSource* hits[3] = {&Source("Punch"), &Source("Kick"), &Source("Click")};
  auto& manager = Manager({{"Hit1", {*hits[0]}}, {"Hit2", {*hits[1]}}, {"Hit3", {*hits[2]}}});
  // Names are the prefix and a number from 1, so "Hit" with 3 covers Hit1 to Hit3. The fourth of
  // the five calls comes round to Hit1.
  for (int expected : {0, 1, 2, 0, 1}) {
    manager.PlaySoundInOrder("Hit", 3, 1);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(hits[i]->IsPlaying(), i == expected) << "call for variant " << expected + 1;
      // Stopped after each look, so the next call's result shows only what that call started.
      hits[i]->Stop();
    }
  }
}

TEST_F(AudioManagerTest, AFadeStopsTheSoundOverTwoSecondsAndLeavesItsVolumeAtOne) {
  SoundSource& run = Source("Run");
  // Looped, so that the stop at the end can come only from the fade and not from the clip running
  // out.
  run.SetLoop(true);
  auto& manager = Manager({{"Run", {run}}});
  manager.PlaySound("Run");
  manager.StopSoundSlowly("Run");
  // 60 of the fade's 120 frames bring the volume to 0.5. One frame is worth about 0.008, so the
  // tolerance allows some seven frames either way.
  RunFrames(60);
  EXPECT_TRUE(run.IsPlaying());
  EXPECT_NEAR(run.Volume(), 0.5f, 0.06f) << "halfway down after one second";
  // Makes 130 frames in all, ten more than the two seconds of the fade.
  RunFrames(70);
  EXPECT_FALSE(run.IsPlaying());
  EXPECT_FLOAT_EQ(run.Volume(), 1) << "the next play is at full volume";
}

TEST_F(AudioManagerTest, TheJingleRisesPlayByPlayAndPutsThePitchBack) {
  SoundSource* sources[3] = {&Source("GetCoin", 1.2f), &Source("GetCoin", 1.2f), &Source("GetCoin", 1.2f)};
  auto& manager = Manager({{"GetCoin", {*sources[0], *sources[1], *sources[2]}}});
  manager.PlayRepeatedSound("GetCoin", SelvarinAudioManager::kCoinJingleDelay, SelvarinAudioManager::kCoinJingleSeconds);
  // 17 frames are about 0.283 s, so the first play has to come later than that.
  RunFrames(17);
  for (auto* s : sources) EXPECT_FALSE(s->IsPlaying()) << "not before its delay";
  // Count the plays by watching each source start; note the pitch each one starts at.
  std::vector<float> pitches;
  bool wasPlaying[3] = {false, false, false};
  // Steps one frame at a time, because a start shows only as a change from stopped to playing. Two
  // seconds leave room for the delay and the jingle's 1.25 s.
  for (int frame = 0; frame < 120; ++frame) {
    RunFrames(1);
    for (int i = 0; i < 3; ++i) {
      const bool playing = sources[i]->IsPlaying();
      if (playing && !wasPlaying[i]) pitches.push_back(sources[i]->Pitch());
      wasPlaying[i] = playing;
    }
  }
  ASSERT_EQ(pitches.size(), 13u) << "about thirteen plays in 1.25 s";
  // The rise counts plays across all three sources, not per source: the first starts at 1.2 and
  // the thirteenth at 1.32.
  for (size_t k = 0; k < pitches.size(); ++k) EXPECT_NEAR(pitches[k], 1.2f + 0.01f * k, 1e-4f);
  for (auto* s : sources) EXPECT_FLOAT_EQ(s->Pitch(), 1.2f);
}

// Through the real mixer: with the mute switch on, the jingle plays and nobody hears it.
TEST(AudioManagerMute, TheMuteSwitchSilencesTheJingleUntilItIsSwitchedBack) {
  auto device = Platform::OpenALBackend::OpenLoopback(44100);
  if (!device) GTEST_SKIP() << "OpenAL has no loopback device here";
  // Taken before `device` is moved into the audio system, because the mixer can no longer be
  // reached through `device` after that.
  Platform::OpenALBackend& mixer = *device;
  Testing::TempDir dir;
  Testing::TestEngine engine(dir.Path());
  Platform::AudioSystem audio(engine.Engine(), std::move(device));
  Platform::Scene& scene = engine.EmptyScene();
  std::vector<Platform::Ref<SoundSource>> sources;
  for (int i = 0; i < 3; ++i) sources.emplace_back(scene.CreateObject("Coin").AddComponent<SoundSource>("GetCoin"));
  auto& manager = scene.CreateObject("Audio").AddComponent<SelvarinAudioManager>(std::vector<Sound>{{"GetCoin", sources}});
  std::vector<float> out(735 * 2);  // one frame of stereo at 44.1 kHz
  // 44100 / 60 = 735 samples per channel, so each engine step is matched by just as much rendered
  // sound and the two clocks stay together. Returns the largest magnitude over those frames.
  auto loudestFrame = [&](int frames) {
    float peak = 0;
    for (int f = 0; f < frames; ++f) {
      engine.RunFrames(1);
      mixer.Render(out.data(), 735);
      for (float s : out) peak = std::max(peak, std::abs(s));
    }
    return peak;
  };
  Platform::Audio::SetPaused(true);
  manager.PlayRepeatedSound("GetCoin", 0, SelvarinAudioManager::kCoinJingleSeconds);
  // Exactly zero, not just quiet. 90 frames are 1.5 s, which outlasts a jingle of 1.25 s begun
  // without delay.
  EXPECT_EQ(loudestFrame(90), 0.0f);
  EXPECT_TRUE(sources[0]->IsPlaying()) << "it did play, paused";
  Platform::Audio::SetPaused(false);
  manager.PlayRepeatedSound("GetCoin", 0, SelvarinAudioManager::kCoinJingleSeconds);
  // Half a second is enough here, as this jingle too begins without delay.
  EXPECT_GT(loudestFrame(30), 0.1f);
}

}  // namespace
