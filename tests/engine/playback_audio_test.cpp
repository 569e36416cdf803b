// End-to-end audio: what reaches the device (SDL's "disk" driver writes it
// to a file) and what the audio hook sees, for tone length and frequency,
// volume, mute, a hook that rewrites the bytes, playback speed with and
// without SoundTouch, and audio track switches.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "binding/library_loader.h"
#include "binding/sdl_runtime.h"
#include "engine/threads/sdl_event_thread.h"
#include "tests/engine/playback_fixture.h"

namespace {

constexpr int64_t kSecond = 1000000;

// Duration, frequency and peak of the part of a mono signal above a
// threshold.
struct TTone {
  double Seconds = 0;
  double Frequency = 0;
  int Peak = 0;
};

TTone MeasureTone(const std::vector<int16_t>& samples, int rate, int threshold = 300) {
  TTone tone;
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) > threshold) {
      if (first == samples.size()) first = i;
      last = i;
    }
  }
  if (first >= last || rate <= 0) return tone;
  int crossings = 0;
  for (size_t i = first + 1; i <= last; ++i) {
    if (samples[i - 1] < 0 && samples[i] >= 0) ++crossings;
    tone.Peak = std::max(tone.Peak, std::abs(static_cast<int>(samples[i])));
  }
  tone.Seconds = static_cast<double>(last - first + 1) / rate;
  tone.Frequency = crossings / (static_cast<double>(last - first) / rate);
  return tone;
}

// Channel 0 of interleaved 16-bit samples.
std::vector<int16_t> FirstChannel(const std::vector<int16_t>& interleaved, int channels) {
  std::vector<int16_t> mono;
  if (channels <= 0) return mono;
  mono.reserve(interleaved.size() / channels);
  for (size_t i = 0; i + channels <= interleaved.size(); i += channels) mono.push_back(interleaved[i]);
  return mono;
}

std::vector<int16_t> ReadSamples(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Keeps what the audio hook saw (audio thread) and optionally rewrites it.
class THookCapture {
 public:
  void Attach(TFFBasePlayer& player, bool writeConstant = false) {
    player.SetAudioHook(true);
    player.OnAudioHook = [this, writeConstant](TFFBasePlayer*, int64_t, uint8_t* sample, int size,
                                               int sampleRate, int channels) {
      std::lock_guard<std::mutex> guard(lock_);
      rate_ = sampleRate;
      channels_ = channels;
      const size_t count = static_cast<size_t>(size) / 2;
      const size_t old = samples_.size();
      samples_.resize(old + count);
      std::memcpy(samples_.data() + old, sample, count * 2);
      if (writeConstant) {
        auto* values = reinterpret_cast<int16_t*>(sample);
        for (size_t i = 0; i < count; ++i) values[i] = 1000;
      }
    };
  }
  std::vector<int16_t> Mono() const {
    std::lock_guard<std::mutex> guard(lock_);
    return FirstChannel(samples_, channels_);
  }
  int Rate() const {
    std::lock_guard<std::mutex> guard(lock_);
    return rate_;
  }
  int Channels() const {
    std::lock_guard<std::mutex> guard(lock_);
    return channels_;
  }

 private:
  mutable std::mutex lock_;
  std::vector<int16_t> samples_;  // guarded by lock_
  int rate_ = 0;                  // guarded by lock_
  int channels_ = 0;              // guarded by lock_
};

// Plays through SDL's "disk" audio driver into a file of this test.
class PlaybackAudioTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    if (HasFatalFailure()) return;
    // SDL may still be up with another driver from an earlier test.
    if (SDLLoaderExists() && SDLLoader().Initialized() &&
        SDLLoader().CurrentAudioDriver() != "disk") {
      ShutdownSDLEventThread();
      SDLLoader().ReleasePlayer(nullptr);
    }
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->name());
    for (char& c : name)
      if (c == '/') c = '_';
    output_ = std::string(TEST_BINARY_DIR) + "/pb_audio_" + name + ".raw";
    std::filesystem::remove(output_);
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    saved_driver_ = driver ? driver : "";
    ::setenv("SDL_DISKAUDIOFILE", output_.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIODELAY");  // real-time pacing
  }
  void TearDown() override {
    // Starting SDL with the disk driver set SDL_AUDIODRIVER; later players
    // take their driver from it.
    if (saved_driver_.empty())
      ::unsetenv("SDL_AUDIODRIVER");
    else
      ::setenv("SDL_AUDIODRIVER", saved_driver_.c_str(), 1);
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(output_);
  }

  // A player on the disk driver that stops itself at the end of the input.
  void Prepare(THeadlessPlayer& player, TPlaybackRecorder& recorder) {
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    player.SetAudioDriver("disk");
    player.SetEndAction(1);
  }

  // Plays `file` to its end; false when it did not get there.
  bool PlayToEnd(THeadlessPlayer& player, TPlaybackRecorder& recorder, const std::string& file) {
    if (!player.OpenMedia(file, 0, false, true)) {
      ADD_FAILURE() << player.LastErrorMessage();
      return false;
    }
    return recorder.WaitForState(psStop);
  }

  std::string output_;
  std::string saved_driver_;
};

}  // namespace

