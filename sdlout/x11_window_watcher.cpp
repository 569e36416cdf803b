/*
 * Watches one X11 window at a time from a thread with its own X connection and reports resizes,
 * exposure and destruction through callbacks. Watch only stores the wanted window under lock_ and
 * writes to a pipe; the thread wakes from poll, and FollowWish moves the event selection to that
 * window before HandleEvents reads the queue. The watched window and its size belong to the
 * thread, and the callbacks run there without lock_ held.
 */
#include "sdlout/x11_window_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <cerrno>
#include <utility>

#include "platform/lock.h"
#include "sdlout/x11_error_filter.h"

TX11WindowWatcher::TX11WindowWatcher(const std::string& displayName, TWindowWatchEvents events)
    : events_(std::move(events)) {
  x11_error_filter::Install();
  display_ = XOpenDisplay(displayName.empty() ? nullptr : displayName.c_str());
  if (!display_) {
    error_ = "Cannot open X display \"" + displayName + "\"";
    return;
  }
  x11_error_filter::AddQuietDisplay(display_);
  int fds[2];
  // Non-blocking at both ends: Wake does not stall on a full pipe, and the draining loop in Run
  // ends when the pipe is empty.
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    error_ = "Cannot make the watcher's wake-up pipe";
    return;
  }
  wake_read_ = fds[0];
  wake_write_ = fds[1];
  thread_ = std::thread([this] { Run(); });
}

TX11WindowWatcher::~TX11WindowWatcher() {
  if (thread_.joinable()) {
    {
      TLockGuard guard(lock_);
      stopping_ = true;
    }
    Wake();
    thread_.join();
  }
  if (display_) {
    // Closed before it is unregistered, so errors read during the close are still swallowed.
    XCloseDisplay(display_);
    x11_error_filter::RemoveQuietDisplay(display_);
  }
  if (wake_read_ >= 0) close(wake_read_);
  if (wake_write_ >= 0) close(wake_write_);
}

void TX11WindowWatcher::Watch(uintptr_t window) {
  {
    TLockGuard guard(lock_);
    if (wanted_ == window) return;
    wanted_ = window;
  }
  Wake();
}

void TX11WindowWatcher::Wake() {
  const char byte = 1;
  // A full pipe already holds a wake-up.
  while (write(wake_write_, &byte, 1) < 0 && errno == EINTR) {
  }
}

void TX11WindowWatcher::Run() {
  const int xfd = ConnectionNumber(display_);
  for (;;) {
    {
      TLockGuard guard(lock_);
      if (stopping_) break;
    }
    FollowWish();
    HandleEvents();  // also what an earlier read left in Xlib's queue
    // A Watch call that comes after FollowWish has left a byte in the pipe, so poll returns at
    // once and the wish is not missed.
    pollfd fds[2] = {{xfd, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
    if (fds[1].revents & POLLIN) {
      char bytes[64];
      while (read(wake_read_, bytes, sizeof bytes) > 0) {
      }
    }
    if (fds[0].revents & (POLLERR | POLLHUP)) break;  // the server went away
  }
  if (watched_) XSelectInput(display_, watched_, NoEventMask);
  XSync(display_, True);
}

void TX11WindowWatcher::FollowWish() {
  uintptr_t wanted = 0;
  {
    TLockGuard guard(lock_);
    wanted = wanted_;
  }
  if (wanted == watched_) return;
  // Errors (a window that is already gone) are swallowed for this
  // connection by the error filter.
  if (watched_) XSelectInput(display_, watched_, NoEventMask);
  watched_ = wanted;
  width_ = height_ = 0;
  if (!watched_) {
    XSync(display_, True);
    return;
  }
  x11_error_filter::Install();
  // Selected before the size is asked for, so a resize in between still arrives as an event.
  XSelectInput(display_, watched_, StructureNotifyMask | ExposureMask);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display_, watched_, &attributes)) {
    // Gone before it could be watched.
    const uintptr_t gone = watched_;
    watched_ = 0;
    if (events_.Destroyed) events_.Destroyed(gone);
    return;
  }
  width_ = attributes.width;
  height_ = attributes.height;
  if (events_.Resized) events_.Resized(watched_, width_, height_);
}

void TX11WindowWatcher::HandleEvents() {
  while (XPending(display_) > 0) {
    XEvent event;
    XNextEvent(display_, &event);
    if (!watched_ || event.xany.window != watched_) continue;  // from a window let go
    switch (event.type) {
      case ConfigureNotify:
        if (event.xconfigure.window != watched_) break;
        // Moves send this event too; only a changed size is reported.
        if (event.xconfigure.width == width_ && event.xconfigure.height == height_) break;
        width_ = event.xconfigure.width;
        height_ = event.xconfigure.height;
        if (events_.Resized) events_.Resized(watched_, width_, height_);
        break;
      case Expose:
        // The count is the number of Expose events still to follow: of three with 2, 1 and 0, only
        // the last is reported.
        if (event.xexpose.count == 0 && events_.Exposed) events_.Exposed(watched_);
        break;
      case DestroyNotify:
        if (event.xdestroywindow.window != watched_) break;
        {
          const uintptr_t gone = watched_;
          watched_ = 0;
          {
            TLockGuard guard(lock_);
            // A newer wish stored meanwhile is kept; clearing the old one keeps FollowWish from
            // selecting a window that no longer exists.
            if (wanted_ == gone) wanted_ = 0;
          }
          if (events_.Destroyed) events_.Destroyed(gone);
        }
        break;
      default:
        break;
    }
  }
}
