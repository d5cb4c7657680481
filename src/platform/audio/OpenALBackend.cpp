/*
 * Plays clips through OpenAL, either on the default device or on a loopback device that mixes only
 * when Render is called. Both open functions build an Impl holding the device, the context, the
 * voices and the uploaded buffers, and hand it to the back end only once the context is current,
 * since the al calls act on the current context. A voice is an index into the source list, and
 * Play joins it to a buffer made on the clip's first use. One paused flag, shared by Play,
 * IsPlaying and SetPaused, keeps voices started during a pause frozen too.
 */
#include "platform/audio/OpenALBackend.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#else
// The browser's OpenAL has no extension header and no loopback device: these names only
// compile, and the extension is never found at run time.
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar*);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice*, ALCvoid*, ALCsizei);
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
#endif

#include "platform/core/Log.h"

namespace Platform {

struct OpenALBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Set only for a loopback device; null makes Render do nothing.
  LPALCRENDERSAMPLESSOFT render = nullptr;
  std::vector<ALuint> sources;  // by voice; 0 = free
  // Keyed by the clip's address, so a clip must stay in place with its samples unchanged once it
  // has been played.
  std::unordered_map<const AudioClip*, ALuint> buffers;
  bool paused = false;

  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      // Sources go before buffers, because OpenAL refuses to delete a buffer still attached to a
      // source.
      for (ALuint s : sources)
        if (s) alDeleteSources(1, &s);
      for (auto& [clip, b] : buffers) alDeleteBuffers(1, &b);
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // On failure the context, if any, stays in the struct for the destructor to release.
  bool Start(const ALCint* attributes) {
    context = alcCreateContext(device, attributes);
    if (!context || !alcMakeContextCurrent(context)) return false;
    alListener3f(AL_POSITION, 0, 0, 0);
    return true;
  }

  ALuint BufferOf(const AudioClip& clip) {
    auto it = buffers.find(&clip);
    if (it != buffers.end()) return it->second;
    std::vector<int16_t> pcm(clip.samples.size());
    // Samples are clamped before scaling so none overflows 16 bits: 0.5 becomes 16384, and both
    // 1.0 and 2.0 become 32767.
    for (size_t i = 0; i < pcm.size(); ++i)
      pcm[i] = static_cast<int16_t>(std::lround(std::clamp(clip.samples[i], -1.0f, 1.0f) * 32767.0f));
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate);
    buffers.emplace(&clip, b);
    return b;
  }
};

OpenALBackend::OpenALBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type that unique_ptr can delete.
OpenALBackend::~OpenALBackend() = default;

std::unique_ptr<OpenALBackend> OpenALBackend::OpenDefault() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device || !impl->Start(nullptr)) return nullptr;
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

std::unique_ptr<OpenALBackend> OpenALBackend::OpenLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !impl->render) return nullptr;
  impl->device = open(nullptr);
  // Key and value pairs ended by 0; stereo floats match the layout Render promises for its output.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, sampleRate, 0};
  if (!impl->device || !impl->Start(attributes)) return nullptr;
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(impl)));
}

void OpenALBackend::Render(float* out, int frames) {
  if (impl_->render) impl_->render(impl_->device, out, frames);
}

int OpenALBackend::CreateVoice() {
  ALuint s = 0;
  // Clears any earlier error, so the check below sees only this call's result.
  alGetError();
  alGenSources(1, &s);
  if (alGetError() != AL_NO_ERROR || !s) return -1;
  alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(s, AL_POSITION, 0, 0, 0);
  auto& v = impl_->sources;
  // Reuses the first freed slot, so other voices keep their numbers: with sources 5, 0, 7 the new
  // voice is 1.
  auto free = std::find(v.begin(), v.end(), 0u);
  if (free != v.end()) {
    *free = s;
    return static_cast<int>(free - v.begin());
  }
  v.push_back(s);
  return static_cast<int>(v.size() - 1);
}

void OpenALBackend::DestroyVoice(int voice) {
  ALuint& s = impl_->sources[voice];
  alSourceStop(s);
  alDeleteSources(1, &s);
  // Marks the slot free for CreateVoice and makes SetPaused skip it.
  s = 0;
}

void OpenALBackend::Play(int voice, const AudioClip& clip, float pitch, float volume, bool loop) {
  const ALuint s = impl_->sources[voice];
  // A source must not be playing or paused when its buffer is changed.
  alSourceStop(s);
  alSourcei(s, AL_BUFFER, static_cast<ALint>(impl_->BufferOf(clip)));
  alSourcef(s, AL_PITCH, pitch);
  alSourcef(s, AL_GAIN, volume);
  alSourcei(s, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcePlay(s);
  // Holds a sound started during a pause at its beginning until SetPaused(false) plays it.
  if (impl_->paused) alSourcePause(s);
}

void OpenALBackend::Stop(int voice) { alSourceStop(impl_->sources[voice]); }
void OpenALBackend::SetPitch(int voice, float pitch) { alSourcef(impl_->sources[voice], AL_PITCH, pitch); }
void OpenALBackend::SetVolume(int voice, float volume) { alSourcef(impl_->sources[voice], AL_GAIN, volume); }
void OpenALBackend::SetLoop(int voice, bool loop) {
  alSourcei(impl_->sources[voice], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

bool OpenALBackend::IsPlaying(int voice) const {
  ALint state = AL_STOPPED;
  alGetSourcei(impl_->sources[voice], AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || (state == AL_PAUSED && impl_->paused);
}

// Pausing the sources, not the device: it works the same on every device, loopback included.
void OpenALBackend::SetPaused(bool paused) {
  if (impl_->paused == paused) return;
  impl_->paused = paused;
  for (ALuint s : impl_->sources) {
    if (!s) continue;
    ALint state = AL_STOPPED;
    alGetSourcei(s, AL_SOURCE_STATE, &state);
    // Only sounding voices are paused and only paused ones resumed, so a voice that ended or was
    // stopped is not started again.
    if (paused && state == AL_PLAYING) alSourcePause(s);
    else if (!paused && state == AL_PAUSED) alSourcePlay(s);
  }
}

std::unique_ptr<AudioBackend> MakeDeviceAudioBackend() {
  if (auto device = OpenALBackend::OpenDefault()) return device;
  static bool told = false;
  if (!told) {
    told = true;
    Debug::Log("No sound device: the game runs silently");
  }
  return MakeNullAudioBackend();
}

}  // namespace Platform
