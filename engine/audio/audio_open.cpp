#include "engine/audio/audio_open.h"

#include <SDL2/SDL_audio.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
}

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "binding/sound_touch_slots.h"
#include "binding/sw_resample_slots.h"
#include "engine/audio/audio_host.h"
#include "engine/audio/audio_math.h"
#include "engine/audio/audio_output.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"

namespace {

int ChannelCountOf(int64_t layout) {
  return slot::av_get_channel_layout_nb_channels(static_cast<uint64_t>(layout));
}

int64_t DefaultLayout(int channels) { return slot::av_get_default_channel_layout(channels); }

// Opens the device, trying fewer channels and then lower rates when SDL
// refuses. 0 after the last combination failed (logged).
SDL_AudioDeviceID OpenDeviceWithFallbacks(TAudioHost& host, const char* deviceName,
                                          SDL_AudioSpec& wanted, SDL_AudioSpec& obtained,
                                          int wantedChannels, int64_t& layout) {
  int rateIndex = SampleRateFallbackIndex(wanted.freq);
  for (;;) {
    const SDL_AudioDeviceID id =
        slot::SDL_OpenAudioDevice(deviceName, 0, &wanted, &obtained,
                                  SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id != 0) return id;
    GetLogger()->LogFmt(host.LogSender(), llWarning, "SDL_OpenAudio (%d channels, %d Hz): %s",
                        wanted.channels, wanted.freq, slot::SDL_GetError());
    wanted.channels = static_cast<Uint8>(NextChannelCount(wanted.channels));
    if (wanted.channels == 0) {
      wanted.freq = kSampleRateFallbacks[rateIndex--];
      wanted.channels = static_cast<Uint8>(wantedChannels);
      if (wanted.freq == 0) {
        host.LogError("No more combinations to try, audio open failed", true);
        return 0;
      }
    }
    layout = DefaultLayout(wanted.channels);
  }
}

}  // namespace

int AudioOpen(TAudioHost& host, TVideoState* is, int wantedChannels, TAudioParams& target,
              int wantedSampleRate, int64_t wantedChannelLayout) {
  if (const char* forced = std::getenv("SDL_AUDIO_CHANNELS")) {
    wantedChannels = std::atoi(forced);
    wantedChannelLayout = DefaultLayout(wantedChannels);
  }
  if (wantedChannelLayout == 0 || wantedChannels != ChannelCountOf(wantedChannelLayout)) {
    wantedChannelLayout = DefaultLayout(wantedChannels);
    wantedChannelLayout &= ~static_cast<int64_t>(AV_CH_LAYOUT_STEREO_DOWNMIX);
  }
  wantedChannels = ChannelCountOf(wantedChannelLayout);
  if (wantedSampleRate <= 0 || wantedChannels == 0) {
    host.LogError("Invalid sample rate or channel count!", true);
    return -1;
  }

  SDL_AudioSpec wanted{};
  wanted.freq = wantedSampleRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = static_cast<Uint8>(wantedChannels);
  wanted.silence = 0;
  wanted.samples = static_cast<Uint16>(AudioDeviceSamples(wantedSampleRate));
  wanted.callback = host.DeviceCallback();
  wanted.userdata = is;
  SDL_AudioSpec obtained{};

  TLockGuard sdlGuard(SDLLoader().RuntimeLock());
  const std::string deviceName = host.AudioDevice();
  const SDL_AudioDeviceID id =
      OpenDeviceWithFallbacks(host, deviceName.empty() ? nullptr : deviceName.c_str(), wanted,
                              obtained, wantedChannels, wantedChannelLayout);
  if (id == 0) return -1;

  if (obtained.format != AUDIO_S16SYS) {
    slot::SDL_CloseAudioDevice(id);
    char text[96];
    std::snprintf(text, sizeof(text), "SDL advised audio format %d is not supported!", obtained.format);
    host.LogError(text, true);
    return -1;
  }
  if (obtained.channels != wanted.channels) {
    wantedChannelLayout = DefaultLayout(obtained.channels);
    if (wantedChannelLayout == 0) {
      slot::SDL_CloseAudioDevice(id);
      char text[96];
      std::snprintf(text, sizeof(text), "SDL advised channel count %d is not supported!",
                    obtained.channels);
      host.LogError(text, true);
      return -1;
    }
  }

  TAudioParams params;
  params.Fmt = AV_SAMPLE_FMT_S16;
  params.Freq = obtained.freq;
  params.ChannelLayout = wantedChannelLayout;
  params.Channels = obtained.channels;
  params.FrameSize = slot::av_samples_get_buffer_size(nullptr, params.Channels, 1, params.Fmt, 1);
  params.BytesPerSec =
      slot::av_samples_get_buffer_size(nullptr, params.Channels, params.Freq, params.Fmt, 1);
  if (params.FrameSize <= 0 || params.BytesPerSec <= 0) {
    slot::SDL_CloseAudioDevice(id);
    host.LogError("av_samples_get_buffer_size failed", true);
    return -1;
  }
  target = params;

  host.SetAudioDeviceId(id);
  if (host.AudioDevice().empty()) {
    const std::vector<std::string> devices = SDLLoader().AudioDevices();
    if (!devices.empty()) host.SetAudioDevice(devices.front());
  }
  GetLogger()->LogFmt(host.LogSender(), llInfo, "Current audio device(#%d): %s",
                      static_cast<int>(id) - 1, host.AudioDevice().c_str());
  return static_cast<int>(obtained.size);
}

