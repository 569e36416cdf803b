#include "sdlout/audio_visualisation.h"

#include <SDL2/SDL.h>

#include <climits>
#include <cmath>
#include <cstdint>

extern "C" {
#include <libavcodec/avfft.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/player_types.h"
#include "engine/video_state.h"
#include "logging/logger.h"
#include "sdlout/sdl_texture.h"

namespace {

constexpr int kRing = kSampleArraySize;

int Wrap(int64_t index) {
  const int64_t r = index % kRing;
  return static_cast<int>(r < 0 ? r + kRing : r);
}

int16_t Sample(const TVideoState& is, int index) {
  return is.SampleArray[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

// Where the drawing starts in the ring: the samples the device is playing
// now, moved back far enough that `dataUsed` samples per channel fit.
int PlayingStart(const TVideoState& is, int channels, int dataUsed,
                 const TAudioDisplayParams& params) {
  int64_t delay = is.AudioWriteBufSize.load(std::memory_order_relaxed) / (2 * channels);
  if (params.LastAudioCallbackTime != 0) {
    const int64_t now = params.Now != 0 ? params.Now : slot::av_gettime_relative();
    delay -= (now - params.LastAudioCallbackTime) * is.AudioTgt.Freq / 1000000;
  }
  delay += 2 * dataUsed;
  if (delay < dataUsed) delay = dataUsed;
  return Wrap(is.SampleArrayIndex.load(std::memory_order_relaxed) - delay * channels);
}

// The waves start at a rising zero crossing close before `start`, so that a
// steady tone stands still on the screen.
int RisingZeroCrossing(const TVideoState& is, int start, int channels) {
  int best = INT_MIN;
  int chosen = start;
  for (int i = 0; i < 1000; i += channels) {
    const int idx = Wrap(static_cast<int64_t>(start) + kRing - i);
    const int a = Sample(is, idx);
    const int b = Sample(is, Wrap(idx + 4 * channels));
    const int c = Sample(is, Wrap(idx + 5 * channels));
    const int d = Sample(is, Wrap(idx + 9 * channels));
    const int score = a - d;
    if (best < score && (b ^ c) < 0) {
      best = score;
      chosen = idx;
    }
  }
  return chosen;
}

void SetDrawColor(SDL_Renderer* renderer, TRGBColor color) {
  slot::SDL_SetRenderDrawColor(renderer, color.R, color.G, color.B, 255);
}

void DrawWaves(const TVideoState& is, int start, int channels, int width, int height,
               const TAudioDisplayParams& params) {
  SetDrawColor(params.Renderer, params.WaveColor);
  const int h = height / channels;
  const int h2 = h * 9 / 20;
  for (int ch = 0; ch < channels; ++ch) {
    int i = Wrap(static_cast<int64_t>(start) + ch);
    const int y1 = ch * h + h / 2;
    for (int x = 0; x < width; ++x) {
      int y = (Sample(is, i) * h2) >> 15;
      int ys = y1;
      if (y < 0) {
        y = -y;
        ys = y1 - y;
      }
      FillRectangle(params.Renderer, params.RenderLock, x, ys, 1, y);
      i += channels;
      if (i >= kRing) i -= kRing;
    }
  }
  SetDrawColor(params.Renderer, params.SeparatorColor);
  for (int ch = 1; ch < channels; ++ch)
    FillRectangle(params.Renderer, params.RenderLock, 0, ch * h, width, 1);
}

// Makes sure the transform and its buffer fit `bits`. False when either is
// missing afterwards.
bool PrepareTransform(TVideoState& is, int bits, int nbFreq) {
  if (bits != is.RdftBits) {
    slot::av_rdft_end(is.RdftContext);
    slot::av_free(is.RdftData);
    is.RdftData = nullptr;
    is.RdftContext = slot::av_rdft_init(bits, DFT_R2C);
    is.RdftBits = bits;
    if (nbFreq < 134217727)
      is.RdftData = static_cast<float*>(slot::av_malloc(static_cast<size_t>(nbFreq) * 16));
  }
  return is.RdftContext && is.RdftData;
}

int Magnitude(double f, float re, float im) {
  const long v = std::lrint(std::sqrt(f * std::hypot(static_cast<double>(re), im)));
  return v > 255 ? 255 : static_cast<int>(v);
}

void DrawSpectrogramColumn(TVideoState& is, SDL_Texture* texture, int start, int channels,
                           int displayChannels, int nbFreq, int height) {
  float* data[2] = {is.RdftData, is.RdftData + 2 * nbFreq};
  for (int ch = 0; ch < displayChannels; ++ch) {
    int i = Wrap(static_cast<int64_t>(start) + ch);
    for (int x = 0; x < 2 * nbFreq; ++x) {
      const double w = (x - nbFreq) * (1.0 / nbFreq);
      data[ch][x] = static_cast<float>(Sample(is, i) * (1.0 - w * w));
      i += channels;
      if (i >= kRing) i -= kRing;
    }
    slot::av_rdft_calc(is.RdftContext, data[ch]);
  }
  const SDL_Rect column{is.XPos, 0, 1, height};
  void* pixels = nullptr;
  int pitch = 0;
  if (slot::SDL_LockTexture(texture, &column, &pixels, &pitch) != 0) return;
  // Low frequencies at the bottom: row height - 1 takes the first bin.
  uint8_t* p = static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(pitch) * height;
  const double f = 1.0 / std::sqrt(static_cast<double>(nbFreq));
  for (int y = 0; y < height; ++y) {
    const int a = Magnitude(f, data[0][2 * y], data[0][2 * y + 1]);
    const int b = displayChannels == 2 ? Magnitude(f, data[1][2 * y], data[1][2 * y + 1]) : a;
    p -= pitch;
    *reinterpret_cast<uint32_t*>(p) =
        static_cast<uint32_t>((a << 16) + (b << 8) + ((a + b) >> 1));
  }
  slot::SDL_UnlockTexture(texture);
}

}  // namespace

int RdftBitsForHeight(int height) {
  int bits = 1;
  while ((1LL << bits) < 2LL * height) ++bits;
  return bits;
}

void DisplayAudio(TVideoState& is, SDL_Texture*& visTexture, const TAudioDisplayParams& params) {
  const int width = is.Width.load(std::memory_order_relaxed);
  const int height = is.Height.load(std::memory_order_relaxed);
  const int showMode = is.ShowMode.load(std::memory_order_relaxed);
  if (height < 5 || width <= 0 || showMode == smNone) return;
  const int rdftBits = RdftBitsForHeight(height);
  const int nbFreq = 1 << (rdftBits - 1);
  const int channels = is.AudioTgt.Channels > 0 ? is.AudioTgt.Channels : 1;
  const bool paused = is.Paused.load(std::memory_order_relaxed) != 0;

  int start;
  if (!paused) {
    const int dataUsed = showMode == smWaves ? width : 2 * nbFreq;
    start = PlayingStart(is, channels, dataUsed, params);
    if (showMode == smWaves) start = RisingZeroCrossing(is, start, channels);
    is.LastIStart = start;
  } else {
    start = is.LastIStart;
  }

  if (showMode == smWaves) {
    DrawWaves(is, start, channels, width, height, params);
    return;
  }

  if (ReallocTexture(params.Renderer, visTexture, SDL_PIXELFORMAT_ARGB8888, width, height,
                     SDL_BLENDMODE_NONE, true, params.Sender) < 0) {
    return;
  }
  // A narrower window leaves the column past the new right edge.
  if (is.XPos >= width || is.XPos < 0) is.XPos = 0;
  const int displayChannels = channels < 2 ? channels : 2;
  if (!PrepareTransform(is, rdftBits, nbFreq)) {
    GetLogger()->Log(nullptr, llError,
                     "Failed to allocate buffers for RDFT, switching to waves display");
    is.ShowMode.store(smWaves, std::memory_order_relaxed);
  } else {
    DrawSpectrogramColumn(is, visTexture, start, channels, displayChannels, nbFreq, height);
    slot::SDL_RenderCopy(params.Renderer, visTexture, nullptr, nullptr);
  }
  if (!paused && ++is.XPos >= width) is.XPos = 0;
}
