// TBitmapOutput: construction and destruction, the open call, redraw, the
// show mode, the file-open event, the current frame and the mapping from
// the application's drawing area to picture pixels.

#include "bitmapout/bitmap_output.h"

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

TBitmapOutput::TBitmapOutput(TCustomPlayerX& player, TBackEndHost& host)
    : scalers_(std::make_unique<TBitmapPlaybackScalers>()), player_(player), host_(host) {}

TBitmapOutput::~TBitmapOutput() = default;

void TBitmapOutput::StopOutputForDestruction() {
  // Also from inside a display handler: the posted call running it returns
  // without touching the player.
  StopHandOver();
  player_.OnClearVideo = nullptr;
  player_.OnClearAudio = nullptr;
  player_.OnDisplayFrame = nullptr;
  player_.OnDisplayVideo = nullptr;
  player_.OnDisplayAudio = nullptr;
  player_.OnMeasureAudioScreen = nullptr;
  player_.OnVideoHook = nullptr;
  host_.StopForDestruction();
}

void TBitmapOutput::ReleasePlaybackOutput() { scalers_->Release(); }

bool TBitmapOutput::Open(const std::string& fileName, bool openPaused) {
  return player_.OpenMedia(fileName, 0, openPaused, false);
}

void TBitmapOutput::Redraw() {
  if (TVideoState* is = host_.CurrentVideoState()) host_.RequestRedisplay(is);
}

void TBitmapOutput::ScreenRectToVideoRect(const TRect& displayRect, const TRect& screenRect,
                                          TRect& videoRect) const {
  if (!host_.CurrentVideoState()) {
    videoRect = TRect{};
    return;
  }
  videoRect = ScreenRectToPictureRect(displayRect, screenRect, host_.LastPictureWidth(),
                                      host_.LastPictureHeight());
}

float TBitmapOutput::PictureAspectRatio(int width, int height, AVRational sampleAspectRatio) {
  const float s = sampleAspectRatio.num != 0 ? static_cast<float>(sampleAspectRatio.num) /
                                                   static_cast<float>(sampleAspectRatio.den)
                                             : 0.0f;
  if (height == 0) return 0.0f;
  return static_cast<float>(width) * (s > 0 ? s : 1.0f) / static_cast<float>(height);
}

int32_t TBitmapOutput::DefaultShowMode(bool, bool audioOpen) const {
  return audioOpen ? smWaves : smNone;
}

void TBitmapOutput::SetShowMode(int32_t mode) {
  TVideoState* is = host_.ApplyShowMode(mode);
  if (!is) return;
  MeasureAudioScreen(is);
  {
    TLockGuard guard(audio_lock_);
    FillAudioRect(0, 0, true, false, background_color_, audio_bitmap_.Height(),
                  audio_bitmap_.Width());
  }
  HandOverAudio();
}

void TBitmapOutput::FileOpenScreenSize(TVideoState* is, int& width, int& height) {
  width = is->Display.Width.load(kRelaxed);
  height = is->Display.Height.load(kRelaxed);
}

void TBitmapOutput::FinishFileOpen(TVideoState* is, int width, int height, bool) {
  if (!is) return;
  if (width == 0 || height == 0) {
    width = 640;
    height = 480;
  }
  is->Display.Width.store(width, kRelaxed);
  is->Display.Height.store(height, kRelaxed);
  player_.OnClearVideo(&player_);
  player_.OnClearAudio(&player_);
}

TBitmap* TBitmapOutput::GetCurrentFrame(int64_t& pts) {
  return host_.CurrentFrame(pts, [this](TFrameSlot& vp, TBitmap& bitmap) {
    TPictureBuffer* buffer = vp.BackEndPicture.As<TPictureBuffer>();
    if (!buffer) return true;
    // The play or decoder thread may hold the buffer while it waits for
    // the main thread.
    std::unique_lock<TLock> bufferLock = LockPictureBufferServing(*buffer);
    if (ConvertOnDecode() && buffer->Converted) {
      TBitmap& source = buffer->Converter.Bitmap();
      TLockGuard sourceCanvas(source.Canvas());
      TLockGuard canvas(bitmap.Canvas());
      bitmap.SetPixelFormat(source.PixelFormat());
      bitmap.SetSize(source.Width(), source.Height());
      if (source.Bits()) std::copy_n(source.Bits(), source.SizeInBytes(), bitmap.Bits());
      return true;
    }
    return host_.converter_.ToRGB(buffer->Picture.data, buffer->Picture.linesize,
                                  buffer->PixelFormat, buffer->Width, buffer->Height, true);
  });
}
