// The audio output's arithmetic, its volume/mute writer and the test's own
// audio measurements.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

extern "C" {
#include <libavutil/avutil.h>
}

#include "engine/audio/audio_math.h"
#include "engine/audio/audio_mix.h"
#include "tests/engine/audio_measure.h"
#include "tests/engine/engine_libraries.h"

namespace {

TEST(AudioMathTest, DeviceBufferIsAPowerOfTwoOfAboutAThirtiethOfASecond) {
  struct Case {
    int rate;
    int samples;
  };
  const Case cases[] = {{8000, 512}, {22050, 1024}, {44100, 2048}, {48000, 2048},
                        {96000, 4096}, {192000, 8192}, {1, 512}};
  for (const Case& c : cases) EXPECT_EQ(AudioDeviceSamples(c.rate), c.samples) << c.rate;
}

// The order in which AudioOpen tries channel counts and rates.
std::vector<std::pair<int, int>> FallbackOrder(int channels, int rate) {
  std::vector<std::pair<int, int>> tried;
  int index = SampleRateFallbackIndex(rate);
  const int wanted = channels;
  while (rate != 0 && tried.size() < 64) {
    tried.push_back({channels, rate});
    channels = NextChannelCount(channels);
    if (channels == 0) {
      rate = kSampleRateFallbacks[index--];
      channels = wanted;
    }
  }
  return tried;
}

TEST(AudioMathTest, OpenFallsBackThroughChannelCountsThenLowerRates) {
  using Tries = std::vector<std::pair<int, int>>;
  EXPECT_EQ(FallbackOrder(6, 48000),
            (Tries{{6, 48000}, {4, 48000}, {2, 48000}, {1, 48000}, {6, 44100}, {4, 44100}, {2, 44100},
                   {1, 44100}}));
  EXPECT_EQ(FallbackOrder(2, 44100), (Tries{{2, 44100}, {1, 44100}}));
  EXPECT_EQ(FallbackOrder(2, 22050), (Tries{{2, 22050}, {1, 22050}}));
  // Seven and more channels continue like 7: next 6.
  EXPECT_EQ(FallbackOrder(8, 96000).at(1), (std::pair<int, int>{6, 96000}));
  EXPECT_EQ(FallbackOrder(8, 96000).at(5), (std::pair<int, int>{8, 48000}));
  EXPECT_EQ(FallbackOrder(3, 192000).at(1), (std::pair<int, int>{6, 192000}));
  EXPECT_EQ(FallbackOrder(5, 192000).at(1), (std::pair<int, int>{6, 192000}));
}

TEST(AudioMathTest, RateFallbackStartsBelowTheWantedRate) {
  EXPECT_EQ(SampleRateFallbackIndex(44100), 0);
  EXPECT_EQ(SampleRateFallbackIndex(44101), 1);
  EXPECT_EQ(SampleRateFallbackIndex(48000), 1);
  EXPECT_EQ(SampleRateFallbackIndex(96000), 2);
  EXPECT_EQ(SampleRateFallbackIndex(400000), 4);
  EXPECT_EQ(SampleRateFallbackIndex(8000), 0);
}

// Feeds a constant difference until the average decides.
struct SyncRun {
  double cumulative = 0;
  int count = 0;
  TAudioSyncStep Step(double diff, int samples = 1000, int rate = 48000, double threshold = 0.04) {
    return AudioSyncStep(diff, samples, rate, AudioDiffAvgCoefficient(), threshold, cumulative, count);
  }
};

TEST(AudioMathTest, SyncCompensationWaitsForTwentyDifferencesThenCorrectsWithinTenPercent) {
  EXPECT_NEAR(AudioDiffAvgCoefficient(), 0.904837, 1e-6);

  struct Case {
    double diff;
    int wanted;
  };
  const Case cases[] = {
      {0.001, 1000},   // average below the threshold: unchanged
      {0.05, 1100},    // audio ahead by 2400 samples: +10 % at most
      {-0.05, 900},    // audio behind: -10 % at most
      {0.0015, 1000},  // below the threshold
  };
  for (const Case& c : cases) {
    SyncRun run;
    for (int i = 0; i < kAudioDiffAvgCount; ++i) {
      const TAudioSyncStep step = run.Step(c.diff);
      ASSERT_FALSE(step.Averaged);
      ASSERT_EQ(step.Wanted, 1000);
    }
    const TAudioSyncStep step = run.Step(c.diff);
    EXPECT_TRUE(step.Averaged);
    EXPECT_EQ(step.Wanted, c.wanted) << c.diff;
  }

  // A small correction passes unclipped: 0.047 s × 1000 Hz = 47 samples.
  SyncRun small;
  for (int i = 0; i < kAudioDiffAvgCount; ++i) small.Step(0.047, 1000, 1000, 0.04);
  EXPECT_EQ(small.Step(0.047, 1000, 1000, 0.04).Wanted, 1047);
}

TEST(AudioMathTest, SyncCompensationRestartsOnUnknownOrHugeDifferences) {
  for (double reset : {std::nan(""), 10.0, -12.0}) {
    SyncRun run;
    for (int i = 0; i < kAudioDiffAvgCount + 5; ++i) run.Step(0.05);
    const TAudioSyncStep step = run.Step(reset);
    EXPECT_EQ(step.Wanted, 1000);
    EXPECT_FALSE(step.Averaged);
    EXPECT_EQ(run.count, 0);
    EXPECT_EQ(run.cumulative, 0);
    // Averaging starts again from nothing.
    EXPECT_FALSE(run.Step(0.05).Averaged);
  }
}

TEST(AudioMathTest, ResamplerCompensationAndOutputRoom) {
  const TSwrCompensation c = SwrCompensation(1100, 1000, 44100, 48000);
  EXPECT_EQ(c.Delta, 100 * 44100 / 48000);
  EXPECT_EQ(c.Distance, 1100 * 44100 / 48000);
  EXPECT_EQ(SwrCompensation(900, 1000, 48000, 48000).Delta, -100);
  EXPECT_EQ(ResampleOutputSamples(1024, 44100, 48000), 1024 * 44100 / 48000 + 256);
  // Large counts do not overflow the intermediate product.
  EXPECT_EQ(ResampleOutputSamples(100000, 192000, 8000), 100000 * 24 + 256);
}

TEST(AudioMathTest, SpeedShrinksTheSampleCount) {
  struct Case {
    int count;
    double speed;
    int samples;
  };
  const Case cases[] = {{1024, 2.0, 512}, {1024, 0.5, 2048}, {1000, 1.5, 667}, {1024, 1.0, 1024},
                        {1024, 0.0, 1024}};
  for (const Case& c : cases) EXPECT_EQ(SpeedSampleCount(c.count, c.speed), c.samples) << c.speed;
}

TEST(AudioMathTest, SoundTouchOutputIsBoundedByTheSpeedInWholeFrames) {
  struct Case {
    int in;
    double speed;
    int channels;
    bool applies;
    int out;
  };
  const Case cases[] = {
      {4096, 2.0, 2, true, 2048},   // a 1024-sample stereo frame yields at most 512 samples
      {4096, 2.0, 2, false, 4096},  // pitch only: no change of length
      {4096, 1.0, 2, true, 4096},
      {4096, 3.0, 2, true, 1364},   // trunc(1365.33) rounded down to 4-byte frames
      {1200, 1.5, 6, true, 792},    // 800 rounded down to 12-byte frames
      {4096, 0.5, 1, true, 8192},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SoundTouchOutputBytes(c.in, c.speed, c.channels, c.applies), c.out) << c.in << " " << c.speed;
}

TEST(AudioMathTest, OldSoundTouchOnlyForMonoAndStereo) {
  struct Case {
    uint32_t version;
    int channels;
    bool usable;
  };
  const Case cases[] = {{0, 2, false},     {9999, 1, false},  {10000, 1, true}, {10500, 2, true},
                        {10500, 6, false}, {10799, 3, false}, {10800, 6, true}, {20302, 8, true}};
  for (const Case& c : cases)
    EXPECT_EQ(SoundTouchVersionUsable(c.version, c.channels), c.usable) << c.version << "/" << c.channels;
}

TEST(AudioMathTest, SilenceLatencyAndHookTime) {
  EXPECT_EQ(SilenceBlockBytes(4), 512);
  EXPECT_EQ(SilenceBlockBytes(12), 504);
  EXPECT_EQ(SilenceBlockBytes(10), 510);
  EXPECT_DOUBLE_EQ(AudioOutputLatency(8192, 4096, 176400), 20480.0 / 176400);
  EXPECT_EQ(AudioHookPts(1.5, 0), 1500000);
  EXPECT_EQ(AudioHookPts(10.0000004, 2000000), 8000000);
  EXPECT_EQ(AudioHookPts(std::nan(""), 0), AV_NOPTS_VALUE);
  EXPECT_EQ(AudioHookPts(std::numeric_limits<double>::infinity(), 0), AV_NOPTS_VALUE);
}

TEST(AudioMathTest, SoundTouchSampleConversionRoundTripsAndSaturates) {
  const std::vector<int16_t> in = {0, 1, -1, 12345, -32768, 32767};
  std::vector<float> floats(in.size());
  std::vector<int16_t> back(in.size());
  S16ToFloat(in.data(), floats.data(), static_cast<int>(in.size()));
  FloatToS16(floats.data(), back.data(), static_cast<int>(in.size()));
  EXPECT_EQ(back, in);
  const float loud[] = {1.5f, -1.5f, 0.5f};
  int16_t clipped[3];
  FloatToS16(loud, clipped, 3);
  EXPECT_EQ(clipped[0], 32767);
  EXPECT_EQ(clipped[1], -32768);
  EXPECT_EQ(clipped[2], 16384);
}

// Volume and mute go through SDL's mixer.
class AudioMixTest : public EngineLibrariesTest {};

TEST_F(AudioMixTest, VolumeScalesAndMuteSilences) {
  const std::vector<int16_t> source = {1000, -1000, 30000, -30000, 7, -7};
  struct Case {
    bool mute;
    int volume;
    bool withBuffer;
    std::vector<int16_t> out;
  };
  const Case cases[] = {
      {false, 128, true, source},
      {false, 64, true, {500, -500, 15000, -15000, 3, -3}},
      {false, 0, true, {0, 0, 0, 0, 0, 0}},
      {true, 128, true, {0, 0, 0, 0, 0, 0}},
      {false, 128, false, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    std::vector<int16_t> stream(source.size(), 0x5555);  // stale bytes from the last call
    MixAudioBytes(reinterpret_cast<uint8_t*>(stream.data()),
                  c.withBuffer ? reinterpret_cast<const uint8_t*>(source.data()) : nullptr,
                  static_cast<int>(source.size() * 2), c.mute, c.volume);
    EXPECT_EQ(stream, c.out) << "mute " << c.mute << " volume " << c.volume;
  }
}

// The measurements the playback tests rely on, on tones of known shape.
std::vector<int16_t> Tone(double frequency, int rate, int samples, double amplitude) {
  std::vector<int16_t> out(samples);
  for (int i = 0; i < samples; ++i)
    out[i] = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * M_PI * frequency * i / rate)));
  return out;
}

