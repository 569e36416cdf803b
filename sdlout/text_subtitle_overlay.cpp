// TCustomPlayer's text subtitles (play thread, display step): the video
// state's libass track rendered at the display size into an overlay of the
// text's bounding box, uploaded into a texture when the text changes and
// drawn over the picture.

#include <SDL2/SDL.h>

#include "binding/sdl2_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "sdlout/custom_player.h"

void TCustomPlayer::DrawTextSubtitles(TVideoState* is, const TFrameSlot& vp, int x, int y,
                                      int width, int height) {
  if (!is->TextSubtitles.Active()) return;
  TTextOverlay& overlay = is->TextOverlay;
  const bool changed =
      is->TextSubtitles.RenderOverlay(vp.Pts, width, height, vp.Width, vp.Height, overlay);
  if (overlay.Width <= 0 || overlay.Height <= 0) return;
  // A texture gone with its renderer (window switch) is made again.
  if (changed || !is->TextSubTexture) {
    if (ReallocTexture(is->TextSubTexture, SDL_PIXELFORMAT_ARGB8888, overlay.Width,
                       overlay.Height, SDL_BLENDMODE_BLEND, false) < 0)
      return;
    slot::SDL_UpdateTexture(is->TextSubTexture, nullptr, overlay.Pixels.data(),
                            overlay.Width * 4);
  }
  const SDL_Rect target{x + overlay.X, y + overlay.Y, overlay.Width, overlay.Height};
  slot::SDL_RenderCopy(renderer_, is->TextSubTexture, nullptr, &target);
}
