// TCustomPlayer: construction and destruction, settings, the open call, the
// application's window reports, the show mode, the current frame and the
// window-to-picture mapping.

#include "sdlout/custom_player.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "engine/event_queue.h"
#include "engine/frame_queue.h"
#include "engine/player_registry.h"
#include "engine/sdl_event_thread.h"
#include "engine/video_state.h"
#include "util/main_thread.h"

TCustomPlayer::TCustomPlayer() {
  SetBitmapOutput(false);
  default_width_.store(640, kRelaxed);
  default_height_.store(480, kRelaxed);
}

TCustomPlayer::~TCustomPlayer() {
  OnVideoHook = nullptr;
  StopForDestruction();
  {
    std::lock_guard<TCriticalSection> guard(display_lock_);
    if (renderer_) {
      slot::SDL_DestroyRenderer(renderer_);
      renderer_ = nullptr;
    }
    if (window_) DestroySDLWindow_Locked();
  }
  // SDL may quit with the last player: its event pump must not run then.
  // Another player still using SDL gets the pump back at once.
  UnregisterPlayer(this);
  if (SDLLoaderExists()) {
    ShutdownSDLEventThread();
    SDLLoader().ReleasePlayer(this);
    if (SDLLoader().Initialized()) EnsureSDLEventThread();
  }
}

// ---- Settings ----

std::string TCustomPlayer::WindowTitle() const {
  std::lock_guard<std::mutex> guard(settings_lock_);
  return window_title_;
}

void TCustomPlayer::SetWindowTitle(const std::string& value) {
  std::lock_guard<std::mutex> guard(settings_lock_);
  window_title_ = value;
}

void TCustomPlayer::SetAspectRatio(float value) {
  if (value == aspect_ratio_.load(kRelaxed)) return;
  aspect_ratio_.store(value, kRelaxed);
  if (TVideoState* is = CurrentVideoState()) RequestRedisplay(is);
}

std::string TCustomPlayer::RenderDriverName() const {
  std::lock_guard<TCriticalSection> guard(const_cast<TCriticalSection&>(display_lock_));
  return renderer_name_;
}

TRect TCustomPlayer::DisplayRect() {
  std::lock_guard<TCriticalSection> guard(rect_lock_);
  return display_rect_;
}

// ---- Operations ----

bool TCustomPlayer::Open(const std::string& fileName, uintptr_t handle, bool openPaused) {
  return OpenMedia(fileName, handle, openPaused, false);
}

void TCustomPlayer::ScreenRectToVideoRect(const TRect& windowRect, TRect& videoRect) {
  if (!CurrentVideoState()) {
    videoRect = TRect{};
    return;
  }
  TRect o = windowRect;
  if (o.Left > o.Right) std::swap(o.Left, o.Right);
  if (o.Top > o.Bottom) std::swap(o.Top, o.Bottom);
  const TRect d = DisplayRect();
  o.Left = std::max(o.Left, d.Left) - d.Left;
  o.Right = std::min(o.Right, d.Right) - d.Left;
  o.Top = std::max(o.Top, d.Top) - d.Top;
  o.Bottom = std::min(o.Bottom, d.Bottom) - d.Top;
  const int width = LastPictureWidth();
  const int height = LastPictureHeight();
  if (d.Left < d.Right && width > 0) {
    o.Left = o.Left * width / (d.Right - d.Left);
    o.Right = o.Right * width / (d.Right - d.Left);
  }
  if (d.Top < d.Bottom && height > 0) {
    o.Top = o.Top * height / (d.Bottom - d.Top);
    o.Bottom = o.Bottom * height / (d.Bottom - d.Top);
  }
  videoRect = o;
}

// ---- The application's window reports ----

void TCustomPlayer::WindowResized(uintptr_t handle, int width, int height) {
  if (handle == 0 || width <= 0 || height <= 0) return;
  {
    std::lock_guard<std::mutex> guard(settings_lock_);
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
  std::lock_guard<TCriticalSection> guard(display_lock_);
  ReleaseWindow_Locked(nullptr, 0);
}

bool TCustomPlayer::ReportedSize(uintptr_t handle, int& width, int& height) const {
  std::lock_guard<std::mutex> guard(settings_lock_);
  if (handle == 0 || handle != reported_handle_) return false;
  width = reported_width_;
  height = reported_height_;
  return true;
}

// ---- Output back-end interface ----

void TCustomPlayer::DoFileOpen() {
  TVideoState* is = CurrentVideoState();
  if (is && OnFileOpen.Assigned()) {
    AVFormatContext* ic = is->FormatContext.load(kRelaxed);
    const bool imageSequence =
        ic && ic->iformat && ic->iformat->name && std::strcmp(ic->iformat->name, "image2") == 0;
    const int64_t duration = imageSequence ? 0 : is->MediaDuration.load(kRelaxed);
    int frameWidth = -1, frameHeight = -1;
    AVStream* video = is->VideoStream.load(kRelaxed);
    if (video && video->codecpar->width > 0) {
      frameWidth = video->codecpar->width;
      frameHeight = video->codecpar->height;
    }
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
  StoreShowMode(mode);
  TVideoState* is = CurrentVideoState();
  if (!is) return;
  if (mode == smDefault) mode = is->VideoStream.load(kRelaxed) ? smVideo : smWaves;
  if (mode == is->ShowMode.load(kRelaxed)) return;
  is->ShowMode.store(mode, kRelaxed);
  is->ForceRefresh.store(1, kRelaxed);
}

TBitmap* TCustomPlayer::GetCurrentFrame(int64_t& pts) {
  pts = -1;
  TBitmap& bitmap = converter_.Bitmap();
  TVideoState* is = CurrentVideoState();
  AVStream* video = is ? is->VideoStream.load(kRelaxed) : nullptr;
  {
    std::lock_guard<TCanvas> canvas(bitmap.Canvas());
    if (video) {
      bitmap.SetSize(video->codecpar->width, video->codecpar->height);
      bitmap.Canvas().FillRect(TRect{0, 0, bitmap.Width(), bitmap.Height()}, RGBColor(0, 0, 0));
    } else {
      bitmap.SetSize(0, 0);
    }
  }
  if (!video) return &bitmap;

  std::lock_guard<TCriticalSection> guard(picture_lock_);
  TFrameSlot* vp = displayed_picture_;
  if (!vp) return &bitmap;
  if (!std::isnan(vp->Pts))
    pts = std::llround(vp->Pts * 1000000.0) - is->MediaStartTime.load(kRelaxed);
  if (vp->Uploaded && vp->Frame && vp->Frame->data[0]) {
    const uint8_t* planes[AV_NUM_DATA_POINTERS];
    for (int i = 0; i < AV_NUM_DATA_POINTERS; ++i) planes[i] = vp->Frame->data[i];
    if (!converter_.ToRGB(planes, vp->Frame->linesize, static_cast<AVPixelFormat>(vp->Format),
                          vp->Width, vp->Height, true)) {
      std::lock_guard<TCanvas> canvas(bitmap.Canvas());
      bitmap.SetSize(0, 0);
    }
  }
  return &bitmap;
}