TEST(AudioMeasureTest, FindsFrequencyPeakAndSpanAcrossSilentGaps) {
  struct Case {
    double frequency;
    int rate;
  };
  for (const Case& c : {Case{1000, 44100}, Case{2000, 48000}, Case{440, 22050}}) {
    std::vector<int16_t> signal(3000, 0);  // leading silence
    const std::vector<int16_t> a = Tone(c.frequency, c.rate, c.rate / 2, 16000);
    signal.insert(signal.end(), a.begin(), a.end());
    signal.insert(signal.end(), 256, 0);  // a gap
    const std::vector<int16_t> b = Tone(c.frequency, c.rate, c.rate / 4, 16000);
    signal.insert(signal.end(), b.begin(), b.end());
    signal.insert(signal.end(), 5000, 0);

    const std::vector<TSoundRun> runs = SoundRuns(signal);
    ASSERT_EQ(runs.size(), 2u) << c.frequency;
    EXPECT_NEAR(ToneFrequency(signal, runs, c.rate), c.frequency, c.frequency * 0.002);
    EXPECT_NEAR(PeakAmplitude(signal, runs), 16000, 200);
    EXPECT_NEAR(static_cast<double>(SoundSpan(runs)), c.rate / 2 + 256 + c.rate / 4, 2);
  }
  EXPECT_TRUE(SoundRuns(std::vector<int16_t>(1000, 0)).empty());
}

}  // namespace
