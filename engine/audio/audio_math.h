#pragma once
// The arithmetic of the audio output, free of library calls: device buffer
// size, open fallbacks, the A-V sync compensation, speed changes and sample
// conversions for SoundTouch. Pure functions; any thread.

#include <array>
#include <cstdint>

// Smallest device buffer, in samples.
constexpr int kAudioMinBufferSamples = 512;
// The device buffer is sized so the callback runs at most this often.
constexpr int kAudioMaxCallbacksPerSec = 30;
// Differences averaged before the sync compensation acts.
constexpr int kAudioDiffAvgCount = 20;
// Largest change of a frame's sample count by the sync compensation, percent.
constexpr int kSampleCorrectionPercentMax = 10;
// Bytes of silence played after a failed decode step (before rounding down
// to whole frames).
constexpr int kAudioSilenceBlockBytes = 512;
// Sample rates tried, from the end down, when the device refuses every
// channel count at the wanted rate; 0 ends the search.
constexpr std::array<int, 5> kSampleRateFallbacks = {0, 44100, 48000, 96000, 192000};

// max(512, 2 << floor(log2(rate / 30))): a power of two of about 1/30 s.
int AudioDeviceSamples(int sampleRate);

// The channel count to try after the device refused `failedChannels`
// (counts of 7 and more are looked up as 7); 0: no more counts, try the
// next lower rate.
int NextChannelCount(int failedChannels);

// Index into kSampleRateFallbacks of the last entry below wantedRate (0 when
// none is).
int SampleRateFallbackIndex(int wantedRate);

// e^(log10(0.01) / 20): each difference weighs this much less than the next.
double AudioDiffAvgCoefficient();

// One step of the A-V sync compensation. `diff` is audio clock - master
// clock (seconds, NaN unknown). Updates the running average
// (cumulative, count) and returns the number of samples to make out of a
// frame of sampleCount samples at sourceRate.
struct TAudioSyncStep {
  int Wanted = 0;        // sample count to produce
  double Average = 0;    // averaged difference; valid when Averaged
  bool Averaged = false; // enough differences were averaged to decide
};
TAudioSyncStep AudioSyncStep(double diff, int sampleCount, int sourceRate, double coefficient,
                             double threshold, double& cumulative, int& count);

// The resampler's compensation for wanted instead of sampleCount samples:
// delta and distance in output samples.
struct TSwrCompensation {
  int Delta = 0;
  int Distance = 0;
};
TSwrCompensation SwrCompensation(int wanted, int sampleCount, int targetRate, int sourceRate);

// Output samples to reserve for the resampler: wanted at the target rate
// plus 256.
int ResampleOutputSamples(int wanted, int targetRate, int sourceRate);

// round(sampleCount / speed): the samples a frame becomes when the
// resampler changes speed and pitch together.
int SpeedSampleCount(int sampleCount, double speed);

// Bytes SoundTouch may deliver for inBytes of packed 16-bit input:
// inBytes when the speed does not apply (1.0, or the master is not the
// external clock), else trunc(inBytes / speed) rounded down to whole frames.
int SoundTouchOutputBytes(int inBytes, double speed, int channels, bool speedApplies);

// SoundTouch 1.8 and later handles any channel count; 1.0 to 1.7 only mono
// and stereo; older or absent (0) none.
bool SoundTouchVersionUsable(uint32_t versionId, int channels);

// kAudioSilenceBlockBytes rounded down to whole frames of frameSize bytes.
int SilenceBlockBytes(int frameSize);

// Seconds of audio between the end of the last decoded frame and what the
// listener hears: two device buffers plus the bytes not yet written.
double AudioOutputLatency(int hwBufSize, int unwrittenBytes, int bytesPerSec);

// OnAudioHook's time: round(pts × 10^6) - mediaStart (µs); AV_NOPTS_VALUE
// when pts is unknown (NaN) or out of range.
int64_t AudioHookPts(double pts, int64_t mediaStart);

// Packed 16-bit samples to floats in [-1, 1) and back (saturating,
// rounding to nearest).
void S16ToFloat(const int16_t* in, float* out, int count);
void FloatToS16(const float* in, int16_t* out, int count);
