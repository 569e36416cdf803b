#pragma once
// The X server side of the window tests: an Xvfb of the test's own, window
// attributes and screenshots through the test's own X connection. Kept apart
// from the Qt headers, which clash with Xlib's macros.
//
// Threads: the test's main thread only.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/rgb.h"

// Starts "Xvfb -displayfd" on a free display when DISPLAY is unset or empty
// and points DISPLAY at it; the server is ended at process exit. "" on
// success, else what went wrong. In the AddressSanitizer build it also
// keeps Mesa's software OpenGL driver loaded, so that leak reports can name it.
std::string EnsureXServer();

// Whether the test's own connection to the X server is open.
bool TestDisplayOpen();

// The pixels of one X11 window at one moment (24-bit colour in 32-bit
// words, as Xvfb's default visual stores them).
class TShot {
 public:
  TShot() = default;
  TShot(int width, int height, int stride, std::vector<uint32_t> words)
      : width_(width), height_(height), stride_(stride), words_(std::move(words)) {}
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return words_.empty(); }
  TRGB At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return TRGB{-1000, -1000, -1000};
    const uint32_t p = words_[static_cast<size_t>(y) * stride_ + x];
    return TRGB{static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff),
                static_cast<int>(p & 0xff)};
  }

 private:
  int width_ = 0;
  int height_ = 0;
  int stride_ = 0;  // words per row
  std::vector<uint32_t> words_;
};

struct TWindowInfo {
  bool Exists = false;
  bool Viewable = false;
  int X = 0;  // inside the parent window, as the X server has it
  int Y = 0;
  int Width = 0;
  int Height = 0;
};

// The window's attributes now (all false/0 when it does not exist).
TWindowInfo WindowInfo(uintptr_t window);

// What `window` shows now (empty when it cannot be read).
TShot Grab(uintptr_t window);

// The first viewable top-level window (a child of the root window) whose
// title (WM_NAME) is `title`; 0 when there is none.
uintptr_t FindWindowByTitle(const std::string& title);

// The title a window manager shows for `window`: _NET_WM_NAME (UTF-8),
// else WM_NAME; "" when it has none.
std::string WindowTitle(uintptr_t window);

// Resizes a top-level window (there is no window manager on the test's
// server, so the request is carried out as made).
void ResizeWindow(uintptr_t window, int width, int height);

// Pointer input through the XTest extension, as a user's: moves the
// pointer to (x, y) of `window`, presses or releases the left button.
// FakePointerAvailable says whether the server has the extension.
bool FakePointerAvailable();
void MovePointer(uintptr_t window, int x, int y);
void LeftButton(bool press);
// Two left clicks at (x, y) of `window`, quick enough to be a double click.
void DoubleClick(uintptr_t window, int x, int y);
// Presses and releases the key of `keysym` (an X keysym, e.g. XK_Escape).
void TapKey(unsigned long keysym);

// The screen's size in pixels.
void ScreenSize(int& width, int& height);

// A window manager (Debian's openbox) on the test's X server, from the
// constructor until the destructor ends it. Running() says whether it took
// charge of the screen (it owns the WM_S0 selection).
class TWindowManager {
 public:
  TWindowManager();
  ~TWindowManager();
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;
  bool Running() const { return running_; }

 private:
  int pid_ = 0;
  bool running_ = false;
};
