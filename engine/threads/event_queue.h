#pragma once
// TEventQueue: the player's command queue, a fixed ring of 128 SDL event
// records read by the play thread.
//
// Threads: many producers (the SDL event thread, the application's thread,
// the bitmap back end's decoder thread), one consumer (the play thread).
// Every operation holds lock_ only, which guards slots_, read_ and write_.
// Lock order: the player registry's lock, then a queue's lock.
//
// Nothing is allocated per command: records are copied in and out.

#include <array>
#include <cstdint>
#include <mutex>

#include <SDL2/SDL_events.h>
#include "platform/lock.h"

class TEventQueue {
 public:
  static constexpr int kCapacity = 128;  // at most 127 records pending

  TEventQueue();
  ~TEventQueue();
  TEventQueue(const TEventQueue&) = delete;
  TEventQueue& operator=(const TEventQueue&) = delete;

  // Copies the record in. A full queue drops its oldest pending record.
  void PushEvent(const SDL_Event& event);
  // Copies the oldest pending record out and zero-fills its slot; false when
  // the queue is empty.
  bool PopEvent(SDL_Event& event);
  // Empties the queue and zero-fills every slot.
  void Reset();
  // Records pending.
  int Count() const;

 private:
  void Reset_Locked() SUITE_REQUIRES(lock_);

  mutable TLock lock_;
  std::array<SDL_Event, kCapacity> slots_ SUITE_GUARDED_BY(lock_);
  int read_ SUITE_GUARDED_BY(lock_) = 0;
  int write_ SUITE_GUARDED_BY(lock_) = 0;
};

// Command types the play thread acts on besides SDL_QUIT and SDL_WINDOWEVENT.
inline constexpr uint32_t kAllocatePictureEvent = SDL_USEREVENT;    // back end's AllocatePicture
inline constexpr uint32_t kCloseRequestEvent = SDL_USEREVENT + 2;   // RequestClose, SDL_QUIT
inline constexpr uint32_t kRedisplayEvent = SDL_USEREVENT + 3;      // RequestRedisplay

// A user command record carrying the video state in user.data1.
SDL_Event MakeUserCommand(uint32_t type, void* videoState);
