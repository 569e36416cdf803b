// Opening the audio device: the format agreed with SDL, the forced channel
// count, the fallbacks through channel counts and rates, and the failures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "tests/engine/audio_rig.h"

namespace {

class AudioOpenTest : public AudioRigTest {
 protected:
  void TearDown() override {
    ::unsetenv("SDL_AUDIO_CHANNELS");
    ::unsetenv("SDL_DISKAUDIOFILE");
    AudioRigTest::TearDown();
  }
};

TEST_F(AudioOpenTest, AgreesOnPacked16BitAndReportsTheDeviceBuffer) {
  TLogCapture log;
  TAudioParams target;
  const int hw = AudioOpen(audio_host_, is_, 2, target, 44100, AV_CH_LAYOUT_STEREO);
  ASSERT_GT(hw, 0) << player_.LastErrorMessage();
  EXPECT_NE(EngineOf(player_).AudioDeviceId(), 0u);
  EXPECT_EQ(target.Fmt, AV_SAMPLE_FMT_S16);
  EXPECT_EQ(target.Freq, 44100);
  EXPECT_EQ(target.Channels, 2);
  EXPECT_EQ(target.ChannelLayout, static_cast<int64_t>(AV_CH_LAYOUT_STEREO));
  EXPECT_EQ(target.FrameSize, 4);
  EXPECT_EQ(target.BytesPerSec, 176400);
  // 2048 samples (about 1/30 s at 44.1 kHz) of 4 bytes.
  EXPECT_EQ(hw, 2048 * 4);
  // A device name the application gave is kept.
  EXPECT_EQ(player_.AudioDevice(), out_path_);
  const std::string line =
      "Current audio device(#" +
      std::to_string(static_cast<int>(EngineOf(player_).AudioDeviceId()) - 1) + "): " + out_path_;
  EXPECT_TRUE(log.Contains(llInfo, line)) << line;

  is_->AudioOut.Tgt = target;
  InitAudioOutput(is_, hw);
  EXPECT_EQ(is_->AudioOut.Src.Freq, 44100);
  EXPECT_EQ(is_->AudioOut.Src.Channels, 2);
  EXPECT_NEAR(is_->AudioOut.DiffAvgCoef, 0.904837, 1e-6);
  EXPECT_DOUBLE_EQ(is_->AudioOut.DiffThreshold, 8192.0 / 176400);

  CloseAudioOutput(audio_host_, is_);
  EXPECT_EQ(EngineOf(player_).AudioDeviceId(), 0u);
}

TEST_F(AudioOpenTest, WithoutADeviceNameTheFirstListedDeviceIsRemembered) {
  ::setenv("SDL_DISKAUDIOFILE", out_path_.c_str(), 1);
  player_.SetAudioDevice("");
  TAudioParams target;
  ASSERT_GT(AudioOpen(audio_host_, is_, 1, target, 22050, AV_CH_LAYOUT_MONO), 0);
  const std::vector<std::string> devices = SDLLoader().AudioDevices();
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(player_.AudioDevice(), devices.front());
  EXPECT_EQ(target.Channels, 1);
}

TEST_F(AudioOpenTest, ChannelCountFromTheEnvironmentWins) {
  ::setenv("SDL_AUDIO_CHANNELS", "2", 1);
  TAudioParams target;
  ASSERT_GT(AudioOpen(audio_host_, is_, 6, target, 48000, AV_CH_LAYOUT_5POINT1), 0);
  EXPECT_EQ(target.Channels, 2);
  EXPECT_EQ(target.ChannelLayout, static_cast<int64_t>(AV_CH_LAYOUT_STEREO));
}

TEST_F(AudioOpenTest, LayoutThatDisagreesWithTheCountIsReplaced) {
  TAudioParams target;
  ASSERT_GT(AudioOpen(audio_host_, is_, 2, target, 48000, AV_CH_LAYOUT_5POINT1), 0);
  EXPECT_EQ(target.Channels, 2);
  EXPECT_EQ(target.ChannelLayout, static_cast<int64_t>(AV_CH_LAYOUT_STEREO));
  CloseAudioOutput(audio_host_, is_);
  // No layout at all: the default one, without the downmix flag.
  ASSERT_GT(AudioOpen(audio_host_, is_, 1, target, 48000, 0), 0);
  EXPECT_EQ(target.ChannelLayout, static_cast<int64_t>(AV_CH_LAYOUT_MONO));
}

TEST_F(AudioOpenTest, RefusedDeviceIsRetriedWithFewerChannelsThenLowerRates) {
  TLogCapture log;
  // The disk driver cannot create a file in a missing folder.
  player_.SetAudioDevice(out_path_ + ".missing/out.raw");
  TAudioParams target;
  EXPECT_EQ(AudioOpen(audio_host_, is_, 6, target, 48000, AV_CH_LAYOUT_5POINT1), -1);
  EXPECT_EQ(player_.LastErrorMessage(), "No more combinations to try, audio open failed");
  EXPECT_EQ(EngineOf(player_).AudioDeviceId(), 0u);
  for (const char* tried : {"(6 channels, 48000 Hz)", "(4 channels, 48000 Hz)", "(2 channels, 48000 Hz)",
                            "(1 channels, 48000 Hz)", "(6 channels, 44100 Hz)", "(4 channels, 44100 Hz)",
                            "(2 channels, 44100 Hz)", "(1 channels, 44100 Hz)"})
    EXPECT_TRUE(log.Contains(llWarning, std::string("SDL_OpenAudio ") + tried)) << tried;
  EXPECT_FALSE(log.Contains(llWarning, "SDL_OpenAudio (6 channels, 96000 Hz)"));
  EXPECT_FALSE(log.Contains(llWarning, "SDL_OpenAudio (3 channels"));
}

TEST_F(AudioOpenTest, InvalidRateOrChannelsFailsAtOnce) {
  TLogCapture log;
  TAudioParams target;
  EXPECT_EQ(AudioOpen(audio_host_, is_, 2, target, 0, AV_CH_LAYOUT_STEREO), -1);
  EXPECT_EQ(player_.LastErrorMessage(), "Invalid sample rate or channel count!");
  EXPECT_EQ(AudioOpen(audio_host_, is_, 0, target, 44100, 0), -1);
  EXPECT_EQ(player_.LastErrorMessage(), "Invalid sample rate or channel count!");
  EXPECT_FALSE(log.Contains(llWarning, "SDL_OpenAudio"));
  EXPECT_EQ(EngineOf(player_).AudioDeviceId(), 0u);
}

}  // namespace
