#pragma once
// The way the SDL player puts a decoded picture on a renderer that
// rasterises in software (SDL's software renderer, or OpenGL on a software
// rasteriser such as llvmpipe or softpipe).
//
// The general way uploads each frame at its own size (YUV planes as they
// are) and lets the renderer convert the colours and scale while it draws;
// a software rasteriser pays for that per window pixel and per frame, far
// more than the decoding. The converting way does the colour conversion and
// the scaling once, with swscale, straight into an RGB streaming texture of
// the display rectangle's size in the window's pixel format; the renderer
// then copies it 1:1 without filtering. The picture comes out upright (the
// scaler reads the frame in picture order whatever the sign of its line
// sizes), so it is drawn without a flip.
//
// On OpenGL over a software rasteriser even the 1:1 copy, the clearing and
// the buffer swap cost the rasteriser's threads about as much as decoding a
// 1080p picture. There the OpenGL renderer is replaced by SDL's software
// renderer drawing into the window's own surface, which SDL puts on the X
// server directly (SDL_FRAMEBUFFER_ACCELERATION off: otherwise SDL would
// present that surface through OpenGL again); the 1:1 copy is then a row
// copy. Once OpenGL is known to be a software rasteriser, later renderers
// are made as software renderers straight away; on an X server without
// direct rendering (DRI3, DRI2), so is the first. An adopted window (the
// application's X11 window) is not drawn through SDL's window surface (that
// kept the application's widget from taking the keyboard focus): SDL's
// software renderer draws there into a shared-memory image of the window's
// size (TX11ShmCanvas) that the presenter puts on the window at each
// present. Where that image cannot be made (no XShm, a remote X server, a
// pixel layout other than 32-bit RGB), the adopted window keeps OpenGL and
// gets the converted texture.
//
// With SDL's software renderer the converting way goes one step further:
// the picture is converted straight into the window's surface, where the
// renderer draws, instead of into a texture that the renderer then copies
// there. That saves the texture (8 MiB at 1920x1080) and one copy of every
// picture; the price is a conversion at every display of a picture instead
// of at its first (a forced redraw of the same picture converts it again).
//
// The environment variable SUITE_SDL_PRESENTATION overrides the choice for
// every renderer made afterwards: "scaled" the general way, "converted" the
// converting way; anything else (or unset) decides by the renderer.
//
// Threads: every member runs on the thread that owns the renderer (the
// application's thread while an open prepares an adopted window, the play
// thread afterwards), under the player's display lock.
//
// Ownership: the presenter owns its scaler context (freed with
// sws_freeContext) and an adopted window's canvas (the renderer drawing into
// it must be destroyed before Release); textures passed by reference belong
// to the caller (the video state).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFrame;
struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
struct SDL_Window;
struct SwsContext;
class TFFBaseComponent;
class TX11ShmCanvas;  // sdlout/x11_shm_canvas.h

// The override of SUITE_SDL_PRESENTATION.
enum class TPresentationOverride { Automatic, Scaled, Converted };

// The override named by the environment variable's value (null: unset).
TPresentationOverride PresentationOverrideOf(const char* value);

// True when an OpenGL GL_RENDERER text names a software rasteriser.
bool NamesSoftwareRasteriser(const std::string& glRenderer);

// Whether the converting way is used: the override when there is one, else
// for SDL's "software" renderer and for OpenGL renderers ("opengl",
// "opengles2", "opengles") whose GL_RENDERER names a software rasteriser.
bool ConvertsFor(const std::string& rendererName, const std::string& glRenderer,
                 TPresentationOverride override);

// The scaler flags of the converting way: the options' flags, except that
// the options' creation default (bicubic) becomes bilinear, which looks the
// same at display sizes and costs less.
int PresentationSwsFlags(int optionsSwsFlags);

// Draws `texture` without filtering when it is shown at its own size
// (width x height), with linear filtering otherwise. Any renderer.
void MatchScaleModeToSize(SDL_Texture* texture, int width, int height);

