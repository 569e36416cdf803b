/*
 * Ties a stream's registration to its lifetime and measures its size by seeking to the end and
 * back.
 */
#include "memio/stream.h"

#include "memio/stream_registry.h"

TStream::TStream() : handle_(RegisterStream(this)) {}

TStream::~TStream() { Unregister(); }

void TStream::Unregister() { UnregisterStream(handle_); }

int64_t TStream::Size() {
  const int64_t position = Seek(0, soCurrent);
  if (position < 0) return position;
  const int64_t size = Seek(0, soEnd);
  Seek(position, soBeginning);
  return size;
}
