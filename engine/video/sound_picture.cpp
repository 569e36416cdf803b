#include "engine/video/sound_picture.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avfft.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_util_slots.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"
#include "mediasuite/player.h"

namespace {

constexpr int kRing = kSampleArraySize;

int Wrap(int64_t index) {
  // The remainder keeps the sign of a negative index, so -3 becomes kRing - 3.
  const int64_t r = index % kRing;
  return static_cast<int>(r < 0 ? r + kRing : r);
}

int16_t Sample(const TVideoState& is, int index) {
  return is.Visualisation.SampleArray[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

// Where the drawing starts in the ring: the samples the device is playing
// now, moved back far enough that `dataUsed` samples per channel fit.
int PlayingStart(const TVideoState& is, int channels, int dataUsed, int64_t lastCallbackTime,
                 int64_t now) {
  int64_t delay = is.AudioOut.WriteBufSize.load(std::memory_order_relaxed) / (2 * channels);
  if (lastCallbackTime != 0) {
    if (now == 0) now = slot::av_gettime_relative();
    delay -= (now - lastCallbackTime) * is.Visualisation.RingRate.load(std::memory_order_relaxed) /
             1000000;
  }
  delay += 2 * dataUsed;
  if (delay < dataUsed) delay = dataUsed;
  return Wrap(is.Visualisation.SampleArrayIndex.load(std::memory_order_relaxed) - delay * channels);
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
    // Of the positions up to 1000 samples back, the one with the largest drop from a to d wins,
    // provided b and c differ in sign: 3000, 400, -200, -2800 scores 5800. With no sign change, as
    // in silence, start is kept.
    const int score = a - d;
    if (best < score && (b ^ c) < 0) {
      best = score;
      chosen = idx;
    }
  }
  return chosen;
}

void DrawWaves(const TVideoState& is, TSoundSurface& surface, int start, int channels, int width,
               int height) {
  surface.BeginWaves(width, height);
  const int h = height / channels;
  // Bars reach at most 45% of the lane to either side of its middle. For 360 rows in stereo, h is
  // 180 and h2 is 81, so a sample of 16384 gives a bar of 40 rows.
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
      surface.FillWave(x, ys, 1, y);
      i += channels;
      if (i >= kRing) i -= kRing;
    }
  }
  for (int ch = 1; ch < channels; ++ch) surface.FillSeparator(0, ch * h, width, 1);
}

// Makes sure the transform and its buffer fit `bits`. False when either is
// missing afterwards.
bool PrepareTransform(TVideoState& is, int bits, int nbFreq) {
  if (bits != is.Visualisation.RdftBits) {
    slot::av_rdft_end(is.Visualisation.RdftContext);
    slot::av_free(is.Visualisation.RdftData);
    is.Visualisation.RdftData = nullptr;
    is.Visualisation.RdftContext = slot::av_rdft_init(bits, DFT_R2C);
    is.Visualisation.RdftBits = bits;
    if (nbFreq < 134217727)
      is.Visualisation.RdftData =
          static_cast<float*>(slot::av_malloc(static_cast<size_t>(nbFreq) * 16));
  }
  return is.Visualisation.RdftContext && is.Visualisation.RdftData;
}

int Magnitude(double f, float re, float im) {
  const long v = std::lrint(std::sqrt(f * std::hypot(static_cast<double>(re), im)));
  return v > 255 ? 255 : static_cast<int>(v);
}

// The colours of one spectrogram column, row 0 at the top.
void SpectrumColumn(TVideoState& is, int start, int channels, int displayChannels, int nbFreq,
                    int height, std::vector<uint32_t>& colours) {
  float* data[2] = {is.Visualisation.RdftData, is.Visualisation.RdftData + 2 * nbFreq};
  for (int ch = 0; ch < displayChannels; ++ch) {
    int i = Wrap(static_cast<int64_t>(start) + ch);
    for (int x = 0; x < 2 * nbFreq; ++x) {
      const double w = (x - nbFreq) * (1.0 / nbFreq);
      data[ch][x] = static_cast<float>(Sample(is, i) * (1.0 - w * w));
      i += channels;
      if (i >= kRing) i -= kRing;
    }
    slot::av_rdft_calc(is.Visualisation.RdftContext, data[ch]);
  }
  colours.resize(static_cast<size_t>(height));
  const double f = 1.0 / std::sqrt(static_cast<double>(nbFreq));
  for (int y = 0; y < height; ++y) {
    const int a = Magnitude(f, data[0][2 * y], data[0][2 * y + 1]);
    const int b = displayChannels == 2 ? Magnitude(f, data[1][2 * y], data[1][2 * y + 1]) : a;
    colours[static_cast<size_t>(height - 1 - y)] =
        static_cast<uint32_t>((a << 16) + (b << 8) + ((a + b) >> 1));
  }
}

}  // namespace

int RdftBitsForHeight(int height) {
  int bits = 1;
  while ((1LL << bits) < 2LL * height) ++bits;
  return bits;
}

void DrawSoundPicture(TVideoState& is, TSoundSurface& surface, int64_t lastCallbackTime,
                      int64_t now) {
  const int width = is.Display.Width.load(std::memory_order_relaxed);
  const int height = is.Display.Height.load(std::memory_order_relaxed);
  const int showMode = is.Display.ShowMode.load(std::memory_order_relaxed);
  if (height < 5 || width <= 0 || showMode == smNone) return;
  const int rdftBits = RdftBitsForHeight(height);
  const int nbFreq = 1 << (rdftBits - 1);
  const int ringChannels = is.Visualisation.RingChannels.load(std::memory_order_relaxed);
  const int channels = ringChannels > 0 ? ringChannels : 1;
  const bool paused = is.Control.Paused.load(std::memory_order_relaxed);

  int start;
  if (!paused) {
    const int dataUsed = showMode == smWaves ? width : 2 * nbFreq;
    start = PlayingStart(is, channels, dataUsed, lastCallbackTime, now);
    if (showMode == smWaves) start = RisingZeroCrossing(is, start, channels);
    is.Visualisation.LastIStart = start;
  } else {
    start = is.Visualisation.LastIStart;
  }

  if (showMode == smWaves) {
    DrawWaves(is, surface, start, channels, width, height);
    return;
  }

  // Other modes (pictures) draw no sound.
  if (showMode != smRDFT || !surface.BeginSpectrum(width, height)) return;
  // A narrower output leaves the column past the new right edge.
  if (is.Visualisation.XPos >= width || is.Visualisation.XPos < 0) is.Visualisation.XPos = 0;
  const int displayChannels = channels < 2 ? channels : 2;
  if (!PrepareTransform(is, rdftBits, nbFreq)) {
    GetLogger()->Log(nullptr, llError,
                     "Failed to allocate buffers for RDFT, switching to waves display");
    is.Display.ShowMode.store(smWaves, std::memory_order_relaxed);
  } else {
    std::vector<uint32_t> colours;
    SpectrumColumn(is, start, channels, displayChannels, nbFreq, height, colours);
    surface.PutSpectrumColumn(is.Visualisation.XPos, colours.data(), height);
  }
  if (!paused && ++is.Visualisation.XPos >= width) is.Visualisation.XPos = 0;
}
