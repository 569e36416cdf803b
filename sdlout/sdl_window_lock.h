#pragma once
// The process-wide SDL window lock. SDL on X11 keeps one connection to the
// X server for all windows and reads its events on the thread that pumps:
// the pump runs the window-event watches of every window's renderer there,
// and window creation and destruction wait for the server's answers in the
// same event stream. So one player's pump, another's making or destroying
// of a window and the drawing of a pop-up window (whose renderer the pump's
// watches change) take turns under this lock.
//
// Threads: play threads (pump, drawing, window making and destroying) and
// the application's thread (window making before a playback, destroying at
// the end). Re-entrant; taken after a player's display lock.

#include <mutex>

inline TCriticalSection& SDLWindowLock() {
  // Never destroyed: players may end during static destruction.
  static auto* lock = new TCriticalSection;
  return *lock;
}
