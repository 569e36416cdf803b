// The audio output end to end through SDL's "disk" driver: what the device
// wrote is read back and measured (length, frequency, amplitude).

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/audio_rig.h"

namespace {

class AudioOutputTest : public AudioRigTest {
 protected:
  // The played samples of one channel and their runs of sound.
  struct TPlayed {
    std::vector<int16_t> Mono;
    std::vector<TSoundRun> Runs;
  };
  TPlayed Measure(const std::vector<int16_t>& samples, int channels, int channel = 0) {
    TPlayed played;
    played.Mono = ChannelOf(samples, channels, channel);
    played.Runs = SoundRuns(played.Mono);
    return played;
  }
};

TEST_F(AudioOutputTest, PlaysAToneWithItsLengthFrequencyAndLevelThroughTheResampler) {
  // 48 kHz mono frames into a 44.1 kHz stereo device.
  TToneSpec tone;
  tone.Seconds = 1.5;
  const std::vector<int16_t> samples = Play(tone, 2, 44100);
  ASSERT_FALSE(samples.empty());
  const TPlayed left = Measure(samples, 2, 0);
  const TPlayed right = Measure(samples, 2, 1);

  EXPECT_NEAR(ToneFrequency(left.Mono, left.Runs, 44100), 1000.0, 5.0);
  EXPECT_NEAR(static_cast<double>(SoundSpan(left.Runs)) / 44100, 1.5, 0.03);
  // The resampler spreads mono over both channels at -3 dB.
  EXPECT_NEAR(PeakAmplitude(left.Mono, left.Runs), 0.5 * M_SQRT1_2 * 32767, 0.03 * 32767);
  // No gap inside the tone.
  EXPECT_EQ(left.Runs.size(), 1u);
  EXPECT_EQ(left.Mono, right.Mono);

  // The clock ends at the end of the last frame; it was set from the device.
  EXPECT_NEAR(is_->AudioOut.Clock.load(), 1.5, 1e-9);
  EXPECT_EQ(is_->AudioOut.ClockValid.load(), TAudioClockState::kDelivered);
  EXPECT_EQ(is_->AudioOut.ClockSerial.load(), is_->AudioQueue.Serial.load());
  EXPECT_FALSE(std::isnan(is_->AudioClk.Pts.load()));
  EXPECT_NE(EngineOf(player_).AudioCallbackTime(), 0);

  // The visualisation ring holds the played samples, in order.
  const int ringCount = is_->Visualisation.SampleArrayIndex.load();
  ASSERT_GT(ringCount, 4000);
  std::vector<int16_t> ring(ringCount);
  for (int i = 0; i < ringCount; ++i) ring[i] = is_->Visualisation.SampleArray[i].load();
  EXPECT_NEAR(ringCount, 2 * static_cast<int>(SoundSpan(left.Runs)), 64);
  const auto at = std::search(samples.begin(), samples.end(), ring.begin() + 2000, ring.begin() + 4000);
  EXPECT_NE(at, samples.end()) << "ring samples not found in the output";
}

TEST_F(AudioOutputTest, VolumeSixtyFourHalvesTheAmplitude) {
  player_.SetAudioVolume(64);
  TToneSpec tone;
  tone.Seconds = 0.5;
  tone.Rate = 44100;
  tone.Amplitude = 0.8;
  const TPlayed played = Measure(Play(tone, 1, 44100), 1);
  const double fullPeak = std::lround(0.8 * 32767);
  EXPECT_NEAR(PeakAmplitude(played.Mono, played.Runs) / fullPeak, 0.5, 0.01);
  EXPECT_NEAR(ToneFrequency(played.Mono, played.Runs, 44100), 1000.0, 5.0);
}

TEST_F(AudioOutputTest, MuteIsSilentWhileTheClockHookAndRingRun) {
  player_.SetMute(true);
  player_.SetAudioHook(true);
  std::atomic<int64_t> hookBytes{0};
  std::atomic<int> hookPeak{0};
  std::atomic<int64_t> lastPts{-1};
  std::atomic<bool> ptsInOrder{true};
  player_.OnAudioHook = [&](TFFBasePlayer*, int64_t pts, uint8_t* sample, int size, int rate, int channels) {
    hookBytes += size;
    const auto* s = reinterpret_cast<const int16_t*>(sample);
    for (int i = 0; i < size / 2; ++i) hookPeak = std::max(hookPeak.load(), std::abs(int{s[i]}));
    if (pts <= lastPts.load() || rate != 44100 || channels != 1) ptsInOrder = false;
    lastPts = pts;
  };
  TToneSpec tone;
  tone.Seconds = 0.5;
  tone.Rate = 44100;
  const std::vector<int16_t> samples = Play(tone, 1, 44100);
  ASSERT_FALSE(samples.empty());
  EXPECT_TRUE(std::all_of(samples.begin(), samples.end(), [](int16_t s) { return s == 0; }));

  // Every decoded byte went through the hook, with the tone in it.
  EXPECT_EQ(hookBytes.load(), std::llround(0.5 * 44100) * 2);
  EXPECT_NEAR(hookPeak.load(), 0.5 * 32767, 2);
  EXPECT_TRUE(ptsInOrder.load());
  // The hook's time is the clock after the data: the last frame ends the tone.
  EXPECT_EQ(lastPts.load(), 500000);
  EXPECT_NEAR(is_->AudioOut.Clock.load(), 0.5, 1e-9);
  EXPECT_FALSE(std::isnan(is_->AudioClk.Pts.load()));
  EXPECT_EQ(is_->Visualisation.SampleArrayIndex.load(), std::llround(0.5 * 44100));
}

TEST_F(AudioOutputTest, AudioHookThatChangesTheBytesChangesWhatIsPlayed) {
  player_.SetAudioHook(true);
  // Silences the right channel and inverts the left.
  player_.OnAudioHook = [](TFFBasePlayer*, int64_t, uint8_t* sample, int size, int, int channels) {
    auto* s = reinterpret_cast<int16_t*>(sample);
    for (int i = 0; i + 1 < size / 2; i += channels) {
      s[i] = static_cast<int16_t>(-s[i]);
      s[i + 1] = 0;
    }
  };
  TToneSpec tone;
  tone.Seconds = 0.5;
  tone.Channels = 2;
  const std::vector<int16_t> samples = Play(tone, 2, 48000);
  const TPlayed left = Measure(samples, 2, 0);
  const TPlayed right = Measure(samples, 2, 1);
  EXPECT_TRUE(right.Runs.empty());
  ASSERT_FALSE(left.Runs.empty());
  EXPECT_NEAR(ToneFrequency(left.Mono, left.Runs, 48000), 1000.0, 5.0);
  // The tone starts at 0 rising; inverted it falls first.
  const size_t begin = left.Runs.front().Begin;
  EXPECT_LT(left.Mono[begin + 3], 0);
}

TEST_F(AudioOutputTest, OnAudioHookExceptionIsLoggedAndPlaybackGoesOn) {
  TLogCapture log;
  player_.SetAudioHook(true);
  player_.OnAudioHook = [](TFFBasePlayer*, int64_t, uint8_t*, int, int, int) {
    throw std::runtime_error("hook broke");
  };
  TToneSpec tone;
  tone.Seconds = 0.3;
  tone.Rate = 44100;
  const TPlayed played = Measure(Play(tone, 1, 44100), 1);
  EXPECT_NEAR(static_cast<double>(SoundSpan(played.Runs)) / 44100, 0.3, 0.01);
  EXPECT_TRUE(log.Contains(llError, "Error occurs OnAudioHook: hook broke"));
}

TEST_F(AudioOutputTest, SyncCompensationFollowsAForeignMasterOnly) {
  is_->AudioOut.Tgt = {48000, 2,     static_cast<int64_t>(AV_CH_LAYOUT_STEREO), AV_SAMPLE_FMT_S16,
                       4,     192000};
  InitAudioOutput(is_, 8192);
  AVStream video{};
  is_->Streams.VideoStream.store(&video);
  // Audio runs 50 ms ahead of the video clock.
  SetClock(is_->VideoClk, 10.0, is_->VideoQueue.Serial.load());
  SetClock(is_->AudioClk, 10.05, is_->AudioQueue.Serial.load());

  // Audio master: the count never changes.
  for (int i = 0; i < 30; ++i) ASSERT_EQ(SynchronizeAudio(is_, 1024), 1024);

  // Video master: after 20 differences the frame is stretched, by 10 % at
  // most.
  is_->Sync.Type.store(kSyncVideoMaster);
  DropMasterSyncCache(*is_);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(SynchronizeAudio(is_, 1024), 1024) << i;
  EXPECT_EQ(SynchronizeAudio(is_, 1024), 1024 * 110 / 100);
  is_->Streams.VideoStream.store(nullptr);
}

// Double speed on the external clock.
class AudioSpeedTest : public AudioOutputTest {
 protected:
  std::vector<int16_t> PlayAtDoubleSpeed() {
    InitVideoStateClocks(*is_, kSyncExternalClock, 2.0);
    TToneSpec tone;
    tone.Seconds = 1.0;
    tone.Channels = 2;
    return Play(tone, 2, 48000);
  }
};

TEST_F(AudioSpeedTest, SoundTouchKeepsThePitchAndHalvesTheDuration) {
  if (SoundTouchVersionId() <= 0) GTEST_SKIP() << "SoundTouch is not available";
  const TPlayed played = Measure(PlayAtDoubleSpeed(), 2);
  // SoundTouch keeps some input buffered, so the end is a little early.
  const double seconds = static_cast<double>(SoundSpan(played.Runs)) / 48000;
  EXPECT_GT(seconds, 0.40);
  EXPECT_LT(seconds, 0.53);
  EXPECT_NEAR(ToneFrequency(played.Mono, played.Runs, 48000), 1000.0, 20.0);
}

TEST_F(AudioSpeedTest, WithoutSoundTouchTheResamplerRaisesThePitch) {
  player_.SetUseSoundTouch(false);
  const TPlayed played = Measure(PlayAtDoubleSpeed(), 2);
  EXPECT_NEAR(static_cast<double>(SoundSpan(played.Runs)) / 48000, 0.5, 0.02);
  EXPECT_NEAR(ToneFrequency(played.Mono, played.Runs, 48000), 2000.0, 20.0);
}

TEST_F(AudioSpeedTest, PitchAloneKeepsTheDuration) {
  if (SoundTouchVersionId() <= 0) GTEST_SKIP() << "SoundTouch is not available";
  is_->AudioOut.Pitch.store(2.0f);
  TToneSpec tone;
  tone.Seconds = 1.0;
  tone.Channels = 2;
  const TPlayed played = Measure(Play(tone, 2, 48000), 2);
  const double seconds = static_cast<double>(SoundSpan(played.Runs)) / 48000;
  EXPECT_GT(seconds, 0.85);
  EXPECT_LT(seconds, 1.02);
  EXPECT_NEAR(ToneFrequency(played.Mono, played.Runs, 48000), 2000.0, 40.0);
}

}  // namespace
