/*
 * Gives window tests a display and lets them observe and drive windows from outside the player.
 * EnsureXServer keeps a DISPLAY that is already set or starts Xvfb, and it has to run before
 * anything that uses TestDisplay. The other functions share that one Xlib connection, so their
 * requests reach the server in call order, and XSync makes sure the server has handled them before
 * a function returns. Reads of windows that may vanish swap in an error handler that ignores
 * failures and then put the previous one back. The window manager is a separate child process,
 * tied to the lifetime of its object.
 */
#include "tests/support/x_screen.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace {

// The test's own connection to the X server.
Display* TestDisplay() {
  // Opened once, on the first call, and a null result is kept too: a call made before DISPLAY is
  // set would leave every later one without a connection.
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

// Xlib's default handler ends the process on a protocol error. With this one in place the failing
// call just returns its failure value.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct TServer {
  pid_t pid = 0;
  std::string error;
  TServer() {
    const char* display = std::getenv("DISPLAY");
    // With a display already given, pid stays 0 and the destructor has no process to end.
    if (display && *display) return;
    int fds[2];
    if (pipe(fds) != 0) {
      error = "pipe failed";
      return;
    }
    // The write end stays open across exec, so Xvfb can be told its descriptor number and report
    // the display it chose there.
    const std::string fd = std::to_string(fds[1]);
    const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                          "-nolisten", "tcp", "-nocursor", nullptr};
    // The server ends with this process, even when the test crashes.
    pid = fork();
    if (pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      close(fds[0]);
      const int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      dup2(null, 2);
      execvp("Xvfb", const_cast<char**>(argv));
      // _exit skips the exit handlers and static destructors copied from the parent, which must
      // run only there.
      _exit(127);
    }
    // With the parent's copy closed, read sees end of file as soon as a failed Xvfb exits, instead
    // of waiting out the poll timeout.
    close(fds[1]);
    if (pid < 0) {
      pid = 0;
      close(fds[0]);
      error = "cannot start Xvfb";
      return;
    }
    // Collects digits up to the newline: "99\n" becomes "99" and DISPLAY ":99". The 30 seconds
    // apply to each byte, not to the whole wait.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&p, 1, 30000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    // Reached on a timeout or when exec failed. pid stays set, so the destructor still ends and
    // reaps the child.
    if (number.empty()) {
      error = "Xvfb reported no display";
      return;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
  }
  ~TServer() {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
  }
};

}  // namespace

// The software OpenGL driver (Mesa's swrast) stays mapped until the process
// ends, so that LeakSanitizer can name the allocations it never frees
// (tests/support/lsan.supp) instead of reporting an unknown module: SDL
// unloads it with its GL context, before the leak check. Only in the
// AddressSanitizer build.
static void KeepSoftwareGLDriverMapped() {
#ifdef __SANITIZE_ADDRESS__
  static const bool kept = [] {
    return dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so",
                  RTLD_LAZY | RTLD_GLOBAL | RTLD_NODELETE) != nullptr;
  }();
  (void)kept;
#endif
}

std::string EnsureXServer() {
  // The first call starts the server; later calls return the same result, and static destruction
  // ends it at exit.
  static TServer server;
  KeepSoftwareGLDriverMapped();
  return server.error;
}

bool TestDisplayOpen() { return TestDisplay() != nullptr; }

TWindowInfo WindowInfo(uintptr_t window) {
  TWindowInfo info;
  Display* display = TestDisplay();
  if (!display || !window) return info;
  // Delivers errors of earlier requests to the handler they belong to, before it is swapped out.
  XSync(display, False);
  XWindowAttributes attributes;
  auto previous = XSetErrorHandler(IgnoreXError);
  const Status ok = XGetWindowAttributes(display, static_cast<Window>(window), &attributes);
  // Errors must arrive while the ignoring handler is installed. The handler is process-wide, so
  // the previous one has to be restored for the application's own X errors.
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!ok) return info;
  info.Exists = true;
  info.Viewable = attributes.map_state == IsViewable;
  info.X = attributes.x;
  info.Y = attributes.y;
  info.Width = attributes.width;
  info.Height = attributes.height;
  return info;
}

TShot Grab(uintptr_t window) {
  const TWindowInfo info = WindowInfo(window);
  // XGetImage fails with BadMatch on a window that is not viewable, so an unmapped or missing
  // window gives an empty shot here.
  if (!info.Viewable) return TShot();
  Display* display = TestDisplay();
  auto previous = XSetErrorHandler(IgnoreXError);
  XImage* image = XGetImage(display, static_cast<Window>(window), 0, 0, info.Width, info.Height,
                            AllPlanes, ZPixmap);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!image) return TShot();
  TShot shot;
  if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
    // Rows are addressed by stride rather than width because the server may pad them; 1600 bytes
    // per line make a stride of 400 words.
    const int stride = image->bytes_per_line / 4;
    std::vector<uint32_t> words(static_cast<size_t>(stride) * info.Height);
    std::memcpy(words.data(), image->data, words.size() * 4);
    shot = TShot(info.Width, info.Height, stride, std::move(words));
  }
  XDestroyImage(image);
  return shot;
}

