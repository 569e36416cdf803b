#pragma once
// A process-wide X error handler that keeps the errors of windows the
// players draw into but do not own from ending the process.
//
// An application may destroy the X11 window a player adopted while the
// player still draws into it: the requests SDL already sent on its own
// connection then fail (BadWindow, BadDrawable) after the window is gone,
// and Xlib's default handler would end the process. The filter swallows
// errors whose resource is an adopted window (current, or destroyed
// recently) and every error of the window watchers' own connections; all
// other errors go on to the handler that was installed before it.
//
// Threads: any. Xlib calls the handler on the thread that read the error,
// with that connection locked; the handler takes only the filter's own
// lock and makes no X call. Each watcher installs the filter when it starts
// to watch a window; a handler installed since (SDL restores the one it
// found when its video part quits) is then chained behind it.

#include <cstdint>

struct _XDisplay;

namespace x11_error_filter {

// Puts the filter in front of the handler in place (nothing when it is
// there already).
void Install();
// Errors on `window` (an adopted window) are swallowed from now on. It
// stays forgiven until 64 other windows were: errors of requests sent
// before the window went can arrive long after it.
void Forgive(uintptr_t window);
// Errors of every request on `display` (a watcher's own connection) are
// swallowed while it is registered.
void AddQuietDisplay(_XDisplay* display);
void RemoveQuietDisplay(_XDisplay* display);
// How many errors the filter swallowed (for tests and the log).
uint64_t SwallowedCount();

}  // namespace x11_error_filter
