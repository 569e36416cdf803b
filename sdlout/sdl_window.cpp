// TSDLOutput's drawing surface: the SDL window (adopted or pop-up), its
// renderer, the move to another window and the release at close.
//
// SDL is told nothing about an adopted window by the X server (SDL selects
// no events on a window it did not create), so its size comes from the
// application's reports (WindowResized). The application alone sizes and
// places an adopted window: SDL_SetWindowSize on a window SDL did not make
// resizable also moves it back to where SDL first saw it and raises it, and
// its requests race the application's own. So a resized adopted window is
// adopted again on the play thread (SDL then reads its size from the X
// server) and SDL_SetWindowSize is left to SDL's own pop-up windows. SDL
// leaves an adopted window mapped when it lets it go, so the application's
// window stays visible.

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include <SDL2/SDL_render.h>
#include <SDL2/SDL_syswm.h>
#include <SDL2/SDL_video.h>

#include "binding/sdl2_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"
#include "platform/locks.h"
#include "platform/main_thread.h"
#include "sdlout/sdl_output.h"
#include "sdlout/playback_output.h"
#include "sdlout/sdl_texture.h"
#include "sdlout/sdl_window_lock.h"
#include "sdlout/x11_error_filter.h"

namespace {

template <class... Args>
std::string Printf(const char* format, Args... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string SDLError() {
  const char* error = slot::SDL_GetError();
  return error ? error : "";
}

// Slots between the read position and the write position of `queue` (the
// reader's), the one on screen included.
template <class F>
void ForEachReaderSlot(TFrameQueue& queue, F&& visit) {
  if (queue.MaxSize <= 0) return;
  const int read = queue.ReadIndex.load(std::memory_order_relaxed);
  const int count = queue.Size.load(std::memory_order_acquire);
  for (int i = 0; i < count; ++i) visit(queue.Slots[(read + i) % queue.MaxSize]);
}

constexpr int kSwitchWaitMs = 2000;

}  // namespace

// ---- Window and renderer ----

int TSDLOutput::OpenWindow(TVideoState* is) {
  if (switching_.load(kRelaxed)) return -1;
  TLockGuard guard(display_lock_);
  const uintptr_t handle = ScreenHandle();
  int width = player_.ScreenWidth() > 0 ? player_.ScreenWidth() : host_.DefaultWidth();
  int height = player_.ScreenWidth() > 0 ? player_.ScreenHeight() : host_.DefaultHeight();
  // An application's window keeps its own size: the one it last reported,
  // or the one SDL knows.
  if (handle && window_ && !own_window_ && !ReportedSize(handle, width, height))
    slot::SDL_GetWindowSize(window_, &width, &height);
  if (!CreateWindowAndRenderer(handle, width, height)) return -1;
  is->Display.Width.store(width, kRelaxed);
  is->Display.Height.store(height, kRelaxed);
  return 0;
}

bool TSDLOutput::CreateWindowAndRenderer(uintptr_t handle, int& width, int& height,
                                         bool closeOnFailure) {
  TLockGuard guard(display_lock_);
  TLockGuard windows(SDLWindowLock());
  // A window kept from the previous playback serves only the same target:
  // an open for another window (or a pop-up instead of an adopted window)
  // must not draw into the old one, which may be gone by now.
  // An adopted window of another size than wanted is adopted again at its
  // own size (SDL never resizes it; see the top of this file).
  if (window_ && handle && handle == window_x11_ && !own_window_) {
    int keptWidth = 0, keptHeight = 0;
    slot::SDL_GetWindowSize(window_, &keptWidth, &keptHeight);
    if (keptWidth != width || keptHeight != height) {
      if (renderer_) {
        slot::SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
      }
      presenter_.Release();
      DestroySDLWindow_Locked();
    }
  }
  if (window_ && (handle ? handle != window_x11_ : !own_window_)) {
    if (renderer_) {
      slot::SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    presenter_.Release();
    DestroySDLWindow_Locked();
    own_window_ = false;
  }
  SDL_Window* window = window_;
  if (window) {
    if (own_window_) slot::SDL_SetWindowSize(window, width, height);
    if (renderer_) {
      host_.NoteStartupStep(ssRendererReady);  // kept from the previous playback
      return true;
    }
  } else if (handle) {
    own_window_ = false;
    // SDL's requests on the application's window fail once the application
    // destroyed it; those errors are not the application's to handle,
    // watched window or not.
    x11_error_filter::Install();
    x11_error_filter::Forgive(handle);
    window = slot::SDL_CreateWindowFrom(reinterpret_cast<const void*>(handle));
    if (window) slot::SDL_GetWindowSize(window, &width, &height);
    if (window) WatchWindow_Locked(window, handle);
  } else {
    uint32_t flags =
        SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_INPUT_FOCUS | SDL_WINDOW_ALLOW_HIGHDPI;
    if (FullScreen()) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    std::string title = WindowTitle();
    if (title.empty())
      title = Printf("%s @ %s.%s", player_.FileName().c_str(), player_.ClassName().c_str(),
                     player_.Name().c_str());
    window = slot::SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                    width, height, flags);
    if (window) slot::SDL_GetWindowSize(window, &width, &height);
    own_window_ = true;
  }
  if (!window) {
    host_.LogError(Printf("Could not create SDL window: %s", SDLError().c_str()), true);
    if (closeOnFailure) host_.CloseMedia();
    return false;
  }

  slot::SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  SDL_Renderer* renderer = presenter_.CreateKnownSoftwareRenderer(window, &player_);
  if (!renderer)
    renderer =
        slot::SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!renderer) {
    GetLogger()->Log(
        &player_, llWarning,
        Printf("Failed to initialize a hardware accelerated renderer: %s", SDLError().c_str()));
    renderer = slot::SDL_CreateRenderer(window, -1, 0);
  }
  if (renderer) renderer = presenter_.ChooseFor(renderer, window, &player_);
  if (!renderer) {
    host_.LogError(Printf("Could not create SDL renderer: %s", SDLError().c_str()), true);
    window_ = window;
    DestroySDLWindow_Locked();
    own_window_ = false;
    if (closeOnFailure) host_.CloseMedia();
    return false;
  }