// What the device played: the tone's length and frequency, at full volume
// and at half volume.
TEST_F(PlaybackAudioTest, ToneReachesTheDeviceWithItsLengthFrequencyAndVolume) {
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  const struct {
    int volume;
    int peak;
  } cases[] = {{128, 4096}, {64, 2048}};
  for (const auto& c : cases) {
    SCOPED_TRACE("volume " + std::to_string(c.volume));
    THookCapture hook;
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    Prepare(player, recorder);
    hook.Attach(player);
    player.SetAudioVolume(c.volume);
    ASSERT_TRUE(PlayToEnd(player, recorder, tone));
    ASSERT_GT(hook.Channels(), 0);
    const TTone played = MeasureTone(FirstChannel(ReadSamples(output_), hook.Channels()), hook.Rate());
    EXPECT_NEAR(played.Seconds, 2.0, 0.1);
    EXPECT_NEAR(played.Frequency, 1000.0, 20.0);
    EXPECT_NEAR(played.Peak, c.peak, c.peak / 20);
    // The hook sees the samples before the volume is applied.
    EXPECT_NEAR(MeasureTone(hook.Mono(), hook.Rate()).Peak, 4096, 200);
  }
}

// Mute silences the device while the clock, the positions and the hook go
// on.
TEST_F(PlaybackAudioTest, MuteSilencesTheDeviceButNotTheClockOrTheHook) {
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  THookCapture hook;
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  Prepare(player, recorder);
  hook.Attach(player);
  player.SetMute(true);
  ASSERT_TRUE(PlayToEnd(player, recorder, tone));
  const std::vector<int16_t> played = ReadSamples(output_);
  ASSERT_GT(played.size(), 44100u);
  for (int16_t sample : played) ASSERT_EQ(sample, 0);
  EXPECT_GE(recorder.LastPosition(), 1500000);
  EXPECT_NEAR(MeasureTone(hook.Mono(), hook.Rate()).Frequency, 1000.0, 20.0);
}

// Bytes the hook writes are the bytes played.
TEST_F(PlaybackAudioTest, AudioHookRewritesWhatIsPlayed) {
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  THookCapture hook;
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  Prepare(player, recorder);
  hook.Attach(player, true);
  ASSERT_TRUE(PlayToEnd(player, recorder, tone));
  const std::vector<int16_t> played = FirstChannel(ReadSamples(output_), hook.Channels());
  size_t constant = 0, other = 0;
  for (int16_t sample : played) {
    if (sample == 1000)
      ++constant;
    else if (sample != 0)
      ++other;
  }
  EXPECT_EQ(other, 0u);
  EXPECT_NEAR(static_cast<double>(constant) / hook.Rate(), 2.0, 0.1);
}

// Double speed on the external clock: SoundTouch keeps the pitch, the
// resampler alone raises it; both halve the duration.
TEST_F(PlaybackAudioTest, DoubleSpeedHalvesTheDurationWithOrWithoutPitchChange) {
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  if (!FFLoader().IsLibLoaded(libSoundTouch) && !FFLoader().LoadLib(libSoundTouch))
    GTEST_SKIP() << "SoundTouch not available: " << FFLoader().LastErrorMessage();
  const struct {
    bool soundTouch;
    double frequency;
  } cases[] = {{true, 1000.0}, {false, 2000.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.soundTouch ? "SoundTouch" : "resampler only");
    THookCapture hook;
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    Prepare(player, recorder);
    hook.Attach(player);
    player.SetSyncType(2);
    player.SetPlaybackSpeed(2.0);
    player.SetUseSoundTouch(c.soundTouch);
    ASSERT_TRUE(PlayToEnd(player, recorder, tone));
    const TTone played = MeasureTone(FirstChannel(ReadSamples(output_), hook.Channels()), hook.Rate());
    EXPECT_NEAR(played.Seconds, 1.0, 0.1);
    EXPECT_NEAR(played.Frequency, c.frequency, c.frequency * 0.03);
  }
}

