/*
 * Synthesises the sound effects from oscillators, noise and filters, then serves them by name.
 * Each recipe hands Render a function that holds its own generators; Render calls it once per
 * sample in time order, because phases and filter memories move on by one sample per call. The
 * noise seeds are fixed, so a build makes the same clips on every run. The library's constructor
 * runs the recipes once and the clips stay unchanged afterwards.
 */
#include "platform/audio/ClipLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>

namespace Platform {

namespace {

constexpr int kRate = 44100;
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Its own generator: making the sounds must not move the game's random draws.
struct Noise {
  // Must start non-zero: the shifts and xors turn zero into zero, and the output would stick at
  // -1.
  uint32_t state;
  float Next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Dividing by 2^31 spreads the 32-bit state over about -1 to 1; a state of 0x80000000 gives 0.
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

struct LowPass {
  float y = 0;
  float Run(float x, float cutoff) {
    // The share of the gap to the input closed in one sample. A 600 Hz cutoff gives about 0.082;
    // any positive cutoff stays between 0 and 1, so the output cannot overshoot.
    const float a = 1.0f - std::exp(-kTwoPi * cutoff / kRate);
    return y += a * (x - y);
  }
};

// Chamberlin state-variable filter; `damping` 2 = very wide, 0.1 = ringing.
struct BandPass {
  float low = 0, band = 0;
  float Run(float x, float centre, float damping) {
    // The cap of 7350 Hz holds f at 2 * sin(30 degrees) = 1 or less, since this filter form turns
    // unstable as f grows.
    const float f = 2.0f * std::sin(std::numbers::pi_v<float> * std::min(centre, kRate / 6.0f) / kRate);
    low += f * band;
    const float high = x - low - damping * band;
    band += f * high;
    return band;
  }
};

struct Sine {
  float phase = 0;
  float Run(float frequency) {
    phase += kTwoPi * frequency / kRate;
    // Keeps the phase small so that float steps stay precise. One subtraction is enough while the
    // frequency is below the sample rate.
    if (phase > kTwoPi) phase -= kTwoPi;
    return std::sin(phase);
  }
};

// Linear attack, exponential decay.
float Hit(float t, float attack, float decay) {
  // Silence before zero lets a caller delay a hit by passing `t - offset`.
  if (t < 0) return 0;
  return t < attack ? t / attack : std::exp(-(t - attack) / decay);
}

// Rises and falls smoothly over `length` seconds.
float Swell(float t, float length) {
  if (t < 0 || t > length) return 0;
  const float s = std::sin(std::numbers::pi_v<float> * t / length);
  return s * s;
}

// Covers about 63% of the way after `time` seconds: from 140 to 45 with 0.03, the value at 0.03 s
// is 45 + 95 * 0.37, about 80.
float Sweep(float t, float from, float to, float time) { return to + (from - to) * std::exp(-t / time); }

using Voice = std::function<float(float t)>;

// Renders a voice, removes any DC offset, softens both ends and scales to `peak`.
std::unique_ptr<AudioClip> Render(const char* name, float seconds, float peak, const Voice& voice) {
  auto clip = std::make_unique<AudioClip>();
  clip->name = name;
  clip->sampleRate = kRate;
  const int n = static_cast<int>(seconds * kRate);
  clip->samples.resize(n);
  float lowIn = 0, lowOut = 0;
  for (int i = 0; i < n; ++i) {
    const float x = voice(static_cast<float>(i) / kRate);
    // One-pole high-pass at about 20 Hz.
    lowOut = 0.997f * (lowOut + x - lowIn);
    lowIn = x;
    clip->samples[i] = lowOut;
  }
  // Raised-cosine fades: 3 ms in keeps a hit sharp without the click of a sudden start.
  const int fadeIn = 3 * kRate / 1000, fadeOut = kRate / 100;
  // Zero at i = 0 and one half midway. The fade-out counts back from the end, so both the first
  // and the last sample become exactly 0 and loops join without a jump.
  auto ease = [](int i, int length) { return 0.5f - 0.5f * std::cos(std::numbers::pi_v<float> * i / length); };
  for (int i = 0; i < std::min(fadeIn, n); ++i) clip->samples[i] *= ease(i, fadeIn);
  for (int i = 0; i < std::min(fadeOut, n); ++i) clip->samples[n - 1 - i] *= ease(i, fadeOut);
  float top = 0;
  // Measured after the fades, so the loudest sample ends at `peak`. A silent clip skips the
  // scaling, which would divide by zero.
  for (float s : clip->samples) top = std::max(top, std::abs(s));
  if (top > 0)
    for (float& s : clip->samples) s *= peak / top;
  return clip;
}

std::unique_ptr<AudioClip> Punch() {
  Noise noise{0x1234567u};
  Sine body;
  BandPass smack;
  LowPass thud;
  // The generators are captured by copy and the lambda is mutable, so their state carries over
  // from one sample to the next inside the voice.
  return Render("Punch", 0.28f, 0.9f, [=](float t) mutable {
    const float n = noise.Next();
    float x = body.Run(Sweep(t, 140, 45, 0.03f)) * Hit(t, 0.002f, 0.07f);
    x += smack.Run(n, 1600, 1.2f) * Hit(t, 0.0005f, 0.015f) * 1.4f;
    x += thud.Run(n, 600) * Hit(t, 0.001f, 0.04f) * 1.5f;
    // tanh rounds off the summed layers where they exceed 1 instead of clipping them hard.
    return std::tanh(1.6f * x);
  });
}

// A whoosh: noise through a band that sweeps up and back down while the air swells.
std::unique_ptr<AudioClip> Whoosh(const char* name, float length, float low, float high, uint32_t seed) {
  Noise noise{seed};
  BandPass band;
  LowPass air, soften;
  return Render(name, length, 0.75f, [=](float t) mutable {
    const float n = noise.Next();
    // Half a sine over the clip: with 450, 1900 and 0.3 s, the centre climbs to 1900 Hz at 0.15 s
    // and is back at 450 Hz by the end.
    const float centre = low + (high - low) * std::sin(std::numbers::pi_v<float> * std::min(t / length, 1.0f));
    const float x = soften.Run(band.Run(n, centre, 0.5f), centre * 1.5f) + 0.3f * air.Run(n, 400);
    return x * Swell(t, length);
  });
}

std::unique_ptr<AudioClip> Bubble() {
  Sine a, b;
  return Render("Bubble", 0.17f, 0.8f, [=](float t) mutable {
    // Bubbles rise in pitch as they pop.
    float x = a.Run(320 * std::exp(18 * std::min(t, 0.08f))) * Hit(t, 0.003f, 0.03f);
    const float t2 = t - 0.055f;
    // The second oscillator first runs 55 ms in, so it starts from phase 0. Its rise, like the
    // first one's, is held after 0.08 s, as the exponential would otherwise run away.
    if (t2 > 0) x += 0.7f * b.Run(480 * std::exp(16 * std::min(t2, 0.08f))) * Hit(t2, 0.003f, 0.03f);
    return x;
  });
}

std::unique_ptr<AudioClip> Kick() {
  Noise noise{0xbeef01u};
  Sine body;
  BandPass click;
  LowPass boot;
  return Render("Kick", 0.36f, 0.9f, [=](float t) mutable {
    const float n = noise.Next();
    float x = body.Run(Sweep(t, 170, 40, 0.045f)) * Hit(t, 0.002f, 0.12f) * 1.2f;
    x += click.Run(n, 2600, 1.0f) * Hit(t, 0.0003f, 0.008f);
    x += boot.Run(n, 300) * Hit(t, 0.002f, 0.08f) * 2.0f;
    return std::tanh(2.0f * x);
  });
}

// A cartoon "aah!": a gliding voice through three vowel formants.
std::unique_ptr<AudioClip> Yelling() {
  float phase = 0;
  BandPass f1, f2, f3;
  constexpr float kLength = 0.7f;
  return Render("Yelling", kLength, 0.8f, [=](float t) mutable {
    const float vibrato = 1.0f + 0.04f * std::sin(kTwoPi * 5.5f * t) * std::min(t / 0.15f, 1.0f);
    const float pitch = Sweep(t, 520, 290, 0.35f) * vibrato;
    phase += kTwoPi * pitch / kRate;
    // Taking off 64 whole turns leaves sin(k * phase) the same for every whole k and keeps the
    // phase small.
    if (phase > kTwoPi * 64) phase -= kTwoPi * 64;
    float source = 0;
    // Harmonics at 1/k strength approximate a sawtooth, giving the formant filters something to
    // shape. The 14th stays below about 7.6 kHz, well under half the sample rate, so nothing folds
    // back.
    for (int k = 1; k <= 14; ++k) source += std::sin(k * phase) / k;
    const float x = f1.Run(source, 820, 0.25f) + 0.6f * f2.Run(source, 1200, 0.2f) + 0.25f * f3.Run(source, 2800, 0.15f);
    const float attack = std::min(t / 0.04f, 1.0f);
    // Falls from 1 at 0.4 s to 0 at 0.7 s and is squared below, so at 0.55 s the level is already
    // a quarter.
    const float release = std::clamp((kLength - t) / 0.3f, 0.0f, 1.0f);
    return x * attack * release * release;
  });
}

float Step(Noise& noise, LowPass& soft, Sine& low, float t, float cutoff) {
  const float n = noise.Next();
  return soft.Run(n, cutoff) * Hit(t, 0.001f, 0.02f) * 2.0f + 0.5f * low.Run(85) * Hit(t, 0.002f, 0.025f);
}

std::unique_ptr<AudioClip> Footstep() {
  Noise noise{0xf00du};
  LowPass soft;
  Sine low;
  return Render("Footstep", 0.09f, 0.6f, [=](float t) mutable { return Step(noise, soft, low, t, 900); });
}

// Two steps; loops cleanly because each has died away before the next begins.
std::unique_ptr<AudioClip> Run() {
  Noise noise{0xf00d2u};
  LowPass soft1, soft2;
  Sine low1, low2;
  return Render("Run", 0.5f, 0.55f, [=](float t) mutable {
    // The second step stays silent until 0.25 s, half the clip, so looping keeps the steps evenly
    // spaced.
    return Step(noise, soft1, low1, t, 900) + 0.8f * Step(noise, soft2, low2, t - 0.25f, 1100);
  });
}

float Bell(Sine& a, Sine& b, Sine& c, float f, float t, float decay) {
  // One envelope covers all three partials. Each needs its own oscillator, because a shared phase
  // would be advanced at several rates.
  return (a.Run(f) + 0.3f * b.Run(2 * f) + 0.12f * c.Run(3 * f)) * Hit(t, 0.002f, decay);
}

// The classic two-note coin: B5 then E6, short enough for a pickup.
std::unique_ptr<AudioClip> Coin() {
  Sine a1, b1, c1, a2, b2, c2;
  return Render("Coin", 0.28f, 0.7f, [=](float t) mutable {
    // The notes overlap: the first fades to nothing between 0.07 and 0.08 s while the second is
    // already sounding.
    float x = t < 0.08f ? Bell(a1, b1, c1, 987.8f, t, 0.2f) * std::min((0.08f - t) / 0.01f, 1.0f) : 0.0f;
    if (t >= 0.07f) x += Bell(a2, b2, c2, 1318.5f, t - 0.07f, 0.07f);
    return x;
  });
}

std::unique_ptr<AudioClip> GetCoin() {
  Sine a1, b1, c1, a2, b2, c2;
  return Render("GetCoin", 0.25f, 0.65f, [=](float t) mutable {
    return Bell(a1, b1, c1, 1760, t, 0.05f) + 0.8f * Bell(a2, b2, c2, 2637, t - 0.04f, 0.06f);
  });
}

std::unique_ptr<AudioClip> Burst() {
  Noise noise{0xb005u};
  LowPass blast, blast2;
  Sine boom;
  return Render("Burst", 0.6f, 0.9f, [=](float t) mutable {
    const float cutoff = Sweep(t, 5000, 200, 0.1f);
    // Two low-passes in series with one cutoff cut the highs more steeply than a single one. The
    // cutoff drops from 5000 Hz to about 1970 Hz by 0.1 s.
    float x = blast2.Run(blast.Run(noise.Next(), cutoff), cutoff) * Hit(t, 0.002f, 0.15f) * 3.0f;
    x += boom.Run(Sweep(t, 75, 35, 0.08f)) * Hit(t, 0.003f, 0.1f);
    return std::tanh(1.8f * x);
  });
}

// A wooden box giving way: a knock and a few cracks.
std::unique_ptr<AudioClip> BoxItem() {
  Noise noise{0xb0c5u};
  BandPass cracks[4];
  Sine knock;
  constexpr float kAt[4] = {0.0f, 0.03f, 0.07f, 0.12f};
  constexpr float kPitch[4] = {900, 1400, 700, 1100};
  return Render("BoxItem", 0.35f, 0.85f, [=](float t) mutable {
    const float n = noise.Next();
    float x = knock.Run(Sweep(t, 260, 200, 0.05f)) * Hit(t, 0.001f, 0.04f);
    // All four filters run from the first sample, so each is already ringing when its envelope
    // opens. Strengths fall 1, 0.82, 0.64, 0.46.
    for (int i = 0; i < 4; ++i) x += cracks[i].Run(n, kPitch[i], 0.3f) * Hit(t - kAt[i], 0.0005f, 0.02f) * (1.0f - 0.18f * i);
    return x;
  });
}

std::unique_ptr<AudioClip> Click() {
  Noise noise{0xc1cu};
  Sine tone;
  float last = 0;
  return Render("Click", 0.06f, 0.5f, [=](float t) mutable {
    const float n = noise.Next();
    // The difference of neighbouring noise samples favours high frequencies, which makes the tick
    // bright.
    const float tick = (n - last) * Hit(t, 0.0002f, 0.002f) * 0.3f;
    last = n;
    return tone.Run(Sweep(t, 2200, 1700, 0.01f)) * Hit(t, 0.0005f, 0.008f) + tick;
  });
}

}  // namespace

ClipLibrary::ClipLibrary() {
  clips_.push_back(Punch());
  clips_.push_back(Whoosh("FailPunch", 0.3f, 450, 1900, 0x5a11u));
  clips_.push_back(Whoosh("Swing", 0.22f, 700, 2600, 0x5a12u));
  clips_.push_back(Bubble());
  clips_.push_back(Kick());
  clips_.push_back(Yelling());
  clips_.push_back(Footstep());
  clips_.push_back(Run());
  clips_.push_back(Coin());
  clips_.push_back(GetCoin());
  clips_.push_back(Burst());
  clips_.push_back(BoxItem());
  clips_.push_back(Click());
}

const ClipLibrary& ClipLibrary::Instance() {
  // A function-local static is built once even if several threads make the first call.
  static const ClipLibrary library;
  return library;
}

const AudioClip* ClipLibrary::Find(std::string_view name) const {
  // Names must match exactly. The returned pointer stays good for the library's life, so it can
  // also serve as a key for the clip.
  for (const auto& c : clips_)
    if (c->name == name) return c.get();
  return nullptr;
}

}  // namespace Platform
