#include "memio/stream_registry.h"

#include <mutex>
#include <unordered_map>

namespace {

std::mutex& RegistryLock() {
  static std::mutex lock;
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
  std::lock_guard<std::mutex> hold(RegistryLock());
  TRegistry& registry = Registry();
  const int64_t handle = ++registry.last_handle;
  registry.streams.emplace(handle, stream);
  return handle;
}

void UnregisterStream(int64_t handle) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  Registry().streams.erase(handle);
}

TStream* FindStream(int64_t handle) {
  std::lock_guard<std::mutex> hold(RegistryLock());
  const auto& streams = Registry().streams;
  const auto found = streams.find(handle);
  return found == streams.end() ? nullptr : found->second;
}
