#pragma once
// The audio visualisation apart from the surface it is drawn on: where in
// the sample ring the drawing starts, the wave columns with their lane
// separators (show mode 2) and one column of the scrolling spectrogram
// (show mode 3). Each output back end supplies a TSoundSurface that puts the
// rectangles and colours on its own surface (an SDL renderer, a bitmap).
//
// Threads: DrawSoundPicture runs on the play thread (the display refresh).
// It reads the sample ring, its index and the audio write buffer size, which
// the audio callback writes (relaxed atomics: a drawing may mix old and new
// samples). It alone uses the video state's visualisation fields
// (TVisualisationState).
//
// Ownership: the transform and its buffer are stored in the video state,
// which frees them when it is destroyed (not when the audio stream closes:
// a track switch runs while the display draws).

#include <cstdint>

struct TVideoState;

// Where a back end draws the sound. Calls arrive in the order of one
// drawing: BeginWaves, FillWave..., FillSeparator...; or BeginSpectrum and,
// when it returned true and the transform is there, one PutSpectrumColumn.
class TSoundSurface {
 public:
  virtual ~TSoundSurface() = default;
  // Before the wave columns of a drawing of width x height.
  virtual void BeginWaves(int width, int height) = 0;
  // A rectangle in the wave colour (height 0 draws nothing).
  virtual void FillWave(int x, int y, int width, int height) = 0;
  // A rectangle in the separator colour.
  virtual void FillSeparator(int x, int y, int width, int height) = 0;
  // Before a spectrogram column; false: nothing is drawn this time.
  virtual bool BeginSpectrum(int width, int height) = 0;
  // Column x of the spectrogram: colours[row] for rows 0 (top) to height - 1,
  // each 0x00RRGGBB (red from the first channel, green from the second,
  // blue their mean; low frequencies at the bottom).
  virtual void PutSpectrumColumn(int x, const uint32_t* colours, int height) = 0;
};

// Draws the visualisation of `is` (its ShowMode, Width, Height, Paused and
// the ring's format) on `surface`. Nothing below a height of 5 or in show mode 4.
// When the spectrogram's transform cannot be set up, logs "Failed to
// allocate buffers for RDFT, switching to waves display" and sets the video
// state's show mode to 2. lastCallbackTime: av_gettime_relative() µs of the
// last audio callback, 0 before the first; now: the same clock.
void DrawSoundPicture(TVideoState& is, TSoundSurface& surface, int64_t lastCallbackTime,
                      int64_t now);

// Smallest n >= 1 with 2^n >= 2 * height: the spectrogram's transform size.
int RdftBitsForHeight(int height);
