#pragma once
// A picture buffer for an adopted X11 window: an XShm image of the window's
// size in the window's own pixel layout, seen by SDL as a surface (so SDL's
// software renderer and the scaler draw into it), and put on the window in
// one request per picture. This is what SDL does for its own windows'
// surface, here on a connection and with rows of the canvas's own.
//
// The canvas talks to the X server on a connection of its own (its errors,
// those of a window that went away among them, are swallowed by the X error
// filter), so it never shares SDL's connection with SDL's event thread.
// The image is a little wider than the window: the scaler's vector stores
// may run past a row's last pixel, and they land in the image's own memory.
// libXext is the one SDL loads; the canvas looks its XShm calls up there
// (no link-time dependency), and none is made where it is missing or the
// server offers no shared memory (a remote display): Create then fails and
// the caller draws another way.
//
// Threads: made, used and destroyed on the thread that owns the renderer
// drawing into it, under the player's display lock.
// Ownership: the canvas owns its connection, the shared memory, the image
// and the SDL surface over it (freed in that order's reverse); the renderer
// made on Surface() must be destroyed before the canvas.

#include <cstdint>
#include <memory>
#include <string>

struct SDL_Surface;

class TX11ShmCanvas {
 public:
  // A canvas of width x height for `window` on the X server `displayName`
  // ("" for $DISPLAY); null with the reason in `error` when it cannot be
  // made.
  static std::unique_ptr<TX11ShmCanvas> Create(const std::string& displayName, uintptr_t window,
                                               int width, int height, std::string& error);
  ~TX11ShmCanvas();
  TX11ShmCanvas(const TX11ShmCanvas&) = delete;
  TX11ShmCanvas& operator=(const TX11ShmCanvas&) = delete;

  // The surface over the image: the window's size, its pitch wider than
  // that.
  SDL_Surface* Surface() const { return surface_; }
  // Puts the whole image on the window and waits until the X server has
  // read it (the next picture may then overwrite it). False when the
  // server refused (the window is gone).
  bool Put();

 private:
  struct TState;
  TX11ShmCanvas() = default;
  std::unique_ptr<TState> state_;
  SDL_Surface* surface_ = nullptr;
};
