#pragma once
// TCustomEventStream: a stream whose operations are the application's
// events. A memory URL naming it makes every open, read, write, seek and
// close of the connection an event (OnOpen, OnRead, ...); the sender of
// each event is the stream.
//
// Threads: the operations run on the input thread of the connection (the
// engine's read thread, or the thread that opens the input), one at a time.
// With TriggerEventInMainThread (true at creation) every handler runs on the
// application's main thread while the input thread waits; the wait of open,
// read, write and seek gives up with an error when the connection's
// interrupt check says so (the player stops or times out), and the handler
// then still runs later but works on its own copy of the data. Without it
// the handlers run on the input thread and must be thread-safe themselves.
// The handler slots carry their own locks (TEventHandler); fields_lock_
// guards connection_, private_data_ and flags_; the switches are atomics.
//
// Handlers must not free the stream. The stream must outlive every
// connection that names it.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/event_handler.h"
#include "memio/main_thread_courier.h"
#include "memio/stream.h"
#include "platform/export.h"
#include "platform/lock.h"

class TCustomEventStream;

// True accepts the open. urlContext is the connection object.
using TStreamOpenEvent = bool(TCustomEventStream* sender, void* urlContext,
                              const std::string& privateData, int flags);
// The connection is closed.
using TStreamCloseEvent = void(TCustomEventStream* sender);
// Bytes delivered into buffer (at most count), or a negative error.
using TStreamReadEvent = int(TCustomEventStream* sender, void* buffer, int count);
// Bytes taken from buffer, or a negative error.
using TStreamWriteEvent = int(TCustomEventStream* sender, const void* buffer, int count);
// The new position (or the size), or a negative error.
using TStreamSeekEvent = int64_t(TCustomEventStream* sender, int64_t offset, TSeekOrigin origin);

class SUITE_API TCustomEventStream : public TStream {
 public:
  TCustomEventStream() = default;
  // Clears the five handlers, then lets any call still on its way to the
  // main thread finish (serving it when destroyed on the main thread).
  ~TCustomEventStream() override;

  // True after a successful OpenStream until CloseStream.
  bool Opened() const { return opened_.load(std::memory_order_relaxed); }
  // As passed to the last OpenStream.
  void* Connection() const;
  // @copydoc Connection()
  std::string PrivateData() const;
  // @copydoc Connection()
  int32_t Flags() const;

  // Run the handlers on the main thread while the input thread waits (true
  // at creation); false: on the input thread.
  bool TriggerEventInMainThread() const { return in_main_thread_.load(std::memory_order_relaxed); }
  void SetTriggerEventInMainThread(bool value) {
    in_main_thread_.store(value, std::memory_order_relaxed);
  }

  // The operations of a connection naming this stream; the sender is the
  // stream. Threads: see the top of this file.
  TEventHandler<TStreamOpenEvent> OnOpen;
  // @copydoc OnOpen
  TEventHandler<TStreamCloseEvent> OnClose;
  // @copydoc OnOpen
  TEventHandler<TStreamReadEvent> OnRead;
  // @copydoc OnOpen
  TEventHandler<TStreamWriteEvent> OnWrite;
  // @copydoc OnOpen
  TEventHandler<TStreamSeekEvent> OnSeek;

  // Stores the three values and raises OnOpen: 0 when OnOpen is unassigned
  // or accepts, -1 when it refuses (or the wait was interrupted). An open
  // stream may be opened again; the new values replace the old.
  int32_t OpenStream(void* connection, const std::string& privateData, int32_t flags);
  // Raises OnClose, then Opened turns false. Waits for the handler without
  // an interrupt check.
  void CloseStream();

  // OnRead / OnWrite / OnSeek, or -1 when unassigned; AVERROR_EXIT when the
  // wait for the main thread was interrupted.
  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  // Runs call on the thread the events belong to; false when the wait was
  // interrupted (see TMainThreadCourier::Run). shared: the call may outlive
  // the caller's frame.
  bool Raise(std::function<void()> call, TInterruptCheck interrupt);
  // Whether a handler would run on another thread than the caller's.
  bool HandsOff() const;

  std::atomic<bool> opened_{false};
  std::atomic<bool> in_main_thread_{true};
  mutable TLock fields_lock_;
  void* connection_ SUITE_GUARDED_BY(fields_lock_) = nullptr;
  std::string private_data_ SUITE_GUARDED_BY(fields_lock_);
  int32_t flags_ SUITE_GUARDED_BY(fields_lock_) = 0;
  TMainThreadCourier courier_;  // last: ends before the rest goes
};
