/*
 * Serves FFmpeg's lock-manager callback with re-entrant mutexes. Each slot the library passes in
 * points to a list entry, made on first use, that holds the mutex from create to destroy; the list
 * lets leftover entries be freed at process end. g_listLock covers only the list, and every mutex
 * has its own inner lock. Finalization must begin before the libraries are unloaded, and
 * FreeLockEntries comes after.
 */
#include "binding/lock_manager.h"

#include <atomic>
#include <cassert>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "binding/av_codec_slots.h"
#include "platform/lock.h"
#include "platform/log_sink.h"

namespace {

// A mutex owned by one thread at a time, re-entrant for its owner, that
// reports a release by a thread that does not own it instead of misbehaving.
class OwnedMutex {
 public:
  // The inner lock is held only briefly, and waiting gives it up so that the owner can get into
  // Release. An owner that obtains twice reaches count_ 2 and must release twice.
  void Obtain() {
    TUniqueLock lock(mutex_);
    std::thread::id self = std::this_thread::get_id();
    if (count_ > 0 && owner_ == self) {
      ++count_;
      return;
    }
    released_.wait(lock.Std(), [&]() SUITE_REQUIRES(mutex_) { return count_ == 0; });
    owner_ = self;
    count_ = 1;
  }

  // False when the calling thread does not own the mutex.
  bool Release() {
    TLockGuard lock(mutex_);
    // owner_ keeps its old value after the last release, so without the zero test the former owner
    // could push count_ to -1.
    if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
    if (--count_ == 0) released_.notify_one();
    return true;
  }

 private:
  TLock mutex_;
  std::condition_variable released_;  // signalled when count_ drops to 0
  std::thread::id owner_ SUITE_GUARDED_BY(mutex_);
  int count_ SUITE_GUARDED_BY(mutex_) = 0;
};

struct TLockEntry {
  OwnedMutex* Mutex = nullptr;
  TLockEntry* Next = nullptr;
};

std::atomic<bool> g_finalizing{false};
TLock g_listLock;
TLockEntry* g_head SUITE_GUARDED_BY(g_listLock) = nullptr;

// Cuts the address to 32 bits to fit %d; it is a label for log lines, not a unique key.
int MutexId(const OwnedMutex* mutex) {
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(mutex));
}

// The slot is tested and filled under the list lock, so two threads arriving with the same empty
// slot share one entry. Any operation can create the entry, not just AV_LOCK_CREATE.
TLockEntry* EntryForSlot(void** slot) {
  TLockGuard lock(g_listLock);
  if (!*slot) {
    auto* entry = new TLockEntry;
    entry->Next = g_head;
    g_head = entry;
    *slot = entry;
  }
  return static_cast<TLockEntry*>(*slot);
}

void UnlinkAndFree(TLockEntry* entry) {
  {
    TLockGuard lock(g_listLock);
    assert(g_head && "lock entry list is empty");
    if (g_head == entry) {
      g_head = entry->Next;
    } else {
      TLockEntry* previous = g_head;
      while (previous && previous->Next != entry) previous = previous->Next;
      assert(previous && "lock entry is not in the list");
      if (previous) previous->Next = entry->Next;
    }
  }
  delete entry->Mutex;
  delete entry;
}

// When detail is given, format must take it after value. The -1 is what the callback hands back as
// failure.
int Fail(const char* format, int value = 0, const char* detail = nullptr) {
  if (detail)
    SuiteLogFmt(nullptr, llError, format, value, detail);
  else
    SuiteLogFmt(nullptr, llError, format, value);
  return -1;
}

}  // namespace

int LockManagerCallback(void** slot, AVLockOp op) {
  // Once finalizing, every operation reports success and touches nothing.
  if (g_finalizing.load()) return 0;
  TLockEntry* entry = EntryForSlot(slot);
  switch (op) {
    case AV_LOCK_CREATE:
      if (entry->Mutex)
        return Fail("[lock manager] error, mutex [%d] already exist.", MutexId(entry->Mutex));
      entry->Mutex = new OwnedMutex;
      SuiteLogFmt(nullptr, llDebug, "[lock manager] mutex [%d] created.", MutexId(entry->Mutex));
      return 0;
    case AV_LOCK_OBTAIN:
      if (!entry->Mutex) return Fail("[lock manager] error, mutex not available.");
      // May block, but the list lock is already dropped; holding it here would keep the owner's
      // release from ever getting through.
      entry->Mutex->Obtain();
      SuiteLogFmt(nullptr, llDebug, "[lock manager] mutex [%d] obtained.", MutexId(entry->Mutex));
      return 0;
    case AV_LOCK_RELEASE:
      if (!entry->Mutex) return Fail("[lock manager] error, mutex not available.");
      if (!entry->Mutex->Release())
        return Fail("[lock manager] error, could not release mutex [%d]: %s.",
                    MutexId(entry->Mutex), "the calling thread does not own the mutex");
      SuiteLogFmt(nullptr, llDebug, "[lock manager] mutex [%d] release.", MutexId(entry->Mutex));
      return 0;
    case AV_LOCK_DESTROY: {
      int result = 0;
      if (entry->Mutex) {
        SuiteLogFmt(nullptr, llDebug, "[lock manager] mutex [%d] destroyed.",
                    MutexId(entry->Mutex));
      } else {
        result = Fail("[lock manager] error, mutex not available.");
      }
      // The entry goes even when it had no mutex, as EntryForSlot may have made it just now.
      UnlinkAndFree(entry);
      return result;
    }
  }
  return Fail("[lock manager] error, invalid mutex operation %d.", static_cast<int>(op));
}

void RegisterLockManager() {
  if (!slot::av_lockmgr_register) return;
  // LoadLib registers again on repeated calls, so any earlier registration is dropped first.
  slot::av_lockmgr_register(nullptr);
  slot::av_lockmgr_register(LockManagerCallback);
}

void UnregisterLockManager() {
  if (slot::av_lockmgr_register) slot::av_lockmgr_register(nullptr);
}

void BeginLockManagerFinalization() { g_finalizing.store(true); }
bool LockManagerFinalizing() { return g_finalizing.load(); }

void FreeLockEntries() {
  TLockGuard lock(g_listLock);
  while (g_head) {
    // The link is read before the entry that holds it is deleted.
    TLockEntry* next = g_head->Next;
    delete g_head->Mutex;
    delete g_head;
    g_head = next;
  }
}

int LockEntryCount() {
  TLockGuard lock(g_listLock);
  int count = 0;
  for (TLockEntry* entry = g_head; entry; entry = entry->Next) ++count;
  return count;
}
