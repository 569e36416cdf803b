// TCustomPlayer: construction and destruction, settings, the open call, the
// application's window reports, the show mode, the current frame and the
// window-to-picture mapping.

#include "sdlout/custom_player.h"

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

TCustomPlayer::TCustomPlayer() : playback_(std::make_unique<TSDLPlaybackOutput>()) {
  default_width_.store(640, kRelaxed);
  default_height_.store(480, kRelaxed);
}

TCustomPlayer::~TCustomPlayer() {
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
  ReleaseSDLForDestruction();
}

TRIZovedi::~TRIZovedi() { StopOutputForDestruction(); }

void TCustomPlayer::StopOutputForDestruction() {
  StopWatcher();
  OnVideoHook = nullptr;
  StopForDestruction();
}

// ---- Settings ----

std::string TCustomPlayer::WindowTitle() const {
  TLockGuard guard(settings_lock_);
  return window_title_;
}

void TCustomPlayer::SetWindowTitle(const std::string& value) {
  TLockGuard guard(settings_lock_);
  window_title_ = value;
}

void TCustomPlayer::SetAspectRatio(float value) {
  if (value == aspect_ratio_.load(kRelaxed)) return;
  aspect_ratio_.store(value, kRelaxed);
  if (TVideoState* is = CurrentVideoState()) RequestRedisplay(is);
}

std::string TCustomPlayer::RenderDriverName() const {
  TLockGuard guard(const_cast<TCriticalSection&>(display_lock_));
  return renderer_name_;
}

TRect TCustomPlayer::DisplayRect() {
  TLockGuard guard(rect_lock_);
  return display_rect_;
}

// ---- Operations ----

bool TCustomPlayer::Open(const std::string& fileName, uintptr_t handle, bool openPaused) {
  ForgetGoneWindow();
  return OpenMedia(fileName, handle, openPaused, false);
}

void TCustomPlayer::ScreenRectToVideoRect(const TRect& windowRect, TRect& videoRect) {
  if (!CurrentVideoState()) {
    videoRect = TRect{};
    return;
  }
  videoRect =
      ScreenRectToPictureRect(DisplayRect(), windowRect, LastPictureWidth(), LastPictureHeight());
}

// ---- The application's window reports ----

void TCustomPlayer::WindowResized(uintptr_t handle, int width, int height) {
  if (handle == 0 || width <= 0 || height <= 0) return;
  {
    TLockGuard guard(settings_lock_);
    reported_handle_ = handle;
    reported_width_ = width;
    reported_height_ = height;
  }
  if (handle != ScreenHandle()) return;
  if (!CurrentVideoState()) {
    SetScreenWidth(width);
    SetScreenHeight(height);
    return;
  }
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_RESIZED;
  event.window.windowID = SDLWindowId();
  event.window.data1 = width;
  event.window.data2 = height;
  Commands().PushEvent(event);
}

void TCustomPlayer::WindowExposed(uintptr_t handle) {
  if (handle == 0 || handle != ScreenHandle() || !CurrentVideoState()) return;
  SDL_Event event;
  std::memset(&event, 0, sizeof event);
  event.type = SDL_WINDOWEVENT;
  event.window.event = SDL_WINDOWEVENT_EXPOSED;
  event.window.windowID = SDLWindowId();
  Commands().PushEvent(event);
}

void TCustomPlayer::WindowClosing(uintptr_t handle) {
  if (handle == 0 || handle != ScreenHandle()) return;
  Stop(true);
  // The SDL window (kept for the next playback by most render drivers) must
  // not outlive the X11 window it draws into.
  TLockGuard guard(display_lock_);
  ReleaseWindow_Locked(nullptr, 0);
}

bool TCustomPlayer::ReportedSize(uintptr_t handle, int& width, int& height) const {
  TLockGuard guard(settings_lock_);
  if (handle == 0 || handle != reported_handle_) return false;
  width = reported_width_;
  height = reported_height_;
  return true;
}

// ---- Output back-end interface ----

void TCustomPlayer::DoFileOpen() {
  TVideoState* is = CurrentVideoState();
  if (is && OnFileOpen.Assigned()) {
    int64_t duration = 0;
    int frameWidth = -1, frameHeight = -1;
    FileOpenFacts(is, duration, frameWidth, frameHeight);
    int screenWidth = ScreenWidth();
    int screenHeight = ScreenHeight();
    OnFileOpen(this, duration, frameWidth, frameHeight, screenWidth, screenHeight);
    SetScreenWidth(screenWidth);
    SetScreenHeight(screenHeight);
  }
  // The client rectangle of an adopted window is what the application last
  // reported for it.
  int width = 0, height = 0;
  if (ScreenHandle() && (ScreenWidth() == 0 || ScreenHeight() == 0) &&
      ReportedSize(ScreenHandle(), width, height)) {
    SetScreenWidth(width);
    SetScreenHeight(height);
  }
}

void TCustomPlayer::SetShowMode(int32_t mode) {
  if (TVideoState* is = ApplyShowMode(mode)) is->Control.ForceRefresh.store(true, kRelaxed);
}

TBitmap* TCustomPlayer::GetCurrentFrame(int64_t& pts) {
  // The displayed slot's own frame, converted here: its texture may be gone
  // (a new window) and the decoder may have refilled the slot between the
  // advance to the next picture and its display, so the pts and the picture
  // handed over are always those of one frame.
  return CurrentFrame(pts, [this](TFrameSlot& vp, TBitmap&) {
    if (!vp.Frame || !vp.Frame->data[0]) return true;
    return converter_.ToRGB(vp.Frame->data, vp.Frame->linesize,
                            static_cast<AVPixelFormat>(vp.Format), vp.Width, vp.Height, true);
  });
}