uintptr_t FindWindowByTitle(const std::string& title) {
  Display* display = TestDisplay();
  if (!display) return 0;
  XSync(display, False);
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  auto previous = XSetErrorHandler(IgnoreXError);
  uintptr_t found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
    // XQueryTree lists children from bottom to top, so among equal titles the lowest viewable
    // window wins.
    for (unsigned i = 0; i < count && !found; ++i) {
      char* name = nullptr;
      if (XFetchName(display, children[i], &name) && name) {
        // WindowInfo swaps the handler as well, but what it restores is the ignoring one set
        // above, so the rest of the loop stays covered.
        if (title == name && WindowInfo(children[i]).Viewable) found = children[i];
        XFree(name);
      }
    }
    if (children) XFree(children);
  }
  XSync(display, False);
  XSetErrorHandler(previous);
  return found;
}

std::string WindowTitle(uintptr_t window) {
  Display* display = TestDisplay();
  if (!display || !window) return "";
  std::string title;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  auto previous = XSetErrorHandler(IgnoreXError);
  // A missing property still returns Success, with null data and format 0, hence the extra checks
  // before falling back to WM_NAME. The length counts 32-bit units, so up to 16384 bytes are read.
  if (XGetWindowProperty(display, static_cast<Window>(window),
                         XInternAtom(display, "_NET_WM_NAME", False), 0, 4096, False,
                         XInternAtom(display, "UTF8_STRING", False), &type, &format, &count,
                         &after, &data) == Success &&
      data && format == 8) {
    title.assign(reinterpret_cast<char*>(data), count);
  } else {
    char* name = nullptr;
    if (XFetchName(display, static_cast<Window>(window), &name) && name) title = name;
    if (name) XFree(name);
  }
  if (data) XFree(data);
  XSync(display, False);
  XSetErrorHandler(previous);
  return title;
}

void ResizeWindow(uintptr_t window, int width, int height) {
  Display* display = TestDisplay();
  if (!display || !window) return;
  XResizeWindow(display, static_cast<Window>(window), static_cast<unsigned>(width),
                static_cast<unsigned>(height));
  XSync(display, False);
}

bool FakePointerAvailable() {
  Display* display = TestDisplay();
  int event = 0, error = 0, major = 0, minor = 0;
  return display && XTestQueryExtension(display, &event, &error, &major, &minor);
}

void MovePointer(uintptr_t window, int x, int y) {
  Display* display = TestDisplay();
  if (!display || !window) return;
  int rootX = 0, rootY = 0;
  Window child = 0;
  // XTest moves the pointer in root coordinates: point (10, 20) of a window whose origin is at
  // (100, 50) on the screen becomes (110, 70).
  XTranslateCoordinates(display, static_cast<Window>(window), DefaultRootWindow(display), x, y,
                        &rootX, &rootY, &child);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
  XSync(display, False);
}

void LeftButton(bool press) {
  Display* display = TestDisplay();
  if (!display) return;
  // The event carries no window; it goes to wherever the pointer is, so MovePointer comes first.
  XTestFakeButtonEvent(display, 1, press ? True : False, CurrentTime);
  XSync(display, False);
}

void DoubleClick(uintptr_t window, int x, int y) {
  MovePointer(window, x, y);
  for (int i = 0; i < 2; ++i) {
    LeftButton(true);
    LeftButton(false);
  }
}

void TapKey(unsigned long keysym) {
  Display* display = TestDisplay();
  if (!display) return;
  // Only the key itself is pressed, without modifiers, and the event goes to the window holding
  // the keyboard focus.
  const KeyCode code = XKeysymToKeycode(display, keysym);
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
}

void ScreenSize(int& width, int& height) {
  Display* display = TestDisplay();
  width = display ? DisplayWidth(display, DefaultScreen(display)) : 0;
  height = display ? DisplayHeight(display, DefaultScreen(display)) : 0;
}

TWindowManager::TWindowManager() {
  Display* display = TestDisplay();
  if (!display) return;
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
    _exit(127);
  }
  if (pid_ < 0) {
    pid_ = 0;
    return;
  }
  // In charge once it owns the screen's window-manager selection.
  const Atom selection = XInternAtom(display, "WM_S0", False);
  // Polls for up to about 10 seconds. If that runs out, running_ stays false but pid_ is kept, so
  // the destructor still ends the process.
  for (int i = 0; i < 1000 && !running_; ++i) {
    running_ = XGetSelectionOwner(display, selection) != None;
    if (!running_) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A manager that has exited is reaped here, and clearing pid_ keeps the destructor from
    // signalling a process id that may since be reused.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = 0;
      return;
    }
  }
}

TWindowManager::~TWindowManager() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  // The selection is free again: the screen is without a manager.
  Display* display = TestDisplay();
  // Waits up to about 5 seconds, so that windows made afterwards are not taken for managed. The
  // display is not null here, since pid_ is only set once it was open.
  const Atom selection = XInternAtom(display, "WM_S0", False);
  for (int i = 0; i < 500 && XGetSelectionOwner(display, selection) != None; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}
