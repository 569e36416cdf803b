#pragma once
// The suite's side of the "memory" URL scheme: the five callbacks that the
// format library calls for a "memory:<handle>[:<private data>]" URL (their
// registration, RegisterMemoryProtocol, is public).
//
// A handle is a stream's registry key (TStream::Handle). A handle that names
// a TCustomEventStream turns the connection's operations into that stream's
// events; any other live stream is used directly, without events. Closing a
// connection never frees its stream.
//
// Threads: the callbacks run on the thread that opens or reads the input,
// one operation of a connection at a time. They never let an exception pass
// into the library: a throwing handler makes the operation fail with -1 and
// is logged.

#include <cstdint>

#include "mediasuite/memory_access.h"  // RegisterMemoryProtocol

// 0 on success, -1 for a handle that names no live stream (0, unknown,
// freed, not a number) or a refused open.
int MemoryOpen(void* connection, const char* url, int flags);
// The stream's read; -1 unless the connection was opened for reading.
int MemoryRead(void* connection, unsigned char* buffer, int size);
// The stream's write; -1 unless the connection was opened for writing.
int MemoryWrite(void* connection, const unsigned char* buffer, int size);
// AVSEEK_SIZE: the stream's size query; otherwise the stream's seek with the
// origin in the low 8 bits of whence (a force flag above them is ignored).
int64_t MemorySeek(void* connection, int64_t position, int whence);
// Runs an event stream's CloseStream; 0.
int MemoryClose(void* connection);
