// TSDLPlaybackOutput: releasing what the SDL back end kept for a playback.

#include "sdlout/playback_output.h"

#include <SDL2/SDL_render.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include "binding/sdl2_slots.h"
#include "binding/sw_scale_slots.h"

namespace {

void DestroyTexture(SDL_Texture*& texture) {
  if (texture) slot::SDL_DestroyTexture(texture);
  texture = nullptr;
}

void FreeScaler(SwsContext*& scaler) {
  if (scaler) slot::sws_freeContext(scaler);
  scaler = nullptr;
}

}  // namespace

TSDLPlaybackOutput::~TSDLPlaybackOutput() {
  FreeScaler(PictureScaler);
  FreeScaler(SubtitleScaler);
}

void TSDLPlaybackOutput::ReleaseTextures() {
  DestroyTexture(VisualisationTexture);
  DestroyTexture(SubtitleTexture);
  DestroyTexture(TextSubtitleTexture);
  DestroyTexture(PictureTexture);
}

void TSDLPlaybackOutput::ReleaseVisualisation() { DestroyTexture(VisualisationTexture); }

void TSDLPlaybackOutput::Release() {
  FreeScaler(PictureScaler);
  FreeScaler(SubtitleScaler);
  ReleaseTextures();
  TextOverlay = TTextOverlay{};
  LastVisualisationTime = 0;
}
