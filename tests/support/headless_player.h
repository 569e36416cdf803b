#pragma once
// THeadlessPlayer: an output back end for tests and benchmarks that draws
// nothing. It queues pictures like the real back ends, runs the display
// refresh (picture timing, late drops, stepping, subtitle expiry) on the
// play thread, and records every picture it shows: pts, size and, when
// asked, a checksum and the mean luma of the visible picture.
//
// Threads: QueuePicture runs on the video decoder thread, DecodeSubtitles on
// the subtitle decoder thread, RefreshVideo on the play thread (play lock
// held), the rest on the application's thread. record_lock_ guards the
// recorded pictures; the counters are atomics. The engine's picture lock
// guards the displayed picture.
//
// SDL: the player uses the audio and video drivers given by
// SDL_AUDIODRIVER / SDL_VIDEODRIVER at construction ("dummy" when unset)
// unless the test sets AudioDriver/VideoDriver. The destructor stops
// playback, ends the process's SDL event thread and lets SDL go, so the
// next player may start SDL with other drivers.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/player/player_engine.h"
#include "tests/support/test_output_player.h"
#include "engine/subtitles/ass_image_blend.h"
#include "platform/bitmap.h"

class THeadlessPlayer : public TTestOutputPlayer {
 public:
  struct TShownPicture {
    int64_t Pts = 0;  // microseconds from the media start
    int Width = 0;
    int Height = 0;
    int Serial = 0;
    uint32_t Checksum = 0;  // of the visible luma plane; 0 without checksums
    int LumaMean = -1;      // 0..255; -1 without checksums
  };

  THeadlessPlayer();
  ~THeadlessPlayer() override;

  std::string ClassName() const override { return "THeadlessPlayer"; }

  // Whether shown pictures get a checksum and a mean luma (costs a pass
  // over each picture; off for the benchmark). Set before playback.
  void SetPictureChecksums(bool value) { checksums_.store(value); }

  // Pictures shown since the last ClearShownPictures, in display order.
  std::vector<TShownPicture> ShownPictures() const;
  void ClearShownPictures();
  // The first picture this player is handed waits this long before it is
  // queued, like a slow decoder start or a slow first upload. Set before
  // playback.
  void SetFirstPictureDelayMs(int value) { first_picture_delay_ms_.store(value); }
  // Pictures queued by the decoder, forced redisplays of a shown picture.
  int QueuedPictures() const { return queued_.load(); }
  int Redisplays() const { return redisplays_.load(); }

  // ---- Output back-end interface ----
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) override;
  void DecodeSubtitles(TVideoState* is) override;
  void RefreshVideo(TVideoState* is, double& remainingTime) override;
  void FileOpenScreenSize(TVideoState* is, int& width, int& height) override;
  void FinishFileOpen(TVideoState* is, int width, int height, bool reported) override;
  void SetShowMode(int32_t mode) override;
  TBitmap* GetCurrentFrame(int64_t& pts) override;

 private:
  // Makes the last shown slot the displayed picture; records it when new,
  // and composes the text subtitles due at its time as the SDL back end
  // does (so libass draws what the playback decoded).
  void Display(TVideoState* is, bool newPicture);

  std::atomic<bool> checksums_{true};
  std::atomic<int> queued_{0};
  std::atomic<int> first_picture_delay_ms_{0};
  std::atomic<int> redisplays_{0};
  mutable std::mutex record_lock_;
  std::vector<TShownPicture> shown_;  // guarded by record_lock_
  TBitmap bitmap_;                    // application's thread (GetCurrentFrame)
  TTextOverlay text_overlay_;         // play thread
};
