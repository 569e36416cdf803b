#pragma once
// A rig for the audio output tests: SDL's "disk" audio driver writes what
// the device plays to a file the test reads; a feeder thread stands in for
// the audio decoder and pushes synthesised tone frames into the sample
// queue of a video state the test owns.
//
// Threads: the test's thread sets everything up and tears it down; the
// feeder thread writes the sample queue; SDL's audio thread runs the audio
// callback. The rig's counters are atomics.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

#include "binding/av_util_slots.h"
#include "binding/library_binders.h"
#include "binding/library_loader.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "engine/audio/audio_output.h"
#include "engine/sync/clock.h"
#include "engine/decode/frame_queue.h"
#include "engine/read/packet_queue.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/sync/sync.h"
#include "engine/open/player_audio_host.h"
#include "engine/open/video_state.h"
#include "tests/engine/audio_measure.h"
#include "tests/engine/engine_libraries.h"
#include "tests/engine/engine_test_player.h"

// The tone the feeder makes.
struct TToneSpec {
  double Frequency = 1000;
  int Rate = 48000;
  int Channels = 1;
  AVSampleFormat Format = AV_SAMPLE_FMT_S16;  // S16 or FLTP
  double Seconds = 1.0;
  double Amplitude = 0.5;  // of full scale
  int FrameSamples = 1024;
};

// One synthesised frame of the tone starting at sample `first`.
inline AVFrame* MakeToneFrame(const TToneSpec& tone, int64_t first, int samples) {
  AVFrame* frame = slot::av_frame_alloc();
  frame->nb_samples = samples;
  frame->format = tone.Format;
  frame->sample_rate = tone.Rate;
  frame->ch_layout.order = AV_CHANNEL_ORDER_NATIVE;
  frame->ch_layout.nb_channels = tone.Channels;
  frame->ch_layout.u.mask = tone.Channels == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO;
  if (slot::av_frame_get_buffer(frame, 0) < 0) {
    slot::av_frame_free(&frame);
    return nullptr;
  }
  for (int i = 0; i < samples; ++i) {
    const double value =
        tone.Amplitude * std::sin(2 * M_PI * tone.Frequency * static_cast<double>(first + i) / tone.Rate);
    for (int c = 0; c < tone.Channels; ++c) {
      if (tone.Format == AV_SAMPLE_FMT_FLTP)
        reinterpret_cast<float*>(frame->extended_data[c])[i] = static_cast<float>(value);
      else
        reinterpret_cast<int16_t*>(frame->data[0])[i * tone.Channels + c] =
            static_cast<int16_t>(std::lround(value * 32767));
    }
  }
  frame->pts = first;
  return frame;
}

class AudioRigTest : public EngineLibrariesTest {
 protected:
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    if (!FFLoader().IsLibLoaded(libSoundTouch)) FFLoader().LoadLib(libSoundTouch);  // optional
    if (const char* driver = std::getenv("SDL_AUDIODRIVER")) saved_driver_ = driver;
    // SDL must start afresh with the disk driver (tests run one at a time).
    if (SDLLoader().Initialized()) SDLLoader().Shutdown();
    ASSERT_TRUE(SDLLoader().InitSDL(&player_, "disk", "dummy")) << SDLLoader().LastError();
    sdl_up_ = true;
    ASSERT_EQ(SDLLoader().CurrentAudioDriver(), "disk");

    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "audio_out";
    std::filesystem::create_directories(dir);
    out_path_ = (dir / (std::string(info->test_suite_name()) + "." + info->name() + ".raw")).string();
    std::filesystem::remove(out_path_);
    // The disk driver takes a device name it does not know as the file to
    // write.
    player_.SetAudioDevice(out_path_);

