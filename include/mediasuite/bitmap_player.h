#pragma once
// The bitmap output player, DIRUzurad: opens no window; every picture is
// handed to the application as a raw picture (OnDisplayFrame) and/or an RGB
// bitmap (OnDisplayVideo), the sound's waves or spectrogram as a bitmap of
// their own (OnDisplayAudio), on the main thread and in step with the sound.
//
// Threads: as sdl_player.h; the display events run on the main thread,
// which must run the suite's main-thread calls (mediasuite/base.h).
// They are posted there (the play thread never waits for them), so their
// handlers, like the state, position and open-failed handlers, may call
// every operation of the player and may destroy it.
//
// Seeking: as sdl_player.h (keyframe seeks, sfExact, StepToPreviousFrame).
// The picture at a time without playing: frame_grab.h.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "mediasuite/bitmap.h"
#include "mediasuite/media_info.h"  // MediaInfo()
#include "mediasuite/player.h"
#include "mediasuite/base.h"  // the main-thread calls

struct AVRational;
class TBitmapOutput;

/// The bitmap output player: opens no window; hands every picture to the
/// application (its output, TBitmapOutput, owned, says on which thread each
/// step runs and which locks it takes). DIRUzurad is its published form.
class SUITE_API TCustomPlayerX : public TFFBasePlayer {
 public:
  // The raw picture in the output pixel format (pixFmt: an AVPixelFormat
  // value, as for OnFrameHook); aspectRatio is the
  // picture's display width / height; pts in µs from the media start.
  using TDisplayFrameEvent = void(TFFBasePlayer* sender, AVPicture* picture, int pixFmt, int width,
                                  int height, float aspectRatio, int64_t pts);
  // A bitmap to draw: the picture in RGB, or the audio visualisation.
  using TDisplayEvent = void(TFFBasePlayer* sender, TBitmap* bitmap, float aspectRatio,
                             int64_t pts);
  // The size the audio bitmap should have (negative: 640 x 480).
  using TMeasureScreenEvent = void(TFFBasePlayer* sender, int& width, int& height);

  TCustomPlayerX();
  ~TCustomPlayerX() override;

  std::string ClassName() const override { return "TCustomPlayerX"; }

  // ---- Events ----
  // The application should blank its video image: main thread (from the
  // display, always, as a posted call; from the file open, where OnFileOpen
  // runs).
  TEventHandler<TNotifyEvent> OnClearVideo;
  // The application should blank its audio image: where OnFileOpen runs.
  TEventHandler<TNotifyEvent> OnClearAudio;
  // Play thread, at each display of a picture, under the picture buffer's
  // lock: the handler may read (or change) the planes until it returns; it
  // must not wait for the main thread or call back into the player.
  TEventHandler<TDisplayFrameEvent> OnDisplayFrame;
  // Main thread, at each display of a picture (a posted call: the play
  // thread does not wait; a picture shown while the handler still draws the
  // previous one is not handed over). The bitmap is a copy owned by the
  // player, valid during the handler only. The handler may call any
  // operation, destroying the player included. While the main thread does
  // not serve its calls, the newest picture waits for it. Exceptions are
  // logged ("Error Exceptions are logged ("Error
  // in OnDisplayVideo event: ").
  TEventHandler<TDisplayEvent> OnDisplayVideo;
  // Main thread, after each drawing of the visualisation (and a show-mode
  // change), handed over like OnDisplayVideo: a copy of the audio bitmap,
  // valid during the handler only; the handler may call any operation.
  TEventHandler<TDisplayEvent> OnDisplayAudio;
  // Play thread before the visualisation is drawn (the thread of
  // SetShowMode when it changes the mode): answer the audio bitmap's size.
  TEventHandler<TMeasureScreenEvent> OnMeasureAudioScreen;
  // Video decoder thread (VideoHook True): draw on the bitmap (its canvas
  // is locked meanwhile). Must not wait for the main thread.
  TEventHandler<TVideoHookEvent> OnVideoHook;

  // ---- Settings ----
  // Make the RGB bitmap (and blend the subtitle) on the decoder thread once
  // per picture, instead of on the play thread at every display.
  bool ConvertOnDecode() const;
  void SetConvertOnDecode(bool value);

  // ---- Operations (application's thread) ----
  // Opens fileName without waiting for the open.
  bool Open(const std::string& fileName, bool openPaused);
  // The next refresh shows the current picture (and visualisation) again.
  void Redraw();
  // A rectangle of the application's drawing area (any corner order) to
  // picture pixels, given where the application drew the picture; all zeros
  // without playback. Takes no lock.
  void ScreenRectToVideoRect(const TRect& displayRect, const TRect& screenRect,
                             TRect& videoRect) const;
  // RGB conversions made for OnDisplayVideo since the player was created.
  int64_t VideoConversions() const;

  // ---- Output operations (application's thread) ----
  using TFFBasePlayer::SetShowMode;
  void SetShowMode(int32_t mode) override;
  TBitmap* GetCurrentFrame(int64_t& pts) override;

  // The picture's display width / height: width x (sample aspect ratio when
  // positive, else 1) / height, in single precision.
  static float PictureAspectRatio(int width, int height, AVRational sampleAspectRatio);

 protected:
  static constexpr auto kRelaxed = std::memory_order_relaxed;

  // The first step of the destructor of the most derived class: detaches
  // the back end's events and stops the engine. A class derived from this
  // one calls it first in its destructor, so no engine thread calls the
  // player's operations while its parts are taken apart.
  void StopOutputForDestruction();

 private:
  // The output (owned; attached to the engine from the constructor to the
  // destructor).
  std::unique_ptr<TBitmapOutput> output_;
};

// The published player.
class SUITE_API DIRUzurad : public TCustomPlayerX {
 public:
  ~DIRUzurad() override { StopOutputForDestruction(); }
  std::string ClassName() const override { return "DIRUzurad"; }
};
