#pragma once
// TSDLMutexGuard: holds an SDL mutex for its scope. The packet and frame
// queues lock with SDL mutexes because their waits are SDL condition
// variables (SDL_CondWait takes the mutex the guard holds and gives it back
// before it returns).

#include <SDL2/SDL_mutex.h>

#include "binding/sdl2_slots.h"

class TSDLMutexGuard {
 public:
  explicit TSDLMutexGuard(SDL_mutex* mutex) : mutex_(mutex) { slot::SDL_LockMutex(mutex_); }
  ~TSDLMutexGuard() { slot::SDL_UnlockMutex(mutex_); }
  TSDLMutexGuard(const TSDLMutexGuard&) = delete;
  TSDLMutexGuard& operator=(const TSDLMutexGuard&) = delete;

 private:
  SDL_mutex* mutex_;
};