    is_ = player_.OpenVideoState();
    PacketQueueStart(is_->AudioQueue);
    InitVideoStateClocks(*is_, kSyncAudioMaster, 1.0);
    // Marks an audio stream as open for the master clock choice; never
    // dereferenced.
    is_->Streams.AudioStream.store(&fake_stream_);
  }

  void TearDown() override {
    if (is_) {
      PacketQueueAbort(is_->AudioQueue);
      FrameQueueSignal(is_->SampleQueue);
      if (feeder_.joinable()) feeder_.join();
      CloseAudioOutput(audio_host_, is_);
      is_->Streams.AudioStream.store(nullptr);
      ::FreeVideoState(EngineOf(player_), is_);
      is_ = nullptr;
    }
    if (sdl_up_) SDLLoader().ReleasePlayer(&player_);
    if (saved_driver_.empty())
      ::unsetenv("SDL_AUDIODRIVER");
    else
      ::setenv("SDL_AUDIODRIVER", saved_driver_.c_str(), 1);
  }

  // Opens the device (wanted format) and prepares the output as the stream
  // open does; the device stays paused.
  int OpenDevice(int channels, int rate) {
    const int64_t layout = channels == 1 ? AV_CH_LAYOUT_MONO : AV_CH_LAYOUT_STEREO;
    const int hw = AudioOpen(audio_host_, is_, channels, is_->AudioOut.Tgt, rate, layout);
    if (hw > 0) InitAudioOutput(is_, hw);
    return hw;
  }

  // Starts the feeder: the tone's frames, then the end-of-input mark.
  void StartFeeder(const TToneSpec& tone) {
    tone_ = tone;
    feeder_ = std::thread([this, tone] {
      const int64_t total = std::llround(tone.Seconds * tone.Rate);
      for (int64_t first = 0; first < total; first += tone.FrameSamples) {
        const int samples = static_cast<int>(std::min<int64_t>(tone.FrameSamples, total - first));
        AVFrame* frame = MakeToneFrame(tone, first, samples);
        if (!frame) break;
        TFrameSlot* slot = FrameQueuePeekWritable(is_->SampleQueue);
        if (!slot) {
          slot::av_frame_free(&frame);
          return;
        }
        slot->Pts = static_cast<double>(first) / tone.Rate;
        slot->Duration = static_cast<double>(samples) / tone.Rate;
        slot->Pos = -1;
        slot->Serial = is_->AudioQueue.Serial.load();
        slot::av_frame_move_ref(slot->Frame, frame);
        slot::av_frame_free(&frame);
        FrameQueuePush(is_->SampleQueue);
      }
      is_->AudioQueue.NoMoreData.store(1);
      FrameQueueSignal(is_->SampleQueue);
      fed_.store(true);
    });
  }

  // Plays `tone` through a device opened for channels x rate to the end of
  // input, closes the device and returns what it wrote.
  std::vector<int16_t> Play(const TToneSpec& tone, int channels, int rate) {
    hw_ = OpenDevice(channels, rate);
    EXPECT_GT(hw_, 0) << player_.LastErrorMessage();
    if (hw_ <= 0) return {};
    StartFeeder(tone);
    slot::SDL_PauseAudioDevice(EngineOf(player_).AudioDeviceId(), 0);
    EXPECT_TRUE(WaitForEndOfInput()) << "playback did not reach the end of input";
    feeder_.join();
    CloseAudioOutput(audio_host_, is_);
    return ReadS16File(out_path_);
  }

  // Until every frame was taken by the audio output and a few more device
  // buffers (silence) have been written after it. A guard against a hang
  // only: false after 60 s.
  bool WaitForEndOfInput() {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + seconds(60);
    while (!(fed_.load() && FrameQueueRemaining(is_->SampleQueue) == 0)) {
      if (steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
    const uintmax_t written = FileSize();
    while (FileSize() < written + 4u * static_cast<uintmax_t>(hw_)) {
      if (steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return true;
  }

  uintmax_t FileSize() const {
    std::error_code ignored;
    const uintmax_t size = std::filesystem::file_size(out_path_, ignored);
    return ignored ? 0 : size;
  }

  TTestPlayer player_;
  // The player as the audio output sees it.
  TPlayerAudioHost audio_host_{EngineOf(player_)};
  TVideoState* is_ = nullptr;
  std::string out_path_;
  int hw_ = 0;
  TToneSpec tone_;
  std::thread feeder_;
  std::atomic<bool> fed_{false};

 private:
  AVStream fake_stream_{};
  std::string saved_driver_;
  bool sdl_up_ = false;
};
