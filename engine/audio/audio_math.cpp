/*
 * Computes the sizes, rates, sample counts and times that the audio output works with. The
 * functions keep nothing between calls; the sync step changes only the running sum and count its
 * caller passes in. Its wanted count feeds both the compensation and the output reservation, which
 * scale from source to target rate. Products of counts and rates there are widened to 64 bits
 * before dividing.
 */
#include "engine/audio/audio_math.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/sync/clock.h"

namespace {

// Indexed by the refused channel count (7 for 7 and more).
constexpr std::array<int, 8> kNextChannels = {0, 0, 1, 6, 2, 6, 4, 6};

}  // namespace

// At 48000 Hz the share is 1600, log2 is 10 and the result 2048; at 8000 Hz it is 266, 8 and 512.
// Doubling the rounded-down power keeps the buffer longer than the share.
int AudioDeviceSamples(int sampleRate) {
  const int callbacksShare = sampleRate / kAudioMaxCallbacksPerSec;
  int log2 = 0;
  for (int v = callbacksShare; v > 1; v >>= 1) ++log2;
  return std::max(kAudioMinBufferSamples, 2 << log2);
}

// Starting from 8 channels, repeated refusals lead through 6, 4, 2 and 1 to 0.
int NextChannelCount(int failedChannels) {
  const int index = std::clamp(failedChannels, 0, static_cast<int>(kNextChannels.size()) - 1);
  return kNextChannels[index];
}

int SampleRateFallbackIndex(int wantedRate) {
  int index = static_cast<int>(kSampleRateFallbacks.size()) - 1;
  while (index > 0 && kSampleRateFallbacks[index] >= wantedRate) --index;
  // A wanted rate of 48000 gives index 1, which is 44100; the wanted rate itself is not tried
  // again.
  return index;
}

// The exponent is -2 / 20 = -0.1, so the result is about 0.905.
double AudioDiffAvgCoefficient() { return std::exp(std::log10(0.01) / kAudioDiffAvgCount); }

TAudioSyncStep AudioSyncStep(double diff, int sampleCount, int sourceRate, double coefficient,
                             double threshold, double& cumulative, int& count) {
  TAudioSyncStep step;
  step.Wanted = sampleCount;
  if (std::isnan(diff) || std::fabs(diff) >= kNoSyncThreshold) {
    // Too far apart to correct (a seek or a broken clock): start averaging
    // afresh.
    count = 0;
    cumulative = 0;
    return step;
  }
  cumulative = diff + coefficient * cumulative;
  // The first 20 differences only fill the average, so a single early outlier cannot change the
  // sample count.
  if (count < kAudioDiffAvgCount) {
    ++count;
    return step;
  }
  step.Averaged = true;
  // The weights add up to nearly 1 / (1 - coefficient), so this factor turns the sum into a mean.
  step.Average = cumulative * (1.0 - coefficient);
  if (std::fabs(step.Average) >= threshold) {
    // The average decides whether to correct, the latest difference by how much. With 1024 samples
    // at 48000 Hz, 0.01 s asks for 1504 and is held to 1126.
    const int wanted = sampleCount + static_cast<int>(diff * sourceRate);
    const int least = sampleCount * (100 - kSampleCorrectionPercentMax) / 100;
    const int most = sampleCount * (100 + kSampleCorrectionPercentMax) / 100;
    step.Wanted = std::clamp(wanted, least, most);
  }
  return step;
}

TSwrCompensation SwrCompensation(int wanted, int sampleCount, int targetRate, int sourceRate) {
  TSwrCompensation result;
  // For 1126 instead of 1024 samples from 44100 to 48000 Hz, delta is 111 and distance 1225.
  result.Delta = static_cast<int>(static_cast<int64_t>(wanted - sampleCount) * targetRate / sourceRate);
  result.Distance = static_cast<int>(static_cast<int64_t>(wanted) * targetRate / sourceRate);
  return result;
}

int ResampleOutputSamples(int wanted, int targetRate, int sourceRate) {
  return static_cast<int>(static_cast<int64_t>(wanted) * targetRate / sourceRate + 256);
}

int SpeedSampleCount(int sampleCount, double speed) {
  // Written as a negation so that NaN is refused along with zero and negative speeds.
  if (!(speed > 0)) return sampleCount;
  return static_cast<int>(std::lround(sampleCount / speed));
}

int SoundTouchOutputBytes(int inBytes, double speed, int channels, bool speedApplies) {
  if (!speedApplies || speed == 1.0 || !(speed > 0)) return inBytes;
  const int frameBytes = 2 * channels;
  const int out = static_cast<int>(inBytes / speed);
  // 4096 bytes of stereo at speed 1.5 give 2730, cut to 2728 so that no frame is split.
  return frameBytes > 0 ? out - out % frameBytes : out;
}

bool SoundTouchVersionUsable(uint32_t versionId, int channels) {
  if (versionId >= 10800) return true;
  return versionId >= 10000 && (channels == 1 || channels == 2);
}

int SilenceBlockBytes(int frameSize) {
  if (frameSize <= 0) return kAudioSilenceBlockBytes;
  // With 12-byte frames this gives 504, keeping the silence aligned to whole frames.
  return kAudioSilenceBlockBytes / frameSize * frameSize;
}

double AudioOutputLatency(int hwBufSize, int unwrittenBytes, int bytesPerSec) {
  return static_cast<double>(2 * hwBufSize + unwrittenBytes) / bytesPerSec;
}

int64_t AudioHookPts(double pts, int64_t mediaStart) {
  // The limits lie just inside the 64-bit range, since converting a larger double to an integer is
  // undefined.
  const double micro = std::round(pts * 1000000.0);
  // NaN fails both comparisons.
  if (!(micro > -9.0e18 && micro < 9.0e18)) return AV_NOPTS_VALUE;
  return static_cast<int64_t>(micro) - mediaStart;
}

void S16ToFloat(const int16_t* in, float* out, int count) {
  for (int i = 0; i < count; ++i) out[i] = static_cast<float>(in[i]) * (1.0f / 32768.0f);
}

void FloatToS16(const float* in, int16_t* out, int count) {
  for (int i = 0; i < count; ++i) {
    // An input of 1.0 scales to 32768, one above the largest 16-bit value, so it is clamped before
    // the cast.
    const float scaled = std::nearbyint(in[i] * 32768.0f);
    out[i] = static_cast<int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
  }
}