  SDL_RendererInfo info;
  std::memset(&info, 0, sizeof info);
  if (slot::SDL_GetRendererInfo(renderer, &info) == 0) {
    GetLogger()->Log(
        &player_, llInfo,
        Printf("Current render driver: %s, flags: %d, formats num: %d, formats: %d, width: %d, "
               "heigth: %d",
               info.name ? info.name : "", static_cast<int>(info.flags),
               static_cast<int>(info.num_texture_formats),
               static_cast<int>(info.texture_formats[0]), info.max_texture_width,
               info.max_texture_height));
    renderer_name_ = info.name ? info.name : "";
  }
  // The pop-up's X11 window becomes the screen handle. Taken only now: an
  // OpenGL renderer replaces the X11 window SDL made first.
  if (own_window_) {
    SDL_SysWMinfo wm;
    std::memset(&wm, 0, sizeof wm);
    wm.version.major = 2;
    if (slot::SDL_GetWindowWMInfo(window, &wm) && wm.subsystem == SDL_SYSWM_X11) {
      window_x11_ = static_cast<uintptr_t>(wm.info.x11.window);
      host_.window_handle_.store(window_x11_, kRelaxed);
    } else
      host_.LogError(Printf("SDL_GetWindowWMInfo(): %s", SDLError().c_str()), false);
  }
  const char* hint = slot::SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  render_driver_ = hint ? hint : "";
  renderer_ = renderer;
  window_ = window;
  if (!own_window_) window_x11_ = handle;
  host_.SetSDLWindowId(slot::SDL_GetWindowID(window));
  host_.NoteStartupStep(ssRendererReady);
  return true;
}

