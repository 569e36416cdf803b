#pragma once
// TBitmapOutput: the output back end for applications that draw video
// themselves; the bitmap player (TCustomPlayerX, DIRUzurad:
// mediasuite/bitmap_player.h) owns one and forwards its settings and
// operations to it, the engine calls it as its TOutputBackEnd. It reaches
// the engine through TBackEndHost (engine/player/back_end_host.h) and the
// player's properties and events through the published player, the sender
// of what it raises and logs. It creates no window: every decoded picture is kept in a
// picture buffer of the output pixel format, and when it is due the
// application gets the raw picture (OnDisplayFrame) and/or an RGB bitmap of
// it (OnDisplayVideo); the sound's waves or spectrogram are drawn on a
// bitmap of their own and handed over with OnDisplayAudio. SDL serves only
// the sound and the queues' locks. //
// Threads and locks:
// - The application's thread (normally the main thread) sets properties,
//   assigns events and calls Open, Redraw, SetShowMode, GetCurrentFrame and
//   ScreenRectToVideoRect.
// - The video decoder thread runs QueuePicture: it copies (or scales) each
//   picture into its slot's buffer, runs the frame and video hooks there
//   and, with ConvertOnDecode, makes the RGB bitmap. When a slot's buffer
//   is missing or of another size it asks the play thread to (re)allocate
//   it and waits on the picture queue's condition.
// - The subtitle decoder thread runs DecodeSubtitles (scales each bitmap
//   subtitle rectangle once).
// - The play thread (play lock held) runs RefreshVideo, AllocatePicture and
//   the display: OnDisplayFrame and OnMeasureAudioScreen are raised there;
//   OnDisplayVideo, OnDisplayAudio and OnClearVideo reach the main thread as
//   posted calls (PostToMainThread): the play thread copies the picture (or
//   the visualisation) into a hand-over bitmap and goes on without waiting
//   for the main thread (bitmapout/display_hand_over.cpp). So every
//   operation, destruction included, may be called from those handlers.
// - Locks: each picture buffer's own lock (see picture_buffer.h);
//   subtitle_lock_ guards the subtitle queue's waiting slots between the
//   play thread's expiry and a blend on the decoder thread; audio_lock_
//   guards the audio bitmap (taken before its canvas lock); hand_over_lock_
//   guards the hand-over bitmaps and their flags (never held while a handler
//   runs). Lock order: play lock, picture lock (engine), buffer lock,
//   subtitle_lock_; buffer lock, hand_over_lock_, audio_lock_, canvas locks. No lock of this class
//   is held while a handler runs on the main thread.
//
// Ownership: the player owns the audio bitmap and the scalers of the
// playback it shows (bitmapout/playback_scalers.h, released when that
// playback closes); picture buffers belong to the
// picture queue's slots and subtitle images to the subtitle slots (both
// freed with the video state). The bitmaps handed to the events stay owned
// by the player (the hand-over copies) and are valid only during the
// handler.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/player/back_end_host.h"
#include "engine/player/output_back_end.h"
#include "mediasuite/bitmap_player.h"
#include "platform/bitmap.h"
#include "platform/export.h"
#include "platform/lock.h"
#include "platform/locks.h"

struct TBitmapPlaybackScalers;
struct TFrameSlot;
struct TPictureBuffer;

class TBitmapOutput final : public TOutputBackEnd {
 public:
  // Made by the player's constructor (application's thread), which then
  // attaches it to the engine.
  TBitmapOutput(TCustomPlayerX& player, TBackEndHost& host);
  ~TBitmapOutput() override;
  TBitmapOutput(const TBitmapOutput&) = delete;
  TBitmapOutput& operator=(const TBitmapOutput&) = delete;

  // ---- Settings ----
  // Make the RGB bitmap (and blend the subtitle) on the decoder thread once
  // per picture, instead of on the play thread at every display.
  bool ConvertOnDecode() const { return convert_on_decode_.load(kRelaxed); }
  void SetConvertOnDecode(bool value) { convert_on_decode_.store(value, kRelaxed); }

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
  int64_t VideoConversions() const { return video_conversions_.load(kRelaxed); }

  // ---- Output operations (application's thread) ----
  void SetShowMode(int32_t mode) override;
  TBitmap* GetCurrentFrame(int64_t& pts) override;

  // The picture's display width / height: width x (sample aspect ratio when
  // positive, else 1) / height, in single precision.
  static float PictureAspectRatio(int width, int height, AVRational sampleAspectRatio);

  static constexpr auto kRelaxed = std::memory_order_relaxed;

  // The first step of the destructor of the most derived player class:
  // detaches the back end's events and stops the engine
  // (StopForDestruction), so no engine thread calls the output while the
  // player's parts are taken apart.
  void StopOutputForDestruction();

