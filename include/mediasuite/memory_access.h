#pragma once
// The memory-access adapter, TMemoryAccessAdapter: the application serves
// the bytes of a "memory:" URL itself through OnOpen/OnRead/OnSeek/OnClose.
// RegisterMemoryProtocol makes "memory:" known to the media library; the
// file and memory streams are ready-made sources to serve from.
//
// A "memory:<handle>[:<private data>]" URL names a stream by its handle
// (TStream::Handle). A handle that names a TCustomEventStream turns the
// connection's operations into that stream's events; any other live stream
// is used directly, without events. Closing a connection never frees its
// stream. The library calls the scheme on the thread that opens or reads the
// input, one operation of a connection at a time; an exception a handler
// throws makes the operation fail with -1 and is logged, it never reaches
// the library.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mediasuite/base.h"

class TMainThreadCourier;
struct TInterruptCheck;

// Registers the five callbacks through qivra_set_memory_protocol_callback.
// Without that entry point: false when silent, otherwise an exception with
// the text "Failed to hack memory protocol. FFmpeg doesn't support register
// external protocol since ffmpeg 3.1.x.". The format library must be loaded.
SUITE_API bool RegisterMemoryProtocol(bool silent);

// Where a seek offset counts from: the start, the current position or the
// end.
enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

// The small abstract byte stream that memory URLs name (read, write, 64-bit
// seek and a size query made of seeks).
//
// Every stream is registered under a process-wide handle for its whole life;
// a memory URL names a stream by that handle. A derived class calls
// Unregister first thing in its destructor, so no lookup finds a
// half-destroyed object.
//
// Threads: a stream has no lock of its own; whoever uses it from several
// threads serialises the calls (a memory connection issues one operation
// at a time).
class SUITE_API TStream {
 public:
  TStream();
  virtual ~TStream();
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // The stream's registry key: positive, never reused in this process.
  int64_t Handle() const { return handle_; }

  // Bytes read into buffer (0 at the end), or negative on failure.
  virtual int Read(void* buffer, int count) = 0;
  // Bytes taken from buffer, or negative on failure.
  virtual int Write(const void* buffer, int count) = 0;
  // The new position, or negative on failure.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  // The size, found by three seeks: (0, current) for the position, (0, end)
  // for the size, then (position, beginning) back. A failing first seek ends
  // the query with its result.
  int64_t Size();

 protected:
  // Removes the stream from the registry; idempotent.
  void Unregister();

 private:
  const int64_t handle_;
};

// A stream over a file it opens and closes itself. Threads: one user at a
// time (as TStream).
class SUITE_API TFileStream : public TStream {
 public:
  // How the file is opened: for reading, for writing, for both, or created
  // (emptied) for writing.
  enum TMode { fmOpenRead, fmOpenWrite, fmOpenReadWrite, fmCreate };

  // Opens path; IsOpen tells whether that worked (every operation of a
  // stream that is not open fails with -1).
  TFileStream(const std::string& path, TMode mode);
  ~TFileStream() override;

  // Whether the constructor opened the file.
  bool IsOpen() const { return fd_ >= 0; }

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  int fd_ = -1;
};

// A stream over a byte buffer it owns. Writing past the end grows the
// buffer; seeking past the end is allowed (a later write fills the gap with
// zeros). Threads: one user at a time (as TStream).
class SUITE_API TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  // A stream over `data`, at its start.
  explicit TMemoryStream(std::vector<uint8_t> data) : data_(std::move(data)) {}
  ~TMemoryStream() override;

  // Replaces the contents with the file's bytes and moves to the start;
  // false (contents unchanged) when the file cannot be read.
  bool LoadFromFile(const std::string& path);

  // The contents and the current position.
  const std::vector<uint8_t>& Data() const { return data_; }
  // @copydoc Data()
  int64_t Position() const { return position_; }

  int Read(void* buffer, int count) override;
  int Write(const void* buffer, int count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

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

// A stream whose operations are the application's events. A memory URL
// naming it makes every open, read, write, seek and close of the connection
// an event (OnOpen, OnRead, ...); the sender of each event is the stream.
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
class SUITE_API TCustomEventStream : public TStream {
 public:
  TCustomEventStream();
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
  // interrupted (see TMainThreadCourier::Run); the call may outlive the
  // caller's frame.
  bool Raise(std::function<void()> call, TInterruptCheck interrupt);
  // Whether a handler would run on another thread than the caller's.
  bool HandsOff() const;

  std::atomic<bool> opened_{false};
  std::atomic<bool> in_main_thread_{true};
  mutable TLock fields_lock_;
  void* connection_ SUITE_GUARDED_BY(fields_lock_) = nullptr;
  std::string private_data_ SUITE_GUARDED_BY(fields_lock_);
  int32_t flags_ SUITE_GUARDED_BY(fields_lock_) = 0;
  std::unique_ptr<TMainThreadCourier> courier_;  // last: ends before the rest goes
};

// The component that gives an application a TCustomEventStream to name in
// memory URLs ("memory:<EventStream()->Handle()>:...") and publishes that
// stream's switch and events as its own. Handlers receive the stream, not
// the adapter, as sender.
//
// Ownership: the adapter creates its stream and frees it with itself.
// Threads: see TCustomEventStream; the members below are the stream's.
class SUITE_API TMemoryAccessAdapter : public TFFBaseComponent {
 public:
  TMemoryAccessAdapter();
  ~TMemoryAccessAdapter() override;

  std::string ClassName() const override { return "TMemoryAccessAdapter"; }

  // The owned stream.
  TCustomEventStream* EventStream() const { return stream_.get(); }

  // True at creation.
  bool TriggerEventInMainThread() const { return stream_->TriggerEventInMainThread(); }
  void SetTriggerEventInMainThread(bool value) { stream_->SetTriggerEventInMainThread(value); }

 private:
  std::unique_ptr<TCustomEventStream> stream_;  // first: the references below name its slots

 public:
  // The stream's event slots: assigning here assigns there.
  TEventHandler<TStreamOpenEvent>& OnOpen;
  // @copydoc OnOpen
  TEventHandler<TStreamCloseEvent>& OnClose;
  // @copydoc OnOpen
  TEventHandler<TStreamReadEvent>& OnRead;
  // @copydoc OnOpen
  TEventHandler<TStreamWriteEvent>& OnWrite;
  // @copydoc OnOpen
  TEventHandler<TStreamSeekEvent>& OnSeek;
};
