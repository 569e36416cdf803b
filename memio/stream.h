#pragma once
// TStream: the small abstract byte stream that memory URLs name (read,
// write, 64-bit seek and a size query made of seeks).
//
// Every stream is registered under a process-wide handle for its whole life
// (see stream_registry.h); a memory URL names a stream by that handle. A
// derived class calls Unregister first thing in its destructor, so no
// lookup finds a half-destroyed object.
//
// Threads: a stream has no lock of its own; whoever uses it from several
// threads serialises the calls (a memory connection issues one operation
// at a time).

#include <cstdint>

#include "platform/export.h"

// Where a seek offset counts from: the start, the current position or the
// end.
enum TSeekOrigin : int { soBeginning = 0, soCurrent = 1, soEnd = 2 };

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
