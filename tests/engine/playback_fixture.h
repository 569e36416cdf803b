#pragma once
// Shared pieces of the end-to-end playback tests: generated media, a fixture
// that loads the libraries, and a recorder of a player's events.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "binding/library_loader.h"
#include "engine/player/player_engine.h"
#include "engine/read/flush_packet.h"
#include "tests/support/headless_player.h"
#include "tests/support/make_media.h"
#include "platform/main_thread.h"

// ---- Media (made once per build folder) ----

// 3 s, 160x120 25 fps H.264 test pattern (a keyframe each second) and a
// 1 kHz mono PCM tone.
inline std::string AVClip3s() {
  return MakeMedia("pb_av_3s.mkv",
                   "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=3 "
                   "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a pcm_s16le");
}

// The same, 1 s long.
inline std::string AVClip1s() {
  return MakeMedia("pb_av_1s.mkv",
                   "-f lavfi -i testsrc=size=160x120:rate=25:duration=1 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=1 "
                   "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a pcm_s16le");
}

// 30 s, 160x120 25 fps H.264 (a keyframe each second) with 1 kHz AAC.
inline std::string AVClip30s() {
  return MakeMedia("pb_av_30s.mp4",
                   "-f lavfi -i testsrc=size=160x120:rate=25:duration=30 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=30 "
                   "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k");
}

// 2 s of 1 kHz mono tone (sine source peak 1/8 of full scale: 4096).
inline std::string Tone2s() {
  return MakeMedia("pb_tone_1k_2s.wav",
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=2 -c:a pcm_s16le");
}

// 3 s, two mono audio tracks: 1 kHz (stream 0) and 2 kHz (stream 1).
inline std::string TwoTones3s() {
  return MakeMedia("pb_two_tones_3s.mkv",
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=3 "
                   "-f lavfi -i sine=frequency=2000:sample_rate=44100:duration=3 "
                   "-map 0 -map 1 -c:a pcm_s16le");
}

// ---- Fixture ----

class PlaybackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
    InitFlushPacket();
  }
};

// Waits (serving main-thread calls) until done() holds; false after
// timeoutMs. A guard against hanging, not a measurement.
inline bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs = 20000) {
  return WaitWhileServing(done, timeoutMs, 10, true);
}

// ---- Event recorder ----

// Records a player's OnState, OnPosition, OnOpenFailed and OnFileOpen.
// Handlers run on the notification, fail or start thread (or the main
// thread); lock_ guards the records. Declare it before the player so it
// outlives the player's threads.
class TPlaybackRecorder {
 public:
  void Attach(TFFBasePlayer& player) {
    player.OnState = [this](TFFBasePlayer*, TPlayState state) {
      std::lock_guard<std::mutex> guard(lock_);
      states_.push_back(state);
    };
    player.OnPosition = [this](TFFBasePlayer*, int64_t pts) {
      std::lock_guard<std::mutex> guard(lock_);
      positions_.push_back(pts);
    };
    player.OnOpenFailed = [this](TFFBasePlayer*) {
      std::lock_guard<std::mutex> guard(lock_);
      ++open_failures_;
    };
    player.OnFileOpen = [this](TFFBasePlayer*, int64_t duration, int, int, int&, int&) {
      std::lock_guard<std::mutex> guard(lock_);
      duration_ = duration;
      ++file_opens_;
    };
  }

  std::vector<TPlayState> States() const {
    std::lock_guard<std::mutex> guard(lock_);
    return states_;
  }
  std::vector<int64_t> Positions() const {
    std::lock_guard<std::mutex> guard(lock_);
    return positions_;
  }
  int64_t LastPosition() const {
    std::lock_guard<std::mutex> guard(lock_);
    return positions_.empty() ? -1 : positions_.back();
  }
  int OpenFailures() const {
    std::lock_guard<std::mutex> guard(lock_);
    return open_failures_;
  }
  int FileOpens() const {
    std::lock_guard<std::mutex> guard(lock_);
    return file_opens_;
  }
  int64_t Duration() const {
    std::lock_guard<std::mutex> guard(lock_);
    return duration_;
  }
  int CountState(TPlayState state) const {
    std::lock_guard<std::mutex> guard(lock_);
    return static_cast<int>(std::count(states_.begin(), states_.end(), state));
  }
  bool WaitForState(TPlayState state, uint32_t timeoutMs = 20000) const {
    return WaitUntil([&] { return CountState(state) > 0; }, timeoutMs);
  }
  // Waits for a position at or past `pts`.
  bool WaitForPosition(int64_t pts, uint32_t timeoutMs = 20000) const {
    return WaitUntil([&] { return LastPosition() >= pts; }, timeoutMs);
  }

 private:
  mutable std::mutex lock_;
  std::vector<TPlayState> states_;  // guarded by lock_
  std::vector<int64_t> positions_;  // guarded by lock_
  int open_failures_ = 0;           // guarded by lock_
  int file_opens_ = 0;              // guarded by lock_
  int64_t duration_ = -1;           // guarded by lock_
};

// A headless player with its events recorded, raised on the engine's
// threads (TriggerEventInMainThread off). The recorder is declared first, so
// it outlives the player's threads.
struct TRecordedPlayer {
  TRecordedPlayer() {
    Recorder.Attach(Player);
    Player.SetTriggerEventInMainThread(false);
  }
  TPlaybackRecorder Recorder;
  THeadlessPlayer Player;
};
