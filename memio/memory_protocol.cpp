/*
 * Connects the format library's memory callbacks to registered streams. MemoryOpen parses the URL,
 * finds the stream by its handle and stores it with the flags in the connection's record, where
 * the later operations look it up. Each callback body runs inside Guarded. A TInterruptScope
 * around the stream calls of open, read, write and seek lets a waiting stream ask the connection
 * whether to give up.
 */
#include "memio/memory_protocol.h"

#include <exception>
#include <stdexcept>

extern "C" {
#include <libavformat/avio.h>
}

#include "binding/av_format_slots.h"
#include "engine/open/memory_io_context.h"
#include "logging/logger.h"
#include "memio/event_stream.h"
#include "memio/interrupt_scope.h"
#include "memio/memory_url.h"
#include "memio/stream_registry.h"
#include "ffhelpers/library_string.h"

namespace {

constexpr int kRead = 1;
constexpr int kWrite = 2;
constexpr int kReadWrite = 3;

// Makes the connection's interrupt callback the check of this thread.
TInterruptCheck ConnectionCheck(void* connection) {
  return TInterruptCheck{&MemoryConnectionInterrupted, connection};
}

TStream* StreamOf(void* connection) {
  TMemoryConnection* record = MemoryConnectionOf(connection);
  return record ? static_cast<TStream*>(record->Stream) : nullptr;
}

int32_t FlagsOf(void* connection) {
  TMemoryConnection* record = MemoryConnectionOf(connection);
  return record ? record->Flags : 0;
}

// Runs an operation; an exception becomes `failed` and a log line.
template <typename Result, typename F>
Result Guarded(const char* operation, Result failed, F&& body) {
  // Unwinding through the C library's frames must not happen, so both catch blocks fall through to
  // the value the caller chose: -1, or 0 for close.
  try {
    return body();
  } catch (const std::exception& error) {
    GetLogger()->LogFmt(nullptr, llError, "memory protocol %s: %s", operation, error.what());
  } catch (...) {
    GetLogger()->LogFmt(nullptr, llError, "memory protocol %s: unknown exception", operation);
  }
  return failed;
}

}  // namespace

bool RegisterMemoryProtocol(bool silent) {
  if (slot::qivra_set_memory_protocol_callback) {
    slot::qivra_set_memory_protocol_callback(&MemoryOpen, &MemoryRead, &MemoryWrite, &MemorySeek,
                                             &MemoryClose);
    return true;
  }
  if (silent) return false;
  throw std::runtime_error(
      "Failed to hack memory protocol. FFmpeg doesn't support register external protocol since "
      "ffmpeg 3.1.x.");
}

int MemoryOpen(void* connection, const char* url, int flags) {
  return Guarded("open", -1, [&]() -> int {
    TMemoryConnection* record = MemoryConnectionOf(connection);
    if (!record) return -1;
    const TMemoryURL parsed = ParseMemoryURL(FromLibraryString(url));
    // A handle that did not parse, or is 0, is refused before the registry is asked.
    if (!parsed.HandleValid || parsed.Handle == 0) return -1;
    TStream* stream = FindStream(parsed.Handle);
    if (!stream) return -1;
    int result = 0;
    // Other streams have no open event, so for them the result stays 0 and the open succeeds at
    // once.
    if (auto* events = dynamic_cast<TCustomEventStream*>(stream)) {
      TInterruptScope scope(ConnectionCheck(connection));
      result = events->OpenStream(connection, parsed.PrivateData, flags);
    }
    // A refused open leaves the record as it was, so this call attaches no stream to the
    // connection.
    if (result == 0) {
      record->Connection = connection;
      record->Stream = stream;
      record->Flags = flags;
    }
    return result;
  });
}

int MemoryRead(void* connection, unsigned char* buffer, int size) {
  return Guarded("read", -1, [&]() -> int {
    TStream* stream = StreamOf(connection);
    const int32_t flags = FlagsOf(connection);
    // Flags 1 and 3 let a read through and 2 is refused; a connection without a record has no
    // stream and fails first.
    if (!stream || (flags != kRead && flags != kReadWrite)) return -1;
    TInterruptScope scope(ConnectionCheck(connection));
    return stream->Read(buffer, size);
  });
}

int MemoryWrite(void* connection, const unsigned char* buffer, int size) {
  return Guarded("write", -1, [&]() -> int {
    TStream* stream = StreamOf(connection);
    const int32_t flags = FlagsOf(connection);
    if (!stream || (flags != kWrite && flags != kReadWrite)) return -1;
    TInterruptScope scope(ConnectionCheck(connection));
    return stream->Write(buffer, size);
  });
}

int64_t MemorySeek(void* connection, int64_t position, int whence) {
  return Guarded("seek", int64_t{-1}, [&]() -> int64_t {
    TStream* stream = StreamOf(connection);
    if (!stream) return -1;
    TInterruptScope scope(ConnectionCheck(connection));
    // Must come before the mask: the low 8 bits of AVSEEK_SIZE are zero, so the size query would
    // be lost.
    if (whence == AVSEEK_SIZE) return stream->Size();
    // For example, AVSEEK_FORCE (0x20000) combined with SEEK_CUR (1) is 0x20001, which leaves 1.
    const int origin = whence & 0xFF;
    if (origin != soBeginning && origin != soCurrent && origin != soEnd) return -1;
    return stream->Seek(position, static_cast<TSeekOrigin>(origin));
  });
}

int MemoryClose(void* connection) {
  return Guarded("close", 0, [&]() -> int {
    // Without a stream the cast gives null, and the close still answers 0. No interrupt scope is
    // installed, as CloseStream waits without a check.
    if (auto* events = dynamic_cast<TCustomEventStream*>(StreamOf(connection)))
      events->CloseStream();
    return 0;
  });
}