  // ---- Output back-end interface (engine threads) ----
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) override;
  void DecodeSubtitles(TVideoState* is) override;
  void RefreshVideo(TVideoState* is, double& remainingTime) override;
  void AllocatePicture(TVideoState* is) override;
  void FileOpenScreenSize(TVideoState* is, int& width, int& height) override;
  void FinishFileOpen(TVideoState* is, int width, int height, bool reported) override;
  void ReleasePlaybackOutput() override;
  // Waves when there is sound, else nothing.
  int32_t DefaultShowMode(bool videoOpen, bool audioOpen) const override;
  // Pictures go to bitmaps, not through SDL's video.
  bool UsesSDLVideo() const override { return false; }

 private:
  // ---- Decoder threads (bitmapout/picture_queueing.cpp) ----
  // OnVideoHook on the frame, drawn back into the buffer. True when it
  // filled the buffer.
  bool ApplyVideoHook(TPictureBuffer& buffer, const AVFrame* frame, double pts);
  // With ConvertOnDecode and an OnDisplayVideo handler: blend the due
  // subtitle and make the RGB bitmap now. Buffer lock held.
  void ConvertOnDecode_Locked(TVideoState* is, TPictureBuffer& buffer, double pts);
  // Scales the frame into the buffer (DisableVideoFilter: the frame has the
  // decoder's format). < 0 on failure, after logging.
  int ScaleIntoBuffer(TPictureBuffer& buffer, const AVFrame* frame);
  // The subtitle rectangles of a slot as picture-scale images. False ends
  // the subtitle decoding.
  bool PrepareSubtitle(TVideoState* is, TFrameSlot& slot);

  // ---- Play thread (bitmapout/picture_display.cpp) ----
  void DisplayVideo(TVideoState* is);
  // Hands the last shown picture to the application; returns that slot.
  TFrameSlot* DisplayImage(TVideoState* is);
  // Blends the text subtitles and the waiting bitmap subtitle due at `pts`
  // (seconds) into the buffer.
  // Buffer lock held; takes subtitle_lock_.
  void BlendDueSubtitle_Locked(TVideoState* is, TPictureBuffer& buffer, double pts);
  void ExpireSubtitles(TVideoState* is) override;

  // ---- Hand-over to the main thread (bitmapout/display_hand_over.cpp) ----
  // Play thread (or the application's thread for a show-mode change): copy
  // what the application is to see and post its delivery, unless the main
  // thread is drawing the previous copy. Never wait for the main thread.
  void HandOverVideo(TVideoState* is, TBitmap& bitmap, float aspectRatio, int64_t pts);
  void HandOverAudio();
  void HandOverClear();
  // Main thread (posted calls): raise the events with the hand-over copies.
  void DeliverVideo();
  void DeliverAudio();
  // Ends the hand-over (destruction): posted calls not run yet are dropped.
  void StopHandOver();

  // ---- Audio bitmap (bitmapout/audio_display.cpp) ----
  // Asks OnMeasureAudioScreen for the size, resizes the audio bitmap to it.
  void MeasureAudioScreen(TVideoState* is);
  void DisplayAudio(TVideoState* is);
  // Fills a rectangle of the audio bitmap; lockCanvas / takeBitmapLock say
  // whether to take its canvas lock and the audio bitmap lock.
  void FillAudioRect(int x, int y, bool lockCanvas, bool takeBitmapLock, TColor color, int height,
                     int width);

  // The decoder threads' scalers (threads: see its header); made with the
  // player.
  const std::unique_ptr<TBitmapPlaybackScalers> scalers_;
  std::atomic<bool> convert_on_decode_{false};
  std::atomic<int64_t> video_conversions_{0};
  TCriticalSection subtitle_lock_;
  TCriticalSection audio_lock_;
  TBitmap audio_bitmap_;  // guarded by audio_lock_ (then its canvas lock)

  // The hand-over copies and their state. alive_ is false once destruction
  // began: a posted call checks it before and after the handler.
  std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
  TLock hand_over_lock_;
  TBitmap handed_video_ SUITE_GUARDED_BY(hand_over_lock_);
  TVideoState* handed_video_state_ SUITE_GUARDED_BY(hand_over_lock_) = nullptr;
  float handed_video_aspect_ SUITE_GUARDED_BY(hand_over_lock_) = 0.0f;
  int64_t handed_video_pts_ SUITE_GUARDED_BY(hand_over_lock_) = 0;
  bool video_posted_ SUITE_GUARDED_BY(hand_over_lock_) = false;
  bool drawing_video_ SUITE_GUARDED_BY(hand_over_lock_) = false;
  TBitmap handed_audio_ SUITE_GUARDED_BY(hand_over_lock_);
  bool audio_posted_ SUITE_GUARDED_BY(hand_over_lock_) = false;
  bool drawing_audio_ SUITE_GUARDED_BY(hand_over_lock_) = false;

  // Display colours.
  const TColor background_color_ = RGBColor(0, 0, 0);
  const TColor wave_color_ = RGBColor(255, 255, 255);
  const TColor separator_color_ = RGBColor(0, 0, 255);

  // The published player (properties, events, the sender) and the engine's
  // host interface; both outlive the output.
  TCustomPlayerX& player_;
  TBackEndHost& host_;
};
