/*
 * Keeps the table of live streams; registration, removal and lookup each hold the same lock for
 * the whole call.
 */
#include "memio/stream_registry.h"

#include <mutex>
#include <unordered_map>
#include "platform/lock.h"

namespace {

// Built on first use, so a stream constructed during another source's static initialisation still
// finds a ready lock.
TLock& RegistryLock() {
  static TLock lock;
  return lock;
}

struct TRegistry {
  std::unordered_map<int64_t, TStream*> streams;
  int64_t last_handle = 0;
};

TRegistry& Registry() {  // guarded by RegistryLock()
  static TRegistry registry;
  return registry;
}

}  // namespace

int64_t RegisterStream(TStream* stream) {
  TLockGuard hold(RegistryLock());
  TRegistry& registry = Registry();
  // The increment comes first, so handles start at 1 and 0 is left unused.
  const int64_t handle = ++registry.last_handle;
  registry.streams.emplace(handle, stream);
  return handle;
}

void UnregisterStream(int64_t handle) {
  TLockGuard hold(RegistryLock());
  Registry().streams.erase(handle);
}

TStream* FindStream(int64_t handle) {
  TLockGuard hold(RegistryLock());
  const auto& streams = Registry().streams;
  const auto found = streams.find(handle);
  return found == streams.end() ? nullptr : found->second;
}
