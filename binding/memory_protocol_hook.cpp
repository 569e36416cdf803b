/*
 * Keeps the five callbacks of one registration in a single mutex-guarded record that a set
 * replaces whole, a reset returns to nulls and a reader copies out.
 */
#include "binding/memory_protocol_hook.h"

#include <mutex>
#include "platform/lock.h"

namespace {

TLock& RecordLock() {
  static TLock lock;
  return lock;
}

MemoryProtocolCallbacks& Record() {  // guarded by RecordLock()
  static MemoryProtocolCallbacks record;
  return record;
}

}  // namespace

MemoryProtocolCallbacks CurrentMemoryProtocolCallbacks() {
  TLockGuard hold(RecordLock());
  // The copy is made before the guard lets go, so the caller can use it without the lock.
  return Record();
}

namespace legacy {

void qivra_set_memory_protocol_callback(MemoryOpenCallback open, MemoryReadCallback read,
                                        MemoryWriteCallback write, MemorySeekCallback seek,
                                        MemoryCloseCallback close) {
  TLockGuard hold(RecordLock());
  Record() = MemoryProtocolCallbacks{open, read, write, seek, close};
}

void qivra_reset_memory_protocol_callback() {
  TLockGuard hold(RecordLock());
  Record() = MemoryProtocolCallbacks{};
}

}  // namespace legacy
