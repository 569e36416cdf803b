// TSDLOutput: construction and destruction, settings, the open call, the
// application's window reports, the show mode, the current frame and the
// window-to-picture mapping.

#include "sdlout/sdl_output.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "binding/sdl2_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/threads/event_queue.h"
#include "engine/video/display_rect.h"
#include "platform/locks.h"
#include "platform/main_thread.h"
#include "sdlout/playback_output.h"
#include "sdlout/x11_window_watcher.h"

TSDLOutput::TSDLOutput(TCustomPlayer& player, TBackEndHost& host)
    : playback_(std::make_unique<TSDLPlaybackOutput>()), player_(player), host_(host) {
  host_.default_width_.store(640, kRelaxed);
  host_.default_height_.store(480, kRelaxed);
}

TSDLOutput::~TSDLOutput() {
  StopOutputForDestruction();
  {
    TLockGuard guard(display_lock_);
    // The textures go before the renderer that owns them.
    playback_->Release();
    if (renderer_) {
      slot::SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    presenter_.Release();
    if (window_) DestroySDLWindow_Locked();
  }
}

void TSDLOutput::StopOutputForDestruction() {
  StopWatcher();
  player_.OnVideoHook = nullptr;
  host_.StopForDestruction();
}

// ---- Settings ----

std::string TSDLOutput::WindowTitle() const {
  TLockGuard guard(settings_lock_);
  return window_title_;
}

void TSDLOutput::SetWindowTitle(const std::string& value) {
  TLockGuard guard(settings_lock_);
  window_title_ = value;
}

void TSDLOutput::SetAspectRatio(float value) {
  if (value == aspect_ratio_.load(kRelaxed)) return;
  aspect_ratio_.store(value, kRelaxed);
  if (TVideoState* is = host_.CurrentVideoState()) host_.RequestRedisplay(is);
}

std::string TSDLOutput::RenderDriverName() const {
  TLockGuard guard(const_cast<TCriticalSection&>(display_lock_));
  return renderer_name_;
}

TRect TSDLOutput::DisplayRect() {
  TLockGuard guard(rect_lock_);
  return host_.display_rect_;
}

// ---- Operations ----

bool TSDLOutput::Open(const std::string& fileName, uintptr_t handle, bool openPaused) {
  ForgetGoneWindow();
  return player_.OpenMedia(fileName, handle, openPaused, false);
}

void TSDLOutput::ScreenRectToVideoRect(const TRect& windowRect, TRect& videoRect) {
  if (!host_.CurrentVideoState()) {
    videoRect = TRect{};
    return;
  }
  videoRect = ScreenRectToPictureRect(DisplayRect(), windowRect, host_.LastPictureWidth(),
                                      host_.LastPictureHeight());
}

// ---- The application's window reports ----

void TSDLOutput::WindowResized(uintptr_t handle, int width, int height) {
  if (handle == 0 || width <= 0 || height <= 0) return;
  {
    TLockGuard guard(settings_lock_);
    reported_handle_ = handle;
    reported_width_ = width;
    reported_height_ = height;
  }
  if (handle != ScreenHandle()) return;
  if (!host_.CurrentVideoState()) {
    player_.SetScreenWidth(width);
    player_.SetScreenHeight(height);
    return;
  }
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_RESIZED;
  event.window.windowID = host_.SDLWindowId();
  event.window.data1 = width;
  event.window.data2 = height;
  host_.Commands().PushEvent(event);
}

void TSDLOutput::WindowExposed(uintptr_t handle) {
  if (handle == 0 || handle != ScreenHandle() || !host_.CurrentVideoState()) return;
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  event.window.windowID = host_.SDLWindowId();
  host_.Commands().PushEvent(event);
}

void TSDLOutput::WindowClosing(uintptr_t handle) {
  if (handle == 0 || handle != ScreenHandle()) return;
  player_.Stop(true);
  // The SDL window (kept for the next playback by most render drivers) must
  // not outlive the X11 window it draws into.
  TLockGuard guard(display_lock_);
  ReleaseWindow_Locked(nullptr, 0);
}

bool TSDLOutput::ReportedSize(uintptr_t handle, int& width, int& height) const {
  TLockGuard guard(settings_lock_);
  if (handle == 0 || handle != reported_handle_) return false;
  width = reported_width_;
  height = reported_height_;
  return true;
}

// ---- Output back-end interface ----

void TSDLOutput::FileOpenScreenSize(TVideoState*, int& width, int& height) {
  width = player_.ScreenWidth();
  height = player_.ScreenHeight();
}

void TSDLOutput::FinishFileOpen(TVideoState*, int screenWidth, int screenHeight, bool reported) {
  if (reported) {
    player_.SetScreenWidth(screenWidth);
    player_.SetScreenHeight(screenHeight);
  }
  // The client rectangle of an adopted window is what the application last
  // reported for it.
  int width = 0, height = 0;
  if (ScreenHandle() && (player_.ScreenWidth() == 0 || player_.ScreenHeight() == 0) &&
      ReportedSize(ScreenHandle(), width, height)) {
    player_.SetScreenWidth(width);
    player_.SetScreenHeight(height);
  }
}

void TSDLOutput::SetShowMode(int32_t mode) {
  if (TVideoState* is = host_.ApplyShowMode(mode)) is->Control.ForceRefresh.store(true, kRelaxed);
}

TBitmap* TSDLOutput::GetCurrentFrame(int64_t& pts) {
  // The displayed slot's own frame, converted here: its texture may be gone
  // (a new window) and the decoder may have refilled the slot between the
  // advance to the next picture and its display, so the pts and the picture
  // handed over are always those of one frame.
  return host_.CurrentFrame(pts, [this](TFrameSlot& vp, TBitmap&) {
    if (!vp.Frame || !vp.Frame->data[0]) return true;
    return host_.converter_.ToRGB(vp.Frame->data, vp.Frame->linesize,
                                  static_cast<AVPixelFormat>(vp.Format), vp.Width, vp.Height, true);
  });
}
