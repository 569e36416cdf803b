// TSDLOutput's text subtitles (play thread, display step): the video
// state's libass track rendered at the display size into an overlay of a
// few boxes (one per group of overlapping images). Where the picture was
// just converted into the window's surface, the boxes are blended into it
// there (the picture is drawn anew at every display, so no text of before
// stays). Else they are uploaded one below the other into one texture when
// the text changes, and each box drawn over the picture. The texture only
// grows (in steps of 64 pixels), so text that moves or changes does not
// make a new one for every picture.

#include <SDL2/SDL.h>

#include <algorithm>

#include "binding/sdl2_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/subtitles/ass_image_blend.h"
#include "sdlout/sdl_output.h"
#include "sdlout/playback_output.h"

namespace {

constexpr int kTextureStep = 64;

int RoundUp(int value) { return (value + kTextureStep - 1) / kTextureStep * kTextureStep; }

}  // namespace

void TSDLOutput::DrawTextSubtitles(TVideoState* is, const TFrameSlot& vp, int x, int y, int width,
                                   int height, bool pictureInSurface) {
  if (!is->TextSubtitles.Active()) return;
  TTextOverlay& overlay = playback_->TextOverlay;
  SDL_Texture*& texture = playback_->TextSubtitleTexture;
  bool changed =
      is->TextSubtitles.RenderOverlay(vp.Pts, width, height, vp.Width, vp.Height, overlay);
  if (overlay.Parts.empty()) return;
  if (pictureInSurface) {
    if (SDL_Surface* surface = presenter_.SurfaceToDrawOver(renderer_)) {
      BlendTextOverlayRGB32(overlay, static_cast<uint8_t*>(surface->pixels), surface->pitch,
                            surface->w, surface->h, x, y);
      // A texture kept would hold the text of before when the picture goes
      // through a texture again.
      if (texture) slot::SDL_DestroyTexture(texture);
      texture = nullptr;
      return;
    }
  }
  int needWidth = 0, needHeight = 0;
  for (const TTextOverlayPart& part : overlay.Parts) {
    needWidth = std::max(needWidth, part.Width);
    needHeight += part.Height;
  }
  int textureWidth = 0, textureHeight = 0;
  // A texture gone with its renderer (window switch) is made again.
  if (!texture ||
      slot::SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight) != 0 ||
      textureWidth < needWidth || textureHeight < needHeight) {
    if (ReallocTexture(texture, SDL_PIXELFORMAT_ARGB8888,
                       RoundUp(std::max(needWidth, textureWidth)),
                       RoundUp(std::max(needHeight, textureHeight)), SDL_BLENDMODE_BLEND,
                       false) < 0)
      return;
    changed = true;
  }
  int row = 0;
  for (const TTextOverlayPart& part : overlay.Parts) {
    const SDL_Rect source{0, row, part.Width, part.Height};
    if (changed)
      slot::SDL_UpdateTexture(texture, &source, overlay.Pixels.data() + part.Offset,
                              part.Width * 4);
    const SDL_Rect target{x + part.X, y + part.Y, part.Width, part.Height};
    slot::SDL_RenderCopy(renderer_, texture, &source, &target);
    row += part.Height;
  }
}