class TSoftwarePresenter {
 public:
  TSoftwarePresenter();
  // Frees what Release did not (while the scaler library is still bound).
  ~TSoftwarePresenter();
  TSoftwarePresenter(const TSoftwarePresenter&) = delete;
  TSoftwarePresenter& operator=(const TSoftwarePresenter&) = delete;

  // Before a renderer is made for `window`: SDL's software renderer on the
  // window's surface (an adopted window's canvas) when OpenGL is known to be
  // a software rasteriser (an earlier renderer found it, or the X server
  // offers no direct rendering) and the way is not forced to "scaled"; else
  // null, and the caller makes the renderer SDL chooses. Logs with `sender`
  // why an adopted window got no canvas.
  SDL_Renderer* CreateKnownSoftwareRenderer(SDL_Window* window, const TFFBaseComponent* sender);
  // Right after `renderer` was made on `window`, its context current on the
  // calling thread: picks the way for it and the texture format (the
  // window's pixel format when the renderer takes it as a texture format,
  // else ARGB8888), and returns the renderer to use: `renderer`, or SDL's
  // software renderer that replaced an OpenGL renderer on a software
  // rasteriser (`renderer` is then destroyed). Logs the choice at llInfo
  // with `sender`.
  SDL_Renderer* ChooseFor(SDL_Renderer* renderer, SDL_Window* window,
                          const TFFBaseComponent* sender);
  // The renderer is gone: frees the scaler context and the canvas; the
  // general way until the next choice.
  void Release();
  // Presents what `renderer` (this presenter's choice) drew; on an adopted
  // window's canvas, puts the canvas on the window.
  void Present(SDL_Renderer* renderer);
  // The converting way is in use.
  bool Converting() const { return converting_; }
  // Pictures go straight into the window's surface (DrawIntoWindowSurface).
  bool DrawsIntoWindowSurface() const { return into_surface_; }

  // `texture` holds a conversion of this presenter at width x height.
  bool Holds(SDL_Texture* texture, int width, int height) const;
  // Converts and scales `frame` into `texture` (re-created as needed) at
  // width x height. 0, or -1 when nothing was uploaded (logged).
  int Upload(SDL_Renderer* renderer, SDL_Texture*& texture, const AVFrame* frame, int width,
             int height, int swsFlags, const TFFBaseComponent* sender);
  // Has `renderer` (the software renderer this presenter chose) carry out
  // what it was asked so far (the clearing), then converts and scales
  // `frame` into the window's surface at `target`. False when nothing was
  // drawn because the surface cannot take the picture now (not the
  // renderer's size, a format of another kind, a rectangle outside it); the
  // caller then draws through a texture. A failed scaler is logged.
  bool DrawIntoWindowSurface(SDL_Renderer* renderer, const AVFrame* frame, const SDL_Rect& target,
                             int swsFlags, const TFFBaseComponent* sender);
  // Right after DrawIntoWindowSurface drew a picture: the surface it drew
  // into, for drawing more over the picture there, when its pixels are
  // 32-bit RGB (red in bits 16-23, green 8-15, blue 0-7) and reachable now
  // (what the renderer was asked so far carried out first); else null, and
  // the caller draws through the renderer.
  SDL_Surface* SurfaceToDrawOver(SDL_Renderer* renderer);

 private:
  // SDL's software renderer drawing into `window`'s surface, or for an
  // adopted window into a new canvas; null when it cannot be made.
  SDL_Renderer* CreateSurfaceRenderer(SDL_Window* window, const TFFBaseComponent* sender);
  // Where the software renderer draws: the canvas, else the window's
  // surface.
  SDL_Surface* TargetSurface() const;

  bool converting_ = false;
  bool into_surface_ = false;
  SDL_Window* window_ = nullptr;  // of the chosen renderer; SDL owns it
  std::vector<uint8_t> beside_picture_;  // the pixels right of the picture, kept
  uint32_t texture_format_ = 0;  // SDL_PIXELFORMAT_*
  int pixel_format_ = -1;        // AVPixelFormat of texture_format_
  SwsContext* sws_ = nullptr;
  std::unique_ptr<TX11ShmCanvas> canvas_;  // an adopted window's picture buffer
};