void TSDLOutput::PrepareWindow() {
  const uintptr_t handle = ScreenHandle();
  if (!handle) return;
  TLockGuard guard(display_lock_);
  if (window_ && renderer_) {
    host_.NoteStartupStep(ssRendererReady);  // kept from the previous playback
    return;
  }
  int width = player_.ScreenWidth() > 0 ? player_.ScreenWidth() : host_.DefaultWidth();
  int height = player_.ScreenWidth() > 0 ? player_.ScreenHeight() : host_.DefaultHeight();
  if (window_ && !own_window_ && !ReportedSize(handle, width, height))
    slot::SDL_GetWindowSize(window_, &width, &height);
  else if (!window_)
    ReportedSize(handle, width, height);
  if (!CreateWindowAndRenderer(handle, width, height, false)) return;
  slot::SDL_GL_MakeCurrent(window_, nullptr);
}

// ---- Moving and releasing ----

void TSDLOutput::SetScreenHandle(uintptr_t handle) {
  if (handle != ScreenHandle()) MoveOutput(handle);
  if (player_.Opening() && !host_.CurrentVideoState()) PrepareWindow();
}

void TSDLOutput::MoveOutput(uintptr_t handle) {
  {
    TLockGuard guard(display_lock_);
    if (!window_) {
      host_.window_handle_.store(handle, kRelaxed);
      return;
    }
  }
  // The play thread owns the renderer while it runs: it makes the move
  // before its next display.
  TVideoState* is = host_.CurrentVideoState();
  if (is && !host_.PlayThreadDone().IsSet()) {
    switch_handle_.store(handle, kRelaxed);
    switch_pending_.store(true);
    is->Control.ForceRefresh.store(true, kRelaxed);
    WaitWhileServing([this] { return !switch_pending_.load() || host_.PlayThreadDone().IsSet(); },
                     kSwitchWaitMs);
    if (!switch_pending_.exchange(false)) return;
  }
  TLockGuard guard(display_lock_);
  switching_.store(true, kRelaxed);
  ReleaseWindow_Locked(host_.CurrentVideoState(), handle);
  switching_.store(false, kRelaxed);
}

void TSDLOutput::ServeScreenSwitch(TVideoState* is) {
  if (!switch_pending_.load()) return;
  {
    TLockGuard guard(display_lock_);
    switching_.store(true, kRelaxed);
    ReleaseWindow_Locked(is, switch_handle_.load(kRelaxed));
    switching_.store(false, kRelaxed);
  }
  switch_pending_.store(false);
}

