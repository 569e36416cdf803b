#include "binding/memory_protocol_hook.h"

#include <mutex>

namespace {

std::mutex& RecordLock() {
  static std::mutex lock;
  return lock;
}

MemoryProtocolCallbacks& Record() {  // guarded by RecordLock()
  static MemoryProtocolCallbacks record;
  return record;
}

}  // namespace

MemoryProtocolCallbacks CurrentMemoryProtocolCallbacks() {
  std::lock_guard<std::mutex> hold(RecordLock());
  return Record();
}

namespace legacy {

void qivra_set_memory_protocol_callback(MemoryOpenCallback open, MemoryReadCallback read,
                                        MemoryWriteCallback write, MemorySeekCallback seek,
                                        MemoryCloseCallback close) {
  std::lock_guard<std::mutex> hold(RecordLock());
  Record() = MemoryProtocolCallbacks{open, read, write, seek, close};
}

void qivra_reset_memory_protocol_callback() {
  std::lock_guard<std::mutex> hold(RecordLock());
  Record() = MemoryProtocolCallbacks{};
}

}  // namespace legacy
