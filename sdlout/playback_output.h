#pragma once
// TSDLPlaybackOutput: what the SDL back end keeps for the playback it shows:
// the textures it draws through, the scalers that fill them, the text
// subtitle overlay's pixels and the time of the last visualisation.
//
// Ownership: TSDLOutput owns one; it starts empty, and every close of
// the current playback empties it (Release), so each playback starts
// afresh. The textures belong to the player's renderer: they are destroyed
// before it (ReleaseTextures when the renderer goes with a window switch,
// Release at the close, which comes before CloseDisplay releases the
// renderer).
//
// Threads and locks: the play thread makes, uses and destroys the textures
// and the scalers while the playback runs (the display step, under the
// player's display lock; ExpireSubtitles and a resize command under the
// play lock). Two other threads touch them only while no play thread
// draws: the application's thread when it moves the output with no play
// thread running (ReleaseTextures under the display lock), and the thread
// that closes the playback once its play thread has stopped or is that
// thread (Release, from the back end's ReleasePlaybackOutput). Nothing here
// is atomic.

#include "engine/subtitles/ass_image_blend.h"

struct SDL_Texture;
struct SwsContext;

struct TSDLPlaybackOutput {
  TSDLPlaybackOutput() = default;
  // Frees the scalers only: the textures must be gone (Release) before the
  // renderer that owns them is destroyed.
  ~TSDLPlaybackOutput();
  TSDLPlaybackOutput(const TSDLPlaybackOutput&) = delete;
  TSDLPlaybackOutput& operator=(const TSDLPlaybackOutput&) = delete;

  SDL_Texture* PictureTexture = nullptr;       // the picture (or its converted copy)
  SDL_Texture* SubtitleTexture = nullptr;      // bitmap subtitles, the picture's size
  SDL_Texture* TextSubtitleTexture = nullptr;  // the text subtitle overlay's boxes
  SDL_Texture* VisualisationTexture = nullptr; // the spectrum's columns
  TTextOverlay TextOverlay;                    // the text subtitles' pixels
  SwsContext* PictureScaler = nullptr;         // picture into PictureTexture
  SwsContext* SubtitleScaler = nullptr;        // bitmap subtitle into SubtitleTexture
  double LastVisualisationTime = 0;            // seconds, when the waves were last drawn

  // Destroys the four textures (made again when next needed).
  void ReleaseTextures();
  // Destroys the visualisation's texture alone.
  void ReleaseVisualisation();
  // Destroys the textures, frees the scalers and forgets the overlay and
  // the visualisation time: the state of a playback not shown yet.
  void Release();
};