void InitAudioOutput(TVideoState* is, int hwBufSize) {
  is->AudioOut.HwBufSize = hwBufSize;
  is->AudioOut.Src = is->AudioOut.Tgt;
  is->AudioOut.Buf = nullptr;
  is->AudioOut.BufSize = 0;
  is->AudioOut.BufIndex = 0;
  is->AudioOut.WriteBufSize.store(0, std::memory_order_relaxed);
  is->AudioOut.DiffAvgCoef = AudioDiffAvgCoefficient();
  is->AudioOut.DiffAvgCount = 0;
  is->AudioOut.DiffCum = 0;
  is->AudioOut.DiffThreshold = static_cast<double>(hwBufSize) / is->AudioOut.Tgt.BytesPerSec;
  is->Visualisation.RingChannels.store(is->AudioOut.Tgt.Channels, std::memory_order_relaxed);
  is->Visualisation.RingRate.store(is->AudioOut.Tgt.Freq, std::memory_order_relaxed);
}

void CloseAudioOutput(TAudioHost& host, TVideoState* is) {
  {
    TLockGuard sdlGuard(SDLLoader().RuntimeLock());
    if (const uint32_t id = host.AudioDeviceId()) {
      // Returns once SDL's audio thread has stopped calling back.
      slot::SDL_CloseAudioDevice(id);
      host.SetAudioDeviceId(0);
    }
  }
  is->AudioOut.Buf = nullptr;
  is->AudioOut.BufSize = 0;
  is->AudioOut.BufIndex = 0;
  slot::av_freep(&is->AudioOut.Buf1);
  is->AudioOut.Buf1Size = 0;
  slot::av_freep(&is->AudioOut.SoundTouchBuf);
  is->AudioOut.SoundTouchBufSize = 0;
  slot::av_freep(&is->AudioOut.SoundTouchFloatBuf);
  is->AudioOut.SoundTouchFloatBufSize = 0;
  if (is->AudioOut.SwrCtx) slot::swr_free(&is->AudioOut.SwrCtx);
  if (is->AudioOut.SoundTouch) {
    slot::soundtouch_destroyInstance(is->AudioOut.SoundTouch);
    is->AudioOut.SoundTouch = nullptr;
  }
  is->AudioOut.SoundTouchChannels = 0;
  is->AudioOut.SoundTouchSampleRate = 0;
  is->AudioOut.SoundTouchTempo = 1.0;
  is->AudioOut.SoundTouchPitch = 1.0f;
}
