#pragma once
// TSDLEventThread: the single process-wide SDL event router. It takes SDL's
// queued events and routes window resize/expose events and SDL_QUIT to the
// players (DispatchSDLEvent). Polls with a 10 ms sleep when nothing is
// pending. It does not pump: the window system's events enter SDL's queue
// on the play thread that owns a pop-up window (the output back end's
// PumpWindowEvents), because SDL on X11 must read them on the thread that
// creates, draws and destroys that window; adopted windows get no SDL
// events at all.
//
// Threads: EnsureSDLEventThread is called by the start step of any player
// (any thread); ShutdownSDLEventThread at process end (main thread). The
// instance is owned by this unit: sdl_thread_lock guards the owner pointer;
// "running" is an atomic the thread clears when it leaves its loop. A
// thread that has ended (SDL_QUIT, SDL_PeepEvents error) is joined and
// replaced by the next EnsureSDLEventThread.
//
// On an SDL_PeepEvents error every player gets a close request and
// "SDL_PeepEvents(): %s" is logged (llInfo).

#include "platform/thread.h"

class TSDLEventThread : public TThread {
 public:
  TSDLEventThread();
  ~TSDLEventThread() override;

 protected:
  void Execute() override;
};

// Starts the SDL event thread unless one is running.
void EnsureSDLEventThread();
// Whether the SDL event thread is running (the process's SDLEventThread is
// set).
bool SDLEventThreadRunning();
// Terminates the SDL event thread, waits until it has ended and frees it.
void ShutdownSDLEventThread();
