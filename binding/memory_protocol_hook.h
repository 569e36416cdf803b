#pragma once
// The suite's own memory-protocol exports: qivra_set_memory_protocol_callback
// and qivra_reset_memory_protocol_callback fill the avformat slots of those
// names when the format library lacks them. They keep the five callbacks of
// the "memory" URL scheme in one process-wide record, which the engine reads
// when it opens a "memory:" URL.
//
// Threads: set and reset come from the application (normally the main
// thread); CurrentMemoryProtocolCallbacks is read by any thread that opens an
// input. One mutex guards the whole record, so a reader sees either all five
// callbacks of one registration or none.

#include "binding/legacy_api.h"

// One registration; all members null when none is in force.
struct MemoryProtocolCallbacks {
  MemoryOpenCallback open = nullptr;
  MemoryReadCallback read = nullptr;
  MemoryWriteCallback write = nullptr;
  MemorySeekCallback seek = nullptr;
  MemoryCloseCallback close = nullptr;

  bool Registered() const { return open != nullptr; }
};

// A copy of the registration in force.
MemoryProtocolCallbacks CurrentMemoryProtocolCallbacks();
