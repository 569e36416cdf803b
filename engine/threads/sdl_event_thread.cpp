#include "engine/threads/sdl_event_thread.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "binding/sdl2_slots.h"
#include "engine/player/player_registry.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {

TLock& SDLThreadLock() {
  static TLock* lock = new TLock;
  return *lock;
}
// The owner of the current (or last) thread; guarded by SDLThreadLock.
std::unique_ptr<TSDLEventThread>& SDLThreadOwner() {
  static auto* owner = new std::unique_ptr<TSDLEventThread>;
  return *owner;
}
// Set while a thread runs its loop (the process's SDLEventThread).
std::atomic<bool> g_running{false};

}  // namespace

TSDLEventThread::TSDLEventThread() = default;

TSDLEventThread::~TSDLEventThread() {
  Terminate();
  WaitFor();
}

void TSDLEventThread::Execute() {
  while (!Terminated()) {
    // No SDL_PumpEvents here: SDL on X11 reads the window system's events
    // on the thread that makes, draws and destroys a window, so the play
    // thread that owns a pop-up window pumps (TCustomPlayer::
    // PumpWindowEvents) and this thread only takes what SDL queued.
    SDL_Event event;
    std::memset(&event, 0, sizeof(event));
    const int result = slot::SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    if (Terminated()) break;
    if (result < 0) {
      event.type = SDL_QUIT;
      DispatchSDLEvent(event);
      GetLogger()->LogFmt(nullptr, llInfo, "SDL_PeepEvents(): %s", slot::SDL_GetError());
      break;
    }
    if (result == 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    if (event.type == SDL_QUIT) {
      DispatchSDLEvent(event);
      break;
    }
    if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_RESIZED ||
                                          event.window.event == SDL_WINDOWEVENT_EXPOSED))
      DispatchSDLEvent(event);
  }
  g_running.store(false);
}

void EnsureSDLEventThread() {
  std::unique_ptr<TSDLEventThread> ended;
  {
    TLockGuard guard(SDLThreadLock());
    if (g_running.load()) return;
    ended = std::move(SDLThreadOwner());
    g_running.store(true);
    SDLThreadOwner() = std::make_unique<TSDLEventThread>();
    SDLThreadOwner()->Start();
  }
  // The ended thread has left its loop; joining it takes no time.
}

bool SDLEventThreadRunning() { return g_running.load(); }

void ShutdownSDLEventThread() {
  std::unique_ptr<TSDLEventThread> thread;
  {
    TLockGuard guard(SDLThreadLock());
    thread = std::move(SDLThreadOwner());
  }
  if (!thread) return;
  thread->Terminate();
  thread->WaitFor();
  g_running.store(false);
}

namespace {
// Process end: the SDL event thread must not outlive the process's statics.
struct TSDLEventThreadUnitEnd {
  ~TSDLEventThreadUnitEnd() { ShutdownSDLEventThread(); }
} g_unit_end;
}  // namespace
