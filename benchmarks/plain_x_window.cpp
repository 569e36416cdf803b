// A plain X11 window for the embedded benchmarks: another program draws
// into it (by its id), as into an application's window.
//
//   plain_x_window WxH
//
// Makes a black top-level window of that size, maps it, prints its id in
// decimal on a line of its own and keeps it until its standard input ends
// (or it is killed), serving the X connection meanwhile.

#include <poll.h>
#include <unistd.h>

#include <cstdio>

#include <X11/Xlib.h>

int main(int argc, char** argv) {
  int width = 0, height = 0;
  if (argc != 2 || std::sscanf(argv[1], "%dx%d", &width, &height) != 2 || width <= 0 ||
      height <= 0) {
    std::fprintf(stderr, "usage: plain_x_window WxH\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fprintf(stderr, "plain_x_window: no X display\n");
    return 1;
  }
  const Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0,
                          BlackPixel(display, DefaultScreen(display)));
  XStoreName(display, window, "plain X window");
  XSelectInput(display, window, StructureNotifyMask);
  XMapWindow(display, window);
  for (XEvent event;;) {
    XNextEvent(display, &event);
    if (event.type == MapNotify) break;
  }
  std::printf("%lu\n", window);
  std::fflush(stdout);
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
  for (;;) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
    if (poll(fds, 2, -1) < 0) break;
    if (fds[0].revents) {
      char bytes[64];
      if (read(STDIN_FILENO, bytes, sizeof bytes) <= 0) break;
    }
  }
  XDestroyWindow(display, window);
  XCloseDisplay(display);
  return 0;
}
