#pragma once
// TX11WindowWatcher: follows one X11 window of the application on a
// connection and a thread of its own, and reports the window's size
// changes, exposures and destruction.
//
// The SDL player draws into windows it did not create, and SDL selects no
// events on such a window. The watcher selects StructureNotify and Exposure
// on it through its own connection (event masks are per connection; SDL's
// connection is never touched, as its renderer waits on it), so an
// application written with any toolkit, or none, needs no glue.
//
// Threads:
// - Any thread calls Watch (also from inside a callback); it only records
//   the wish and wakes the watcher thread through a pipe.
// - The watcher thread owns the connection: it selects the events, reads
//   them and runs the callbacks. Callbacks must not wait for the thread
//   that destroys the watcher.
// - The destructor (the owner's thread) wakes the thread through the pipe,
//   joins it and closes the connection: no callback runs after it returns.
// Fields: wanted_ and stopping_ are guarded by lock_; display_, watched_,
// width_ and height_ belong to the watcher thread after the constructor.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include "platform/lock.h"

struct _XDisplay;

struct TWindowWatchEvents {
  // The window's size is now width x height (also once when watching starts).
  std::function<void(uintptr_t window, int width, int height)> Resized;
  // (Part of) the window must be drawn again; once per exposure series.
  std::function<void(uintptr_t window)> Exposed;
  // The window is gone; watching it has ended.
  std::function<void(uintptr_t window)> Destroyed;
};

class TX11WindowWatcher {
 public:
  // Connects to the X server `displayName` (empty: $DISPLAY) and starts the
  // thread. Check Started(): on failure Error() says why.
  TX11WindowWatcher(const std::string& displayName, TWindowWatchEvents events);
  ~TX11WindowWatcher();
  TX11WindowWatcher(const TX11WindowWatcher&) = delete;
  TX11WindowWatcher& operator=(const TX11WindowWatcher&) = delete;

  bool Started() const { return thread_.joinable(); }
  const std::string& Error() const { return error_; }

  // Follows `window` from now on instead of the one before (0: none).
  void Watch(uintptr_t window);

 private:
  void Run();
  // Moves the event selection to the wanted window (watcher thread).
  void FollowWish();
  void HandleEvents();
  void Wake();

  const TWindowWatchEvents events_;
  std::string error_;
  _XDisplay* display_ = nullptr;
  int wake_read_ = -1;
  int wake_write_ = -1;

  TLock lock_;
  uintptr_t wanted_ SUITE_GUARDED_BY(lock_) = 0;
  bool stopping_ SUITE_GUARDED_BY(lock_) = false;

  uintptr_t watched_ = 0;  // watcher thread
  int width_ = 0;          // watcher thread: last size reported
  int height_ = 0;         // watcher thread

  std::thread thread_;
};
