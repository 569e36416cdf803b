#pragma once
// The X11 side of the panel player: whether a display can be reached, the
// "Desktop" render target, the desktop's size, stay-on-top through the
// window manager, and asking the X server to repaint a window. Kept apart
// from the Qt headers, which clash with Xlib's macros.
//
// Threads: main thread only. The functions share one X connection of their
// own, opened on first use and kept for the life of the process.

#include <cstdint>
#include <string>

// Whether an X display can be opened; `why` says what is wrong when not.
bool XDisplayAvailable(std::string& why);

// The window that shows the desktop: a top-level window the desktop
// environment marks as _NET_WM_WINDOW_TYPE_DESKTOP, or the root window
// when there is none. 0 without a display.
uintptr_t FindDesktopWindow();

// The root window's size in pixels; false without a display.
bool DesktopSize(int& width, int& height);

// Asks the window manager to keep the top-level `window` above the others
// (or not), through _NET_WM_STATE_ABOVE. Without a window manager nothing
// happens.
void SetStayOnTop(uintptr_t window, bool on);

// Whether a window manager runs on the display (it owns the screen's
// WM_S0 selection).
bool WindowManagerRunning();

// Clears `window` to its background and has the X server send it an
// exposure, so that its owner draws it again; done at once.
void InvalidateWindow(uintptr_t window);