void TSDLOutput::ReleaseWindow_Locked(TVideoState* is, uintptr_t newHandle) {
  // The textures go before the renderer that owns them.
  playback_->ReleaseTextures();
  if (is) {
    // What was uploaded went with the textures: the picture on screen and
    // the waiting subtitles are uploaded again into the new window's.
    TLockGuard guard(host_.picture_lock_);
    ForEachReaderSlot(is->PictureQueue, [](TFrameSlot& slot) { slot.Uploaded = 0; });
    ForEachReaderSlot(is->SubtitleFrameQueue, [](TFrameSlot& slot) { slot.Uploaded = 0; });
  }
  if (renderer_) {
    slot::SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  presenter_.Release();
  if (window_) DestroySDLWindow_Locked();
  own_window_ = false;
  host_.window_handle_.store(newHandle, kRelaxed);
  if (is) is->Control.ForceRefresh.store(true, kRelaxed);
}

void TSDLOutput::DestroySDLWindow_Locked() {
  UnwatchWindow_Locked();
  TLockGuard windows(SDLWindowLock());
  host_.SetSDLWindowId(0);
  Display* adoptedDisplay = nullptr;
  if (!own_window_) {
    SDL_SysWMinfo wm;
    std::memset(&wm, 0, sizeof wm);
    wm.version.major = 2;
    if (slot::SDL_GetWindowWMInfo(window_, &wm) && wm.subsystem == SDL_SYSWM_X11)
      adoptedDisplay = wm.info.x11.display;
  }
  slot::SDL_DestroyWindow(window_);
  // What SDL asked of an adopted window (perhaps gone by now) is answered
  // now, while the X error filter forgives its errors, and not when SDL
  // closes its connection with no filter in front. Nothing else flushes
  // SDL's connection when the pictures go through the canvas.
  if (adoptedDisplay) XSync(adoptedDisplay, False);
  window_ = nullptr;
  window_x11_ = 0;
}

void TSDLOutput::CloseDisplay() {
  TLockGuard guard(display_lock_);
  const bool gone = WindowGone();
  std::unique_lock<TCriticalSection> windows(SDLWindowLock(), std::defer_lock);
  if (own_window_) windows.lock();
  if (renderer_) {
    const int32_t clear = ClearOnClose();
    if (!gone && (clear > 0 || (clear < 0 && !host_.keep_settings_.load(kRelaxed)))) {
      slot::SDL_SetRenderDrawColor(renderer_, background_color_.R, background_color_.G,
                                   background_color_.B, 255);
      slot::SDL_RenderClear(renderer_);
      TLockGuard render(render_lock_);
      presenter_.Present(renderer_);
    }
    slot::SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  presenter_.Release();
  if (window_ && (render_driver_ == "software" || gone)) {
    DestroySDLWindow_Locked();
    own_window_ = false;
    host_.window_handle_.store(0, kRelaxed);
  }
  if (gone) {
    // The window the watcher saw destroyed is let go: drawing may resume.
    gone_window_.store(0, kRelaxed);
    switching_.store(false, kRelaxed);
  }
}

void TSDLOutput::ReleasePlaybackOutput() { playback_->Release(); }

void TSDLOutput::DisplayResized() {
  // The spectrum's columns were drawn for the old size.
  playback_->ReleaseVisualisation();
}

void TSDLOutput::PumpWindowEvents() {
  TLockGuard guard(display_lock_);
  if (!window_ || !own_window_) return;
  TLockGuard windows(SDLWindowLock());
  slot::SDL_PumpEvents();
}

void TSDLOutput::FollowDisplaySize_Locked(TVideoState* is) {
  int current = 0, currentHeight = 0;
  slot::SDL_GetWindowSize(window_, &current, &currentHeight);
  // A window made before the playback: the display takes its size.
  if (is->Display.Width.load(kRelaxed) <= 0 || is->Display.Height.load(kRelaxed) <= 0) {
    is->Display.Width.store(current, kRelaxed);
    is->Display.Height.store(currentHeight, kRelaxed);
  }
  int width = is->Display.Width.load(kRelaxed);
  int height = is->Display.Height.load(kRelaxed);
  if (current == width && currentHeight == height) return;
  if (own_window_) {
    slot::SDL_SetWindowSize(window_, width, height);
    return;
  }
  // The application has resized its window: adopted again at the size the
  // X server gives it now, which the display then takes.
  const uintptr_t handle = window_x11_;
  ReleaseWindow_Locked(is, handle);
  if (!CreateWindowAndRenderer(handle, width, height, false)) return;
  is->Display.Width.store(width, kRelaxed);
  is->Display.Height.store(height, kRelaxed);
}

// ---- Textures ----

int TSDLOutput::ReallocTexture(SDL_Texture*& texture, uint32_t format, int width, int height,
                               int blendMode, bool clear) {
  return ::ReallocTexture(renderer_, texture, format, width, height,
                          static_cast<SDL_BlendMode>(blendMode), clear, &player_);
}

int TSDLOutput::UploadTexture(SDL_Texture*& texture, const AVFrame* frame,
                              SwsContext*& swsContext) {
  return ::UploadTexture(renderer_, texture, frame, swsContext, host_.Options().SwsFlags, &player_);
}

void TSDLOutput::FillRectangle(int x, int y, int width, int height) {
  ::FillRectangle(renderer_, &render_lock_, x, y, width, height);
}
