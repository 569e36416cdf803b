/*
 * Draws the sound picture through an SDL renderer: DisplayAudio wraps the renderer in a surface
 * object and hands it to DrawSoundPicture, which draws through it. Waves and separators go
 * straight into the back buffer as rectangles; spectrum columns go into the caller's texture,
 * which is then copied out. The surface lasts for one call, while the texture carries earlier
 * columns over to the next.
 */
#include "sdlout/audio_visualisation.h"

#include <SDL2/SDL.h>

#include <cstdint>

#include "binding/sdl2_slots.h"
#include "engine/open/video_state.h"
#include "sdlout/sdl_texture.h"

namespace {

// The renderer's back buffer, with the spectrogram kept in a texture.
class TRendererSurface : public TSoundSurface {
 public:
  TRendererSurface(SDL_Texture*& visTexture, const TAudioDisplayParams& params)
      : texture_(visTexture), params_(params) {}

  void BeginWaves(int, int) override { SetDrawColor(params_.WaveColor); }
  void FillWave(int x, int y, int width, int height) override {
    FillRectangle(params_.Renderer, params_.RenderLock, x, y, width, height);
  }
  void FillSeparator(int x, int y, int width, int height) override {
    // The colour is set at the first separator and stays the draw colour, so a wave filled after
    // it would come out in the separator's colour.
    if (!separator_color_set_) {
      SetDrawColor(params_.SeparatorColor);
      separator_color_set_ = true;
    }
    FillRectangle(params_.Renderer, params_.RenderLock, x, y, width, height);
  }
  // A texture of unchanged size and format is kept with its columns; a new one starts zeroed.
  bool BeginSpectrum(int width, int height) override {
    return ReallocTexture(params_.Renderer, texture_, SDL_PIXELFORMAT_ARGB8888, width, height,
                          SDL_BLENDMODE_NONE, true, params_.Sender) >= 0;
  }
  void PutSpectrumColumn(int x, const uint32_t* colours, int height) override {
    // The spectrogram updates a 1-pixel-wide column of its texture.
    const SDL_Rect column{x, 0, 1, height};
    void* pixels = nullptr;
    int pitch = 0;
    if (slot::SDL_LockTexture(texture_, &column, &pixels, &pitch) == 0) {
      auto* row = static_cast<uint8_t*>(pixels);
      // Rows lie pitch bytes apart, which can be more than the four bytes of this one-pixel
      // column.
      for (int y = 0; y < height; ++y, row += pitch)
        *reinterpret_cast<uint32_t*>(row) = colours[y];
      slot::SDL_UnlockTexture(texture_);
    }
    slot::SDL_RenderCopy(params_.Renderer, texture_, nullptr, nullptr);
  }

 private:
  void SetDrawColor(TRGBColor color) {
    slot::SDL_SetRenderDrawColor(params_.Renderer, color.R, color.G, color.B, 255);
  }

  SDL_Texture*& texture_;
  const TAudioDisplayParams& params_;
  bool separator_color_set_ = false;
};

}  // namespace

void DisplayAudio(TVideoState& is, SDL_Texture*& visTexture, const TAudioDisplayParams& params) {
  TRendererSurface surface(visTexture, params);
  DrawSoundPicture(is, surface, params.LastAudioCallbackTime, params.Now);
}