// Switching the audio track while playing changes the tone; the device is
// reopened for the new track, so the disk file holds the new tone only.
TEST_F(PlaybackAudioTest, SwitchingTheAudioTrackChangesTheTone) {
  const std::string tones = TwoTones3s();
  ASSERT_FALSE(tones.empty());
  THookCapture hook;
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  Prepare(player, recorder);
  hook.Attach(player);
  ASSERT_TRUE(player.OpenMedia(tones, 0, false, true)) << player.LastErrorMessage();
  ASSERT_EQ(player.AudioStreamIndex(), 0);
  ASSERT_TRUE(recorder.WaitForPosition(kSecond));
  player.SetAudioStreamIndex(1);
  EXPECT_EQ(player.AudioStreamIndex(), 1) << player.LastErrorMessage();
  ASSERT_TRUE(recorder.WaitForState(psStop));

  const std::vector<int16_t> heard = hook.Mono();
  const int rate = hook.Rate();
  // The new track starts where the read thread is (its read-ahead is
  // skipped), so less than the file's 3 s is heard.
  ASSERT_GT(heard.size(), static_cast<size_t>(rate) * 3 / 2);
  const std::vector<int16_t> head(heard.begin(), heard.begin() + rate / 2);
  const std::vector<int16_t> tail(heard.end() - rate / 2, heard.end());
  EXPECT_NEAR(MeasureTone(head, rate).Frequency, 1000.0, 20.0);
  EXPECT_NEAR(MeasureTone(tail, rate).Frequency, 2000.0, 40.0);
  EXPECT_NEAR(MeasureTone(FirstChannel(ReadSamples(output_), hook.Channels()), rate).Frequency,
              2000.0, 40.0);
}

// An index of another stream type is refused and the audio goes on.
TEST_F(PlaybackTest, AudioIndexOfAVideoStreamIsRefused) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  const int video = player.VideoStreamIndex();
  const int audio = player.AudioStreamIndex();
  ASSERT_GE(video, 0);
  ASSERT_GE(audio, 0);
  player.SetAudioStreamIndex(audio);  // the current index: nothing happens
  EXPECT_EQ(player.LastErrorMessage(), "");
  player.SetAudioStreamIndex(video);
  EXPECT_EQ(player.LastErrorMessage(), "the stream type is not matched.");
  EXPECT_EQ(player.AudioStreamIndex(), audio);
  const int64_t before = recorder.LastPosition();
  ASSERT_TRUE(recorder.WaitForPosition(before + 300000)) << "playback stopped";
  player.Stop(true);
}

// Short files reach the device whole before the end stops the playback,
// whatever the size of their decoded frames: a WavPack or TTA frame holds
// about a second, an Opus packet 20 ms, WAV a few thousand samples.
// (Musepack, the other large-frame case, has no encoder in ffmpeg; TTA
// stands in for it.)
TEST_F(PlaybackAudioTest, ShortFilesReachTheDeviceWhole) {
  const std::string tone = "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 ";
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      {"WavPack", MakeMedia("short_1s.wv", tone + "-c:a wavpack")},
      {"TTA", MakeMedia("short_1s.tta", tone + "-c:a tta")},
      {"WAV", MakeMedia("short_1s.wav", tone + "-c:a pcm_s16le")},
      {"Opus", MakeMedia("short_1s.opus",
                         "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=1 -c:a libopus "
                         "-b:a 96k")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.file.empty());
    std::filesystem::remove(output_);
    THookCapture hook;
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    Prepare(player, recorder);
    hook.Attach(player);
    ASSERT_TRUE(PlayToEnd(player, recorder, c.file));
    EXPECT_EQ(recorder.CountState(psEnd), 1);
    ASSERT_GT(hook.Channels(), 0);
    const TTone played =
        MeasureTone(FirstChannel(ReadSamples(output_), hook.Channels()), hook.Rate());
    EXPECT_NEAR(played.Seconds, 1.0, 0.03);
    EXPECT_NEAR(played.Frequency, 1000.0, 20.0);
  }
}
