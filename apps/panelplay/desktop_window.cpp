/*
 * Talks to the X server through one private Xlib connection, which each public function gets from
 * OwnDisplay and checks for null first. The desktop search walks the window tree from the root and
 * falls back to the root itself. Requests on windows that may vanish run inside a TXErrorsIgnored
 * scope, since Xlib's default error handler ends the process. Stay-on-top is only a message to the
 * window manager, which decides what to do with it.
 */
#include "apps/panelplay/desktop_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>

namespace {

Display* OwnDisplay() {
  // Opened once: a failed open is remembered as well, so later calls return null without trying
  // again.
  static Display* display = XOpenDisplay(nullptr);
  return display;
}

// Whether `window` carries _NET_WM_WINDOW_TYPE_DESKTOP.
bool MarkedAsDesktop(Display* display, Window window) {
  // With True the atom is looked up but not created. None means that no client has ever named it,
  // so no window can carry the mark.
  const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", True);
  const Atom desktop = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DESKTOP", True);
  if (type == None || desktop == None) return false;
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool marked = false;
  // The length counts 32-bit units, so up to 32 atoms are read; a window may list several types in
  // order of preference.
  if (XGetWindowProperty(display, window, type, 0, 32, False, XA_ATOM, &actualType, &actualFormat,
                         &count, &after, &data) == Success &&
      data && actualFormat == 32) {
    // Xlib hands out format 32 data as an array of long, even where long has 64 bits. Atom is an
    // unsigned long, so the cast fits; uint32_t would not.
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !marked; ++i) marked = atoms[i] == desktop;
  }
  if (data) XFree(data);
  return marked;
}

// The first viewable window marked as desktop among `parent`'s children and
// their children (window managers put a frame around client windows).
Window FindMarked(Display* display, Window parent, int depth) {
  // XQueryTree lists children from the bottom of the stack up, so the lowest match wins. An
  // unviewable window is skipped with its whole subtree. A depth of 1 covers the children and
  // grandchildren of the first parent.
  Window root = 0, up = 0, found = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, parent, &root, &up, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, children[i], &attributes) ||
        attributes.map_state != IsViewable)
      continue;
    if (MarkedAsDesktop(display, children[i]))
      found = children[i];
    else if (depth > 0)
      found = FindMarked(display, children[i], depth - 1);
  }
  if (children) XFree(children);
  return found;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// Errors of the requests made meanwhile (a window that has gone) are
// ignored instead of ending the process; the previous handler comes back.
class TXErrorsIgnored {
 public:
  explicit TXErrorsIgnored(Display* display) : display_(display) {
    // Errors of earlier requests arrive during this sync and still go to the previous handler.
    XSync(display_, False);
    previous_ = XSetErrorHandler(IgnoreXError);
  }
  ~TXErrorsIgnored() {
    // Xlib reports errors late, so the replies are awaited before the old handler returns;
    // otherwise an error from this scope would reach it. The handler is process-wide, not per
    // display.
    XSync(display_, False);
    XSetErrorHandler(previous_);
  }
  TXErrorsIgnored(const TXErrorsIgnored&) = delete;
  TXErrorsIgnored& operator=(const TXErrorsIgnored&) = delete;

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*) = nullptr;
};

}  // namespace

bool XDisplayAvailable(std::string& why) {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) {
    why = "no X display: DISPLAY is not set (run it on an X11 desktop or under Xvfb)";
    return false;
  }
  if (!OwnDisplay()) {
    why = std::string("cannot open the X display \"") + name + "\"";
    return false;
  }
  return true;
}

uintptr_t FindDesktopWindow() {
  Display* display = OwnDisplay();
  if (!display) return 0;
  const Window root = DefaultRootWindow(display);
  TXErrorsIgnored ignored(display);  // windows may go while we look
  const Window marked = FindMarked(display, root, 1);
  return static_cast<uintptr_t>(marked ? marked : root);
}

bool DesktopSize(int& width, int& height) {
  Display* display = OwnDisplay();
  if (!display) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, DefaultRootWindow(display), &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void SetStayOnTop(uintptr_t window, bool on) {
  Display* display = OwnDisplay();
  if (!display || !window) return;
  // Zeroing the event leaves data.l[2] at 0, which means that no second state is changed.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = static_cast<Window>(window);
  event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = on ? 1 : 0;  // _NET_WM_STATE_ADD / _REMOVE
  event.xclient.data.l[1] = static_cast<long>(XInternAtom(display, "_NET_WM_STATE_ABOVE", False));
  event.xclient.data.l[3] = 1;  // from a normal application
  // The message goes to the root window with these masks because the window manager listens there;
  // sent to the window itself, it would miss the manager.
  XSendEvent(display, DefaultRootWindow(display), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  // Without the flush the request could stay in Xlib's output buffer.
  XFlush(display);
}

bool WindowManagerRunning() {
  Display* display = OwnDisplay();
  if (!display) return false;
  // Screen 0 gives "WM_S0", the selection a running window manager owns.
  const std::string name = "WM_S" + std::to_string(DefaultScreen(display));
  return XGetSelectionOwner(display, XInternAtom(display, name.c_str(), False)) != None;
}

void InvalidateWindow(uintptr_t window) {
  Display* display = OwnDisplay();
  if (!display || !window) return;
  TXErrorsIgnored ignored(display);
  // Zero width and height reach to the window's right and bottom edges, and True asks for the
  // exposure. The sync in the destructor of `ignored` then sends the request and absorbs the error
  // if the window has gone.
  XClearArea(display, static_cast<Window>(window), 0, 0, 0, 0, True);
}
