#pragma once
// What the bitmap player's tests share: the player with SDL's dummy audio
// driver, the main thread's own call pump (no window system), and a record
// of what the display events delivered.
//
// Threads: the test runs on the process's main thread; WaitUntil serves the
// main-thread calls the player's display events arrive through. The
// recording handlers run on the main thread (OnDisplayVideo,
// OnDisplayAudio) or the play thread (OnDisplayFrame); the record is
// guarded by lock_.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "binding/library_loader.h"
#include "bitmapout/bitmap_output.h"
#include "engine/read/flush_packet.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/open/video_state.h"
#include "tests/support/test_clips.h"
#include "platform/main_thread.h"

// The colour of pixel (x, y) of a 32-bit bitmap (B, G, R, A bytes).
inline TRGB PixelOf(const TBitmap& bitmap, int x, int y) {
  if (x < 0 || y < 0 || x >= bitmap.Width() || y >= bitmap.Height() ||
      bitmap.PixelFormat() != TPixelFormat::pf32bit)
    return TRGB{-1000, -1000, -1000};
  const uint8_t* p = bitmap.ScanLine(y) + 4 * x;
  return TRGB{p[2], p[1], p[0]};
}

// Waits (serving main-thread calls) until done() holds; false after
// timeoutMs. A guard against hanging, not a measurement.
inline bool WaitUntil(const std::function<bool()>& done, uint32_t timeoutMs = 30000) {
  return WaitWhileServing(done, timeoutMs, 10, true);
}

// One OnDisplayVideo.
struct TDeliveredPicture {
  int64_t Pts = 0;
  int Width = 0;
  int Height = 0;
  float Aspect = 0;
  bool OnMainThread = false;
  TRGB Centre;
  TRGB Probe;  // at the fixture's probe point
};

class BitmapPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
    InitFlushPacket();
    player_ = std::make_unique<DIRUzurad>();
    player_->SetAudioDriver("dummy");
  }

  void TearDown() override {
    if (player_) {
      // The handlers of a test (or of a table row) capture its locals; the
      // stop below serves main-thread calls still queued for them.
      player_->OnClearVideo = nullptr;
      player_->OnClearAudio = nullptr;
      player_->OnDisplayVideo = nullptr;
      player_->OnDisplayAudio = nullptr;
      player_->OnDisplayFrame = nullptr;
      player_->OnMeasureAudioScreen = nullptr;
      player_->OnVideoHook = nullptr;
      player_->Stop(true);
    }
    player_.reset();
  }

  DIRUzurad& Player() { return *player_; }

  // A fresh player and an empty record (for tests that run a table of
  // playbacks).
  void Restart() {
    TearDown();
    {
      std::lock_guard<std::mutex> guard(lock_);
      pictures_.clear();
    }
    SetUp();
  }

  // Records every OnDisplayVideo (centre colour and the probe point's).
  void RecordPictures(int probeX = 0, int probeY = 0) {
    Player().OnDisplayVideo = [this, probeX, probeY](TFFBasePlayer*, TBitmap* bitmap,
                                                     float aspect, int64_t pts) {
      TDeliveredPicture picture;
      picture.Pts = pts;
      picture.Width = bitmap->Width();
      picture.Height = bitmap->Height();
      picture.Aspect = aspect;
      picture.OnMainThread = IsMainThread();
      picture.Centre = PixelOf(*bitmap, bitmap->Width() / 2, bitmap->Height() / 2);
      picture.Probe = PixelOf(*bitmap, probeX, probeY);
      std::lock_guard<std::mutex> guard(lock_);
      pictures_.push_back(picture);
    };
  }

  std::vector<TDeliveredPicture> Pictures() {
    std::lock_guard<std::mutex> guard(lock_);
    return pictures_;
  }
  size_t PictureCount() {
    std::lock_guard<std::mutex> guard(lock_);
    return pictures_.size();
  }

  // Opens `file` (not paused) and waits until the playback runs.
  void Play(const std::string& file) {
    ASSERT_FALSE(file.empty()) << "the clip could not be made";
    ASSERT_TRUE(Player().Open(file, false)) << Player().LastErrorMessage();
    ASSERT_TRUE(WaitUntil([&] { return EngineOf(Player()).CurrentVideoState() != nullptr; }))
        << Player().LastErrorMessage();
  }

  // Waits until the playback of a clip has stopped at its end.
  bool WaitForEnd(uint32_t timeoutMs = 30000) {
    return WaitUntil(
        [&] { return Player().PlayState() == psEnd || !EngineOf(Player()).CurrentVideoState(); },
        timeoutMs);
  }

  int VideoStateShowMode() {
    TVideoState* is = EngineOf(Player()).CurrentVideoState();
    return is ? is->Display.ShowMode.load() : 0;
  }

  std::unique_ptr<DIRUzurad> player_;
  std::mutex lock_;
  std::vector<TDeliveredPicture> pictures_;  // guarded by lock_
};
