#pragma once
// The sound drawn instead of pictures into the SDL renderer: waves (an
// oscilloscope lane per channel, show mode 2) and a scrolling spectrogram
// (show mode 3) in a texture, as engine/video/sound_picture.h computes them from
// the video state's sample ring.
//
// Threads: DisplayAudio runs on the play thread inside the display step,
// under the player's display lock (the renderer is that thread's). It reads
// the sample ring, its index and the audio write buffer size, which the audio
// callback writes (relaxed atomics: a drawing may mix old and new samples).
// It alone uses the visualisation fields of the video state
// (TVisualisationState) and the visualisation texture.
//
// Ownership: the transform and its buffer are stored in the video state,
// which frees them when it is destroyed; the texture belongs to whoever
// holds the reference (the player's TSDLPlaybackOutput, playback_output.h).

#include <cstdint>

#include "engine/video/sound_picture.h"
#include "platform/bitmap.h"

struct SDL_Renderer;
struct SDL_Texture;
struct TVideoState;
class TCriticalSection;
class TFFBaseComponent;

struct TAudioDisplayParams {
  SDL_Renderer* Renderer = nullptr;
  TCriticalSection* RenderLock = nullptr;  // around SDL_RenderFillRect; may be nil
  const TFFBaseComponent* Sender = nullptr;  // for the texture's log line
  TRGBColor WaveColor{255, 255, 255};
  TRGBColor SeparatorColor{0, 0, 255};
  int64_t LastAudioCallbackTime = 0;  // µs (av_gettime_relative), 0 before the first callback
  int64_t Now = 0;                    // µs, same clock
};

// Draws the visualisation of `is` (its ShowMode, Width, Height, Paused and
// the ring's format) into the renderer's back buffer, which the caller has cleared to
// the background. Nothing below a height of 5 or in show mode 4. When the
// transform cannot be set up, logs "Failed to allocate buffers for RDFT,
// switching to waves display" and sets the video state's show mode to 2.
void DisplayAudio(TVideoState& is, SDL_Texture*& visTexture, const TAudioDisplayParams& params);
