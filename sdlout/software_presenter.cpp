#include "sdlout/software_presenter.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include <SDL2/SDL_syswm.h>

#include "binding/sdl2_slots.h"
#include "binding/sw_scale_slots.h"
#include "logging/logger.h"
#include "sdlout/sdl_texture.h"
#include "sdlout/x11_shm_canvas.h"

namespace {

constexpr unsigned kGLRenderer = 0x1F01;  // GL_RENDERER
using TGLGetString = const unsigned char* (*)(unsigned);

std::string SDLErrorText() {
  const char* error = slot::SDL_GetError();
  return error ? error : "";
}

std::string Lowercase(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

bool IsOpenGLRenderer(const std::string& rendererName) {
  return rendererName == "opengl" || rendererName == "opengles2" || rendererName == "opengles";
}

// GL_RENDERER of the context current on this thread; empty when there is
// none.
std::string CurrentGLRenderer() {
  auto getString = reinterpret_cast<TGLGetString>(slot::SDL_GL_GetProcAddress("glGetString"));
  if (!getString) return "";
  const unsigned char* text = getString(kGLRenderer);
  return text ? reinterpret_cast<const char*>(text) : "";
}

// A 32-bit RGB texture format of the table for `format`, with its frame
// format; false for any other format.
bool RGBTextureFormat(uint32_t format, int& pixelFormat) {
  if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_FOURCC(format)) return false;
  for (const TTextureFormatEntry& entry : TextureFormatTable()) {
    if (entry.TextureFormat == format) {
      pixelFormat = entry.Format;
      return true;
    }
  }
  return false;
}

// The widest group of pixels the scaler stores at once.
constexpr int kStoreGroupPixels = 16;

// Set once an OpenGL renderer turned out to run on a software rasteriser.
std::atomic<bool> software_gl_seen{false};

// SDL's software renderer drawing into `window`'s surface, which SDL hands
// to the X server itself; null when it cannot be made.
SDL_Renderer* CreateWindowSurfaceRenderer(SDL_Window* window) {
  const int drivers = slot::SDL_GetNumRenderDrivers();
  for (int i = 0; i < drivers; ++i) {
    SDL_RendererInfo info{};
    if (slot::SDL_GetRenderDriverInfo(i, &info) != 0 || !info.name ||
        std::strcmp(info.name, "software") != 0)
      continue;
    // Normal priority: SDL_FRAMEBUFFER_ACCELERATION in the environment
    // still decides.
    slot::SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return slot::SDL_CreateRenderer(window, i, SDL_RENDERER_SOFTWARE);
  }
  return nullptr;
}

// True when `window` is on an X server that offers neither DRI3 nor DRI2
// (Xvfb, for one): OpenGL there can only be a software rasteriser, so the
// OpenGL renderer need not be made to find that out. Asks through the X
// library SDL has loaded; false when it cannot ask.
bool LacksDirectRendering(SDL_Window* window) {
  SDL_SysWMinfo wm;
  std::memset(&wm, 0, sizeof wm);
  wm.version.major = 2;
  if (!slot::SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return false;
  using TQueryExtension = int (*)(Display*, const char*, int*, int*, int*);
  auto query = reinterpret_cast<TQueryExtension>(dlsym(x11, "XQueryExtension"));
  bool lacks = false;
  if (query) {
    int opcode = 0, event = 0, error = 0;
    lacks = !query(wm.info.x11.display, "DRI3", &opcode, &event, &error) &&
            !query(wm.info.x11.display, "DRI2", &opcode, &event, &error);
  }
  dlclose(x11);
  return lacks;
}

// SDL's window surface serves SDL's own windows only. An adopted window (an
// application's X11 window, a Qt widget's for one) gets a shared-memory
// canvas of the presenter's own: on a connection of its own (SDL's is the
// application thread's too while it adopts windows), with rows wider than
// the window (see DrawIntoWindowSurface).
bool IsAdopted(SDL_Window* window) {
  return (slot::SDL_GetWindowFlags(window) & SDL_WINDOW_FOREIGN) != 0;
}

// The X11 window SDL draws into and its X server's name; false when the
// window is not on X11.
bool X11WindowOf(SDL_Window* window, uintptr_t& handle, std::string& displayName) {
  SDL_SysWMinfo wm;
  std::memset(&wm, 0, sizeof wm);
  wm.version.major = 2;
  if (!slot::SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return false;
  handle = static_cast<uintptr_t>(wm.info.x11.window);
  const char* name = wm.info.x11.display ? XDisplayString(wm.info.x11.display) : nullptr;
  displayName = name ? name : "";
  return true;
}

bool RendererTakes(const SDL_RendererInfo& info, uint32_t format) {
  for (uint32_t i = 0; i < info.num_texture_formats; ++i)
    if (info.texture_formats[i] == format) return true;
  return false;
}

}  // namespace

TPresentationOverride PresentationOverrideOf(const char* value) {
  if (!value) return TPresentationOverride::Automatic;
  if (std::strcmp(value, "scaled") == 0) return TPresentationOverride::Scaled;
  if (std::strcmp(value, "converted") == 0) return TPresentationOverride::Converted;
  return TPresentationOverride::Automatic;
}

bool NamesSoftwareRasteriser(const std::string& glRenderer) {
  const std::string name = Lowercase(glRenderer);
  return name.find("llvmpipe") != std::string::npos ||
         name.find("softpipe") != std::string::npos ||
         name.find("software rasterizer") != std::string::npos;
}

bool ConvertsFor(const std::string& rendererName, const std::string& glRenderer,
                 TPresentationOverride override) {
  if (override != TPresentationOverride::Automatic) return override == TPresentationOverride::Converted;
  if (rendererName == "software") return true;
  return IsOpenGLRenderer(rendererName) && NamesSoftwareRasteriser(glRenderer);
}

int PresentationSwsFlags(int optionsSwsFlags) {
  return optionsSwsFlags == SWS_BICUBIC ? SWS_BILINEAR : optionsSwsFlags;
}

void MatchScaleModeToSize(SDL_Texture* texture, int width, int height) {
  if (!texture) return;
  int textureWidth = 0, textureHeight = 0;
  if (slot::SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight) != 0) return;
  const SDL_ScaleMode wanted =
      textureWidth == width && textureHeight == height ? SDL_ScaleModeNearest : SDL_ScaleModeLinear;
  SDL_ScaleMode current = SDL_ScaleModeLinear;
  if (slot::SDL_GetTextureScaleMode(texture, &current) == 0 && current == wanted) return;
  slot::SDL_SetTextureScaleMode(texture, wanted);
}

TSoftwarePresenter::TSoftwarePresenter() = default;
TSoftwarePresenter::~TSoftwarePresenter() { Release(); }

void TSoftwarePresenter::Release() {
  converting_ = false;
  into_surface_ = false;
  window_ = nullptr;
  canvas_.reset();
  if (sws_ && slot::sws_freeContext) slot::sws_freeContext(sws_);
  sws_ = nullptr;
}

SDL_Renderer* TSoftwarePresenter::CreateKnownSoftwareRenderer(SDL_Window* window,
                                                               const TFFBaseComponent* sender) {
  if (PresentationOverrideOf(std::getenv("SUITE_SDL_PRESENTATION")) ==
      TPresentationOverride::Scaled)
    return nullptr;
  if (!software_gl_seen.load(std::memory_order_relaxed)) {
    if (!LacksDirectRendering(window)) return nullptr;
    software_gl_seen.store(true, std::memory_order_relaxed);
  }
  return CreateSurfaceRenderer(window, sender);
}

SDL_Renderer* TSoftwarePresenter::CreateSurfaceRenderer(SDL_Window* window,
                                                        const TFFBaseComponent* sender) {
  canvas_.reset();
  if (!IsAdopted(window)) return CreateWindowSurfaceRenderer(window);
  uintptr_t handle = 0;
  std::string displayName, error = "the window is not an X11 window";
  int width = 0, height = 0;
  slot::SDL_GetWindowSize(window, &width, &height);
  if (X11WindowOf(window, handle, displayName))
    canvas_ = TX11ShmCanvas::Create(displayName, handle, width, height, error);
  SDL_Renderer* renderer = canvas_ ? slot::SDL_CreateSoftwareRenderer(canvas_->Surface()) : nullptr;
  if (!renderer) {
    if (canvas_) error = SDLErrorText();
    canvas_.reset();
    GetLogger()->LogFmt(sender, llInfo, "No shared-memory image for the adopted window: %s",
                        error.c_str());
  }
  return renderer;
}

void TSoftwarePresenter::Present(SDL_Renderer* renderer) {
  slot::SDL_RenderPresent(renderer);
  if (canvas_) canvas_->Put();
}

SDL_Surface* TSoftwarePresenter::TargetSurface() const {
  if (canvas_) return canvas_->Surface();
  return window_ ? slot::SDL_GetWindowSurface(window_) : nullptr;
}

SDL_Renderer* TSoftwarePresenter::ChooseFor(SDL_Renderer* renderer, SDL_Window* window,
                                            const TFFBaseComponent* sender) {
  converting_ = false;
  into_surface_ = false;
  window_ = window;
  SDL_RendererInfo info;
  std::memset(&info, 0, sizeof info);
  if (slot::SDL_GetRendererInfo(renderer, &info) != 0) return renderer;
  std::string rendererName = info.name ? info.name : "";
  const std::string glRenderer = IsOpenGLRenderer(rendererName) ? CurrentGLRenderer() : "";
  const TPresentationOverride override =
      PresentationOverrideOf(std::getenv("SUITE_SDL_PRESENTATION"));
  converting_ = ConvertsFor(rendererName, glRenderer, override);
  if (converting_ && IsOpenGLRenderer(rendererName) && NamesSoftwareRasteriser(glRenderer))
    software_gl_seen.store(true, std::memory_order_relaxed);
  if (converting_ && IsOpenGLRenderer(rendererName) && NamesSoftwareRasteriser(glRenderer)) {
    slot::SDL_DestroyRenderer(renderer);
    renderer = CreateSurfaceRenderer(window, sender);
    // Without it, the OpenGL renderer again (converting into its textures).
    if (!renderer) renderer = slot::SDL_CreateRenderer(window, -1, 0);
    if (!renderer || slot::SDL_GetRendererInfo(renderer, &info) != 0) return renderer;
    rendererName = info.name ? info.name : "";
  }
  // SDL's software renderer made on a window draws into that window's
  // surface (or the adopted window's canvas).
  into_surface_ = converting_ && rendererName == "software";
  texture_format_ = SDL_PIXELFORMAT_ARGB8888;
  pixel_format_ = AV_PIX_FMT_BGRA;
  const uint32_t windowFormat = slot::SDL_GetWindowPixelFormat(window);
  int windowPixelFormat = -1;
  if (RendererTakes(info, windowFormat) && RGBTextureFormat(windowFormat, windowPixelFormat)) {
    texture_format_ = windowFormat;
    pixel_format_ = windowPixelFormat;
  }
  GetLogger()->LogFmt(sender, llInfo, "Picture presentation: %s (renderer %s%s%s)",
                      into_surface_ && canvas_
                          ? "converted to the display size into a shared-memory image of the "
                            "adopted window"
                      : into_surface_ ? "converted to the display size into the window's surface"
                      : converting_   ? "converted to the display size"
                                    : "scaled by the renderer",
                      rendererName.c_str(), glRenderer.empty() ? "" : ", OpenGL on ",
                      glRenderer.c_str());
  return renderer;
}

bool TSoftwarePresenter::Holds(SDL_Texture* texture, int width, int height) const {
  uint32_t format = 0;
  int textureWidth = 0, textureHeight = 0;
  return texture &&
         slot::SDL_QueryTexture(texture, &format, nullptr, &textureWidth, &textureHeight) == 0 &&
         format == texture_format_ && textureWidth == width && textureHeight == height;
}

int TSoftwarePresenter::Upload(SDL_Renderer* renderer, SDL_Texture*& texture, const AVFrame* frame,
                               int width, int height, int swsFlags,
                               const TFFBaseComponent* sender) {
  if (width <= 0 || height <= 0 || !frame || frame->width <= 0 || frame->height <= 0) return -1;
  sws_ = slot::sws_getCachedContext(sws_, frame->width, frame->height,
                                    static_cast<AVPixelFormat>(frame->format), width, height,
                                    static_cast<AVPixelFormat>(pixel_format_),
                                    PresentationSwsFlags(swsFlags), nullptr, nullptr, nullptr);
  if (!sws_) {
    GetLogger()->Log(sender, llError, "Cannot initialize the conversion context");
    return -1;
  }
  if (ReallocTexture(renderer, texture, texture_format_, width, height, SDL_BLENDMODE_NONE, false,
                     sender) < 0) {
    return -1;
  }
  void* pixels = nullptr;
  int pitch = 0;
  if (slot::SDL_LockTexture(texture, nullptr, &pixels, &pitch) != 0) return -1;
  uint8_t* planes[4] = {static_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
  int pitches[4] = {pitch, 0, 0, 0};
  slot::sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, pitches);
  slot::SDL_UnlockTexture(texture);
  return 0;
}

bool TSoftwarePresenter::DrawIntoWindowSurface(SDL_Renderer* renderer, const AVFrame* frame,
                                               const SDL_Rect& target, int swsFlags,
                                               const TFFBaseComponent* sender) {
  if (!into_surface_ || !frame || frame->width <= 0 || frame->height <= 0 ||
      target.w <= 0 || target.h <= 0)
    return false;
  // The clearing (and anything else asked before) lands first, so the
  // picture is not painted over when the renderer presents.
  if (slot::SDL_RenderFlush(renderer) != 0) return false;
  SDL_Surface* surface = TargetSurface();
  int outputWidth = 0, outputHeight = 0;
  if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) ||
      slot::SDL_GetRendererOutputSize(renderer, &outputWidth, &outputHeight) != 0 ||
      outputWidth != surface->w || outputHeight != surface->h || target.x < 0 || target.y < 0 ||
      target.x + target.w > surface->w || target.y + target.h > surface->h)
    return false;
  // The scaler's vector code stores whole groups of pixels, so a row may
  // be written past the picture's width (up to 7 pixels here; 16 allows
  // for wider stores). What lies there stays inside the row's memory (a
  // canvas's rows are wider than the window) and is put back.
  const int reach = (target.w + kStoreGroupPixels - 1) / kStoreGroupPixels * kStoreGroupPixels;
  if ((target.x + reach) * 4 > surface->pitch) return false;
  int pixelFormat = -1;
  if (!RGBTextureFormat(surface->format->format, pixelFormat)) return false;
  sws_ = slot::sws_getCachedContext(sws_, frame->width, frame->height,
                                    static_cast<AVPixelFormat>(frame->format), target.w, target.h,
                                    static_cast<AVPixelFormat>(pixelFormat),
                                    PresentationSwsFlags(swsFlags), nullptr, nullptr, nullptr);
  if (!sws_) {
    GetLogger()->Log(sender, llError, "Cannot initialize the conversion context");
    return false;
  }
  uint8_t* origin = static_cast<uint8_t*>(surface->pixels) +
                    static_cast<ptrdiff_t>(target.y) * surface->pitch + target.x * 4;
  const size_t spillBytes = static_cast<size_t>(reach - target.w) * 4;
  beside_picture_.resize(spillBytes * static_cast<size_t>(target.h));
  for (int y = 0; spillBytes && y < target.h; ++y)
    std::memcpy(&beside_picture_[spillBytes * y],
                origin + static_cast<ptrdiff_t>(y) * surface->pitch + target.w * 4, spillBytes);
  uint8_t* planes[4] = {origin, nullptr, nullptr, nullptr};
  int pitches[4] = {surface->pitch, 0, 0, 0};
  slot::sws_scale(sws_, frame->data, frame->linesize, 0, frame->height, planes, pitches);
  for (int y = 0; spillBytes && y < target.h; ++y)
    std::memcpy(origin + static_cast<ptrdiff_t>(y) * surface->pitch + target.w * 4,
                &beside_picture_[spillBytes * y], spillBytes);
  return true;
}

SDL_Surface* TSoftwarePresenter::SurfaceToDrawOver(SDL_Renderer* renderer) {
  if (!into_surface_ || slot::SDL_RenderFlush(renderer) != 0) return nullptr;
  SDL_Surface* surface = TargetSurface();
  if (!surface || !surface->pixels || SDL_MUSTLOCK(surface) || !surface->format) return nullptr;
  const SDL_PixelFormat& format = *surface->format;
  const bool rgb32 = format.BytesPerPixel == 4 && format.Rmask == 0x00FF0000u &&
                     format.Gmask == 0x0000FF00u && format.Bmask == 0x000000FFu;
  return rgb32 ? surface : nullptr;
}
