// Plays a media file in a plain Xlib window and exits at its end. The player
// follows the window (resizes, exposures, its end) by itself.
//   xlib_example FILE

#include <cstdio>

#include <mediasuite/sdl_player.h>

#include <X11/Xlib.h>  // after the suite's headers: Xlib defines plain-word macros

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 360, 0, 0,
                          BlackPixel(display, DefaultScreen(display)));
  XStoreName(display, window, "mediasuite Xlib example");
  XMapWindow(display, window);
  XSync(display, False);

  // The player's events come to this thread while it serves them below.
  InitMainThread();
  int status = -1;
  {
    TRIZovedi player;
    player.SetEndAction(eaStop);
    player.OnState = [&](TFFBasePlayer*, TPlayState state) {
      if (state == psStop && status < 0) status = 0;
    };
    player.OnOpenFailed = [&](TFFBasePlayer*) { status = 1; };
    if (!player.LoadAVLib("") || !player.Open(argv[1], window, false)) {
      std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
      return 1;
    }
    WaitWhileServing([&] { return status >= 0; });
    if (status != 0) std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return status;
}
