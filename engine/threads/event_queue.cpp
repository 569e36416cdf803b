/*
 * Moves fixed-size event records through a ring under one lock. Equal indices mean empty, so one
 * slot stays unused and a push that would make them equal gives up the oldest record instead.
 */
#include "engine/threads/event_queue.h"

#include <cstring>
#include "platform/lock.h"

namespace {
int Advance(int index) { return (index + 1) % TEventQueue::kCapacity; }
}  // namespace

TEventQueue::TEventQueue() {
  TLockGuard guard(lock_);
  Reset_Locked();
}

TEventQueue::~TEventQueue() {
  Reset();
  // Let a producer that is still inside an operation leave before the lock
  // goes away.
  TLockGuard guard(lock_);
}

void TEventQueue::PushEvent(const SDL_Event& event) {
  TLockGuard guard(lock_);
  slots_[write_] = event;
  write_ = Advance(write_);
  // With read_ 0 and write_ 127, the push fills slot 127, write_ wraps to 0 and read_ moves to 1:
  // the record in slot 0 is lost.
  if (write_ == read_) read_ = Advance(read_);
}

bool TEventQueue::PopEvent(SDL_Event& event) {
  TLockGuard guard(lock_);
  if (read_ == write_) return false;
  event = slots_[read_];
  std::memset(&slots_[read_], 0, sizeof(SDL_Event));
  read_ = Advance(read_);
  return true;
}

void TEventQueue::Reset() {
  TLockGuard guard(lock_);
  Reset_Locked();
}

int TEventQueue::Count() const {
  TLockGuard guard(lock_);
  // Adding the capacity keeps a wrapped difference positive: write_ 3 and read_ 126 give 5.
  return (write_ - read_ + kCapacity) % kCapacity;
}

void TEventQueue::Reset_Locked() {
  read_ = 0;
  write_ = 0;
  std::memset(slots_.data(), 0, sizeof(SDL_Event) * slots_.size());
}

SDL_Event MakeUserCommand(uint32_t type, void* videoState) {
  SDL_Event event;
  std::memset(&event, 0, sizeof(event));
  event.type = type;
  event.user.data1 = videoState;
  return event;
}
