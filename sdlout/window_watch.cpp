// TSDLOutput's watch over an adopted X11 window (HookWindowProc): the
// window watcher's reports become the player's resize, redraw and stop
// commands, as if the application had reported them.

#include <memory>
#include <mutex>
#include <string>

#include <SDL2/SDL_syswm.h>

#include "binding/sdl2_slots.h"
#include "logging/logger.h"
#include "platform/lock.h"
#include "sdlout/sdl_output.h"
#include "sdlout/x11_error_filter.h"
#include "sdlout/x11_window_watcher.h"

namespace {

// The X server SDL is connected to ("" when SDL does not say).
std::string SDLDisplayName(SDL_Window* window) {
  SDL_SysWMinfo wm{};
  wm.version.major = 2;
  if (!window || !slot::SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11 ||
      !wm.info.x11.display)
    return "";
  const char* name = XDisplayString(wm.info.x11.display);
  return name ? name : "";
}

}  // namespace

void TSDLOutput::SetHookWindowProc(bool value) {
  if (hook_window_proc_.exchange(value, kRelaxed) == value) return;
  TLockGuard guard(display_lock_);
  if (value && window_ && !own_window_)
    WatchWindow_Locked(window_, ScreenHandle());
  else if (!value && watcher_)
    watcher_->Watch(0);
}

void TSDLOutput::WatchWindow_Locked(SDL_Window* window, uintptr_t handle) {
  if (!HookWindowProc() || !handle) return;
  // Errors of requests SDL sent before the window went are not the
  // application's to handle.
  x11_error_filter::Forgive(handle);
  if (!watcher_) {
    TWindowWatchEvents events;
    events.Resized = [this](uintptr_t window, int width, int height) {
      WindowResized(window, width, height);
    };
    events.Exposed = [this](uintptr_t window) { WindowExposed(window); };
    events.Destroyed = [this](uintptr_t window) { WatchedWindowDestroyed(window); };
    auto watcher = std::make_unique<TX11WindowWatcher>(SDLDisplayName(window), std::move(events));
    if (!watcher->Started()) {
      GetLogger()->Log(&player_, llWarning, "Window watcher not started: " + watcher->Error());
      return;
    }
    watcher_ = std::move(watcher);
  }
  watcher_->Watch(handle);
}

void TSDLOutput::UnwatchWindow_Locked() {
  if (watcher_) watcher_->Watch(0);
}

void TSDLOutput::StopWatcher() {
  std::unique_ptr<TX11WindowWatcher> watcher;
  {
    TLockGuard guard(display_lock_);
    watcher = std::move(watcher_);
  }
  // Joined outside the display lock: a report may be waiting for it.
  watcher.reset();
}

void TSDLOutput::WatchedWindowDestroyed(uintptr_t handle) {
  if (handle != ScreenHandle()) return;
  gone_window_.store(handle, kRelaxed);
  // Nothing is drawn into the window any more: the display step returns at
  // once until the close has let go of the SDL window.
  switching_.store(true, kRelaxed);
  if (TVideoState* is = host_.CurrentVideoState()) {
    GetLogger()->Log(&player_, llInfo, "The output window is gone: the playback stops.");
    host_.RequestClose(is);
    return;
  }
  TLockGuard guard(display_lock_);
  if (!host_.CurrentVideoState() && ScreenHandle() == handle) ReleaseWindow_Locked(nullptr, 0);
  switching_.store(false, kRelaxed);
}

bool TSDLOutput::WindowGone() const {
  const uintptr_t gone = gone_window_.load(kRelaxed);
  return gone != 0 && gone == ScreenHandle();
}

void TSDLOutput::ForgetGoneWindow() {
  if (!gone_window_.load(kRelaxed) || host_.CurrentVideoState()) return;
  TLockGuard guard(display_lock_);
  if (WindowGone()) ReleaseWindow_Locked(nullptr, 0);
  gone_window_.store(0, kRelaxed);
  switching_.store(false, kRelaxed);
}
