#pragma once
// The "memory" URL scheme on the engine's side: a custom I/O context whose
// reads and seeks go to the five registered memory-protocol callbacks (see
// binding/memory_protocol_hook.h), and the connection object those callbacks
// receive.
//
// Ownership: OpenMemoryInput makes a TMemoryInput that the opener owns until
// avformat_open_input has taken its I/O context; from then on the format
// context owns it and CloseFormatInput frees both, in that order. The
// connection is closed (close callback) when the TMemoryInput is freed.
//
// Threads: a TMemoryInput is used by one thread at a time: the thread that
// opens the input, then the read thread, then the thread that closes the
// format context. The callbacks run on that thread.

#include <cstdint>
#include <memory>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

#include "binding/memory_protocol_hook.h"

// The per-connection record the callbacks fill on a successful open. Only
// the first three fields are the callbacks' business, in this order.
struct TMemoryConnection {
  void* Connection = nullptr;  // the connection object (TMemoryURLContext)
  void* Stream = nullptr;      // the stream object the URL's handle names
  int32_t Flags = 0;           // open flags: 1 read, 2 write, 3 both
};

// The connection object handed to every callback as its first argument.
struct TMemoryURLContext {
  TMemoryConnection* PrivData = nullptr;  // the connection's private data
  // The format context's interrupt callback while its input is open; an
  // operation that waits (for the main thread) gives up once it answers
  // non-zero. Null when nothing can interrupt.
  const AVIOInterruptCB* InterruptCallback = nullptr;
};

// The record of a connection object; null for a null connection.
TMemoryConnection* MemoryConnectionOf(void* connection);
// Whether the connection's interrupt callback asks to give up.
bool MemoryConnectionInterrupted(void* connection);

// Whether url has the "memory" scheme.
bool IsMemoryURL(const std::string& url);

// One open "memory:" connection with its I/O context.
class TMemoryInput {
 public:
  ~TMemoryInput();  // frees the I/O context, then closes the connection
  TMemoryInput(const TMemoryInput&) = delete;
  TMemoryInput& operator=(const TMemoryInput&) = delete;

  // The read-only I/O context to put into the format context's pb.
  AVIOContext* IOContext() const { return io_; }

 private:
  friend int OpenMemoryInput(const std::string&, const AVIOInterruptCB*,
                             std::unique_ptr<TMemoryInput>&);
  friend void CloseFormatInput(AVFormatContext**);
  TMemoryInput() = default;

  static int ReadPacket(void* opaque, uint8_t* buffer, int size);
  static int64_t SeekPacket(void* opaque, int64_t offset, int whence);

  MemoryProtocolCallbacks callbacks_;
  TMemoryConnection record_;
  TMemoryURLContext url_context_;
  int64_t size_ = -1;  // the answer to the size request made at the open
  bool connected_ = false;
  AVIOContext* io_ = nullptr;  // owned, with its buffer
};

// Opens url (a "memory:" URL) for reading through the registered callbacks:
// the open callback first, then one size request (AVSEEK_SIZE), then an I/O
// context, seekable when the size request was answered. Later size requests
// of the library get that first answer: the stream is not asked again (the
// library also asks from threads other than the reading one). interrupt
// (may be null) must stay valid while the input is open. Returns 0 with `input` set, or the open callback's
// negative result (AVERROR(ENOSYS) without a registration, AVERROR(ENOMEM)).
int OpenMemoryInput(const std::string& url, const AVIOInterruptCB* interrupt,
                    std::unique_ptr<TMemoryInput>& input);

// avformat_close_input, which also frees a memory input the context owns.
void CloseFormatInput(AVFormatContext** ic);
