#pragma once
// Textures of the SDL output: the frame-format to texture-format table, the
// (re)creation of streaming textures, the upload of decoded frames into them
// and the filled rectangles the display and the visualisation draw.
//
// Threads: all functions run on the thread that owns the renderer (the play
// thread during playback), under the player's display lock. FillRectangle
// takes the render lock it is given around SDL_RenderFillRect. The table is
// constant and may be read from any thread.
//
// Ownership: a texture passed by reference belongs to the caller (normally
// the video state); ReallocTexture destroys and replaces it, and leaves it
// nil when it cannot create the new one. The scaling context passed to
// UploadTexture belongs to the caller too (freed with sws_freeContext).

#include <cstdint>
#include <span>

#include <SDL2/SDL_blendmode.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct AVFrame;
struct SDL_Renderer;
struct SDL_Texture;
struct SwsContext;
class TCriticalSection;
class TFFBaseComponent;

// One row of the table: a frame pixel format and the texture format that
// shows it without conversion.
struct TTextureFormatEntry {
  AVPixelFormat Format;
  uint32_t TextureFormat;  // SDL_PIXELFORMAT_*
};

// The table in search order; its last row maps AV_PIX_FMT_NONE to
// SDL_PIXELFORMAT_UNKNOWN.
std::span<const TTextureFormatEntry> TextureFormatTable();

// The texture format and blend mode for frames of `format`: the first row of
// the table that matches, SDL_PIXELFORMAT_UNKNOWN for a format not listed.
// The four 32-bit formats with alpha blend; everything else does not.
void TextureFormatOf(int format, uint32_t& textureFormat, SDL_BlendMode& blendMode);

// Keeps `texture` when it already has this format and size; else destroys it
// and creates a streaming texture of that format and size on `renderer`, sets
// its blend mode and, when `clear`, zeroes its pixels. Logs the new texture at
// llVerbose with `sender`. 0, or -1 when creation, blend mode or the clearing
// lock fails.
int ReallocTexture(SDL_Renderer* renderer, SDL_Texture*& texture, uint32_t format, int width,
                   int height, SDL_BlendMode blendMode, bool clear,
                   const TFFBaseComponent* sender);

// Fills `texture` (re-created as needed) with `frame`. Formats of the table
// are copied as they are, bottom-up when their line sizes are negative;
// YUV420P needs all three line sizes of one sign ("Mixed negative and
// positive linesizes are not supported." otherwise). Any other format is
// converted to BGRA through `swsContext` (sws_getCachedContext with
// `swsFlags`, the player's scaler flags). 0, or -1 when nothing was uploaded.
int UploadTexture(SDL_Renderer* renderer, SDL_Texture*& texture, const AVFrame* frame,
                  SwsContext*& swsContext, int swsFlags, const TFFBaseComponent* sender);

// Fills the rectangle with the renderer's draw colour, under `renderLock`
// when one is given. Nothing for a width or height that is not positive.
void FillRectangle(SDL_Renderer* renderer, TCriticalSection* renderLock, int x, int y, int width,
                   int height);
