#pragma once
// What this process holds right now: threads, open file descriptors and
// resident memory, read from /proc/self. For tests that check nothing is
// left behind.

#include <dirent.h>
#include <malloc.h>

#include <fstream>
#include <string>
#include <thread>

// Entries of a /proc/self directory ("." and ".." not counted).
inline int CountProcEntries(const char* path) {
  DIR* dir = ::opendir(path);
  if (!dir) return -1;
  int count = 0;
  while (const dirent* entry = ::readdir(dir))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(dir);
  return count;
}

// ThreadSanitizer starts a helper thread of its own with the first thread a
// process makes; one thread made and joined at the first count makes it part
// of every count, so a count taken before any thread ran compares with one
// taken after.
inline int ThreadCount() {
  static const bool runtimeThreadsStarted = [] {
    std::thread([] {}).join();
    return true;
  }();
  (void)runtimeThreadsStarted;
  return CountProcEntries("/proc/self/task");
}
// Without the descriptor of the directory listing itself.
inline int OpenFdCount() { return CountProcEntries("/proc/self/fd") - 1; }

// Resident set size in kilobytes.
inline long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(4096, '\n');
  }
  return -1;
}

// What the allocator has handed out and not had back, in kilobytes, over all
// arenas and mapped chunks. Unlike the resident size it does not depend on
// how many per-thread arenas the machine's load made the allocator open.
inline long HeapInUseKb() {
  const struct mallinfo2 heap = mallinfo2();
  return static_cast<long>((heap.uordblks + heap.hblkhd) / 1024);
}
