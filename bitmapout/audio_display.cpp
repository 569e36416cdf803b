// TBitmapOutput's audio bitmap: its size (OnMeasureAudioScreen), the waves
// or spectrogram drawn on it from the sample ring, and its hand-over to the
// main thread (OnDisplayAudio, display_hand_over.cpp).

#include <mutex>

#include "binding/av_util_slots.h"
#include "bitmapout/bitmap_output.h"
#include "engine/open/video_state.h"
#include "engine/video/sound_picture.h"
#include "platform/lock.h"

namespace {

// The audio bitmap as a drawing surface; its canvas is locked by the caller.
class TBitmapSoundSurface : public TSoundSurface {
 public:
  TBitmapSoundSurface(TBitmap& bitmap, TColor background, TColor wave, TColor separator)
      : bitmap_(bitmap), background_(background), wave_(wave), separator_(separator) {}

  void BeginWaves(int width, int height) override {
    bitmap_.Canvas().FillRect(TRect{0, 0, width, height}, background_);
  }
  void FillWave(int x, int y, int width, int height) override { Fill(x, y, width, height, wave_); }
  void FillSeparator(int x, int y, int width, int height) override {
    Fill(x, y, width, height, separator_);
  }
  // The spectrogram scrolls over the bitmap itself: earlier columns stay.
  bool BeginSpectrum(int, int) override { return true; }
  // Draws one column pixel by pixel, with colours[0] at the top; the array must hold height
  // entries.
  void PutSpectrumColumn(int x, const uint32_t* colours, int height) override {
    for (int y = 0; y < height; ++y) {
      const uint32_t c = colours[y];
      // Red, green and blue are taken from bits 16, 8 and 0 upwards: 0x00FF8040 gives 255, 128 and
      // 64. The top byte is ignored.
      Fill(x, y, 1, 1, RGBColor(static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8),
                                static_cast<uint8_t>(c)));
    }
  }

 private:
  // Turns a position and size into edges: x 10 with width 3 gives 10 and 13.
  void Fill(int x, int y, int width, int height, TColor color) {
    bitmap_.Canvas().FillRect(TRect{x, y, x + width, y + height}, color);
  }

  TBitmap& bitmap_;
  const TColor background_;
  const TColor wave_;
  const TColor separator_;
};

}  // namespace

void TBitmapOutput::MeasureAudioScreen(TVideoState* is) {
  TLockGuard guard(audio_lock_);
  int width = is->Display.Width.load(kRelaxed);
  int height = is->Display.Height.load(kRelaxed);
  player_.OnMeasureAudioScreen(&player_, width, height);
  if (width < 0) width = 640;
  if (height < 0) height = 480;
  is->Display.Width.store(width, kRelaxed);
  is->Display.Height.store(height, kRelaxed);
  if (audio_bitmap_.Width() != width || audio_bitmap_.Height() != height) {
    TLockGuard canvas(audio_bitmap_.Canvas());
    audio_bitmap_.SetSize(width, height);
    FillAudioRect(0, 0, false, false, background_color_, height, width);
  }
}

void TBitmapOutput::DisplayAudio(TVideoState* is) {
  if (is->Display.ShowMode.load(kRelaxed) == smNone) return;
  MeasureAudioScreen(is);
  if (is->Display.Height.load(kRelaxed) < 5) return;
  {
    TLockGuard guard(audio_lock_);
    TLockGuard canvas(audio_bitmap_.Canvas());
    TBitmapSoundSurface surface(audio_bitmap_, background_color_, wave_color_, separator_color_);
    DrawSoundPicture(*is, surface, host_.AudioCallbackTime(), slot::av_gettime_relative());
  }
  HandOverAudio();
}

void TBitmapOutput::FillAudioRect(int x, int y, bool lockCanvas, bool takeBitmapLock, TColor color,
                                  int height, int width) {
  std::unique_lock<TCriticalSection> bitmapLock(audio_lock_, std::defer_lock);
  if (takeBitmapLock) bitmapLock.lock();
  std::unique_lock<TCanvas> canvasLock(audio_bitmap_.Canvas(), std::defer_lock);
  if (lockCanvas) canvasLock.lock();
  audio_bitmap_.Canvas().FillRect(TRect{x, y, x + width, y + height}, color);
}
