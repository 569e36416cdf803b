/*
 * Installs one X error handler for the process and decides per error whether it is swallowed or
 * passed on. FilterError drops and counts an error when its connection is registered as quiet or
 * its resource is among the forgiven windows; the rest go to the handler that Install found in
 * place. Both lists and that handler share one lock, which is released before the chained handler
 * is called.
 */
#include "sdlout/x11_error_filter.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <mutex>
#include <vector>
#include "platform/lock.h"

namespace x11_error_filter {
namespace {

using XErrorHandlerFunction = int (*)(Display*, XErrorEvent*);

constexpr size_t kForgivenWindows = 64;

// Guards everything below except swallowed_ (atomic).
TLock& FilterLock() {
  // Never deleted, so an X error arriving while static objects are destroyed at exit still finds
  // its lock.
  static auto* lock = new TLock;
  return *lock;
}
XErrorHandlerFunction previous_handler = nullptr;   // guarded by FilterLock()
std::array<uintptr_t, kForgivenWindows> forgiven{};  // ring, guarded by FilterLock()
size_t next_forgiven = 0;                            // guarded by FilterLock()
std::vector<Display*>& QuietDisplays() {             // guarded by FilterLock()
  static auto* displays = new std::vector<Display*>;
  return *displays;
}
std::atomic<uint64_t> swallowed{0};

int FilterError(Display* display, XErrorEvent* error) {
  XErrorHandlerFunction next = nullptr;
  {
    TLockGuard guard(FilterLock());
    const auto& quiet = QuietDisplays();
    const bool quietDisplay = std::find(quiet.begin(), quiet.end(), display) != quiet.end();
    // Unused ring slots hold 0, so an error without a resource must not be looked up.
    const bool forgivenWindow =
        error->resourceid != 0 &&
        std::find(forgiven.begin(), forgiven.end(), error->resourceid) != forgiven.end();
    if (quietDisplay || forgivenWindow) {
      swallowed.fetch_add(1, std::memory_order_relaxed);
      return 0;
    }
    next = previous_handler;
  }
  return next ? next(display, error) : 0;
}

}  // namespace

void Install() {
  // Xlib's own lock is taken outside the filter's: the handler runs with a
  // connection locked and takes the filter's lock.
  XErrorHandlerFunction previous = XSetErrorHandler(FilterError);
  // Storing the filter as its own predecessor would make FilterError call itself without end.
  if (previous == FilterError) return;
  TLockGuard guard(FilterLock());
  previous_handler = previous;
}

void Forgive(uintptr_t window) {
  if (window == 0) return;
  TLockGuard guard(FilterLock());
  // A window already in the ring keeps its slot, so repeated calls push no other window out.
  if (std::find(forgiven.begin(), forgiven.end(), window) != forgiven.end()) return;
  forgiven[next_forgiven] = window;
  next_forgiven = (next_forgiven + 1) % kForgivenWindows;
}

void AddQuietDisplay(_XDisplay* display) {
  TLockGuard guard(FilterLock());
  QuietDisplays().push_back(display);
}

void RemoveQuietDisplay(_XDisplay* display) {
  TLockGuard guard(FilterLock());
  auto& quiet = QuietDisplays();
  quiet.erase(std::remove(quiet.begin(), quiet.end(), display), quiet.end());
}

uint64_t SwallowedCount() { return swallowed.load(std::memory_order_relaxed); }

}  // namespace x11_error_filter
