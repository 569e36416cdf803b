// TCustomPlayerX: construction and destruction, the open call, redraw, the
// show mode, the file-open event, the current frame and the mapping from
// the application's drawing area to picture pixels.

#include "bitmapout/custom_player_x.h"

#include <algorithm>
#include <cmath>

#include "bitmapout/picture_buffer.h"
#include "bitmapout/playback_scalers.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/threads/event_queue.h"
#include "engine/video/display_rect.h"
#include "platform/lock.h"
#include "platform/main_thread.h"

TCustomPlayerX::TCustomPlayerX() : scalers_(std::make_unique<TBitmapPlaybackScalers>()) {}

TCustomPlayerX::~TCustomPlayerX() {
  // For a DIRUzurad this is the second run, as its own destructor has made the same call, so the
  // step must stay repeatable.
  StopOutputForDestruction();
  ReleaseSDLForDestruction();
}

void TCustomPlayerX::StopOutputForDestruction() {
  // Also from inside a display handler: the posted call running it returns
  // without touching the player.
  StopHandOver();
  OnClearVideo = nullptr;
  OnClearAudio = nullptr;
  OnDisplayFrame = nullptr;
  OnDisplayVideo = nullptr;
  OnDisplayAudio = nullptr;
  OnMeasureAudioScreen = nullptr;
  OnVideoHook = nullptr;
  StopForDestruction();
}

void TCustomPlayerX::ReleasePlaybackOutput() { scalers_->Release(); }

bool TCustomPlayerX::Open(const std::string& fileName, bool openPaused) {
  return OpenMedia(fileName, 0, openPaused, false);
}

void TCustomPlayerX::Redraw() {
  // Does nothing when there is no playback.
  if (TVideoState* is = CurrentVideoState()) RequestRedisplay(is);
}

void TCustomPlayerX::ScreenRectToVideoRect(const TRect& displayRect, const TRect& screenRect,
                                           TRect& videoRect) const {
  if (!CurrentVideoState()) {
    videoRect = TRect{};
    return;
  }
  videoRect =
      ScreenRectToPictureRect(displayRect, screenRect, LastPictureWidth(), LastPictureHeight());
}

// For 720 x 576 with sample aspect 16:15 the result is 720 x 1.0667 / 576, about 1.333. A
// numerator of 0 gives s = 0, which counts as square pixels, and a height of 0 returns 0 instead
// of dividing.
float TCustomPlayerX::PictureAspectRatio(int width, int height, AVRational sampleAspectRatio) {
  const float s = sampleAspectRatio.num != 0 ? static_cast<float>(sampleAspectRatio.num) /
                                                   static_cast<float>(sampleAspectRatio.den)
                                             : 0.0f;
  if (height == 0) return 0.0f;
  return static_cast<float>(width) * (s > 0 ? s : 1.0f) / static_cast<float>(height);
}

int32_t TCustomPlayerX::DefaultShowMode(bool, bool audioOpen) const {
  return audioOpen ? smWaves : smNone;
}

void TCustomPlayerX::SetShowMode(int32_t mode) {
  TVideoState* is = ApplyShowMode(mode);
  if (!is) return;
  // Resizes the bitmap if needed, but paints it only when the size changed; the fill below clears
  // the old mode's drawing in the other case too. Otherwise a spectrogram would scroll over
  // leftover waves.
  MeasureAudioScreen(is);
  {
    TLockGuard guard(audio_lock_);
    // Only audio_lock_ is held here, so the canvas lock is requested and the bitmap lock is not.
    FillAudioRect(0, 0, true, false, background_color_, audio_bitmap_.Height(),
                  audio_bitmap_.Width());
  }
  // Called with audio_lock_ released, as in DisplayAudio, to keep the lock order.
  HandOverAudio();
}

void TCustomPlayerX::DoFileOpen() {
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  int width = is->Display.Width.load(kRelaxed);
  int height = is->Display.Height.load(kRelaxed);
  if (OnFileOpen.Assigned()) {
    int64_t duration = 0;
    int frameWidth = -1, frameHeight = -1;
    FileOpenFacts(is, duration, frameWidth, frameHeight);
    OnFileOpen(this, duration, frameWidth, frameHeight, width, height);
  }
  if (width == 0 || height == 0) {
    width = 640;
    height = 480;
  }
  is->Display.Width.store(width, kRelaxed);
  is->Display.Height.store(height, kRelaxed);
  OnClearVideo(this);
  OnClearAudio(this);
}

// Fills the bitmap from the slot's picture buffer in one of two ways: by copying the RGB bitmap
// already made on the decoder thread, or by converting the raw planes now. The buffer lock is held
// throughout, so the picture cannot change midway.
TBitmap* TCustomPlayerX::GetCurrentFrame(int64_t& pts) {
  return CurrentFrame(pts, [this](TFrameSlot& vp, TBitmap& bitmap) {
    TPictureBuffer* buffer = vp.BackEndPicture.As<TPictureBuffer>();
    // A slot without a buffer leaves the bitmap as it was and still reports true.
    if (!buffer) return true;
    // The play or decoder thread may hold the buffer while it waits for
    // the main thread.
    std::unique_lock<TLock> bufferLock = LockPictureBufferServing(*buffer);
    // Both tests are needed: the setting can be switched on after this picture was queued, and
    // then no converted bitmap exists for it.
    if (ConvertOnDecode() && buffer->Converted) {
      TBitmap& source = buffer->Converter.Bitmap();
      TLockGuard sourceCanvas(source.Canvas());
      TLockGuard canvas(bitmap.Canvas());
      // Format and size are matched before the copy, because copy_n writes the source's full byte
      // count into the target.
      bitmap.SetPixelFormat(source.PixelFormat());
      bitmap.SetSize(source.Width(), source.Height());
      if (source.Bits()) std::copy_n(source.Bits(), source.SizeInBytes(), bitmap.Bits());
      return true;
    }
    return converter_.ToRGB(buffer->Picture.data, buffer->Picture.linesize, buffer->PixelFormat,
                            buffer->Width, buffer->Height, true);
  });
}
