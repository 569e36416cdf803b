// Lifetime soak: a hundred players created, opened, played briefly, seeked,
// stopped and destroyed in one process, and a hundred more destroyed right
// after their open. Threads and file descriptors do not grow, the heap's
// bytes in use grow by less than 2 MB and resident memory by less than
// 16 MB (neither measured under the sanitizers, whose allocators keep freed
// memory on purpose); in the AddressSanitizer build LeakSanitizer checks at
// exit that nothing leaked. The heap figure is the exact one for leaks of
// allocated memory; resident memory also moves by a few MB with how the
// allocator's per-thread arenas were left, and catches what is mapped
// outside the heap.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/engine/playback_fixture.h"
#include "tests/support/process_resources.h"

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int kCycles = 100;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMeasureMemory = false;
#else
constexpr bool kMeasureMemory = true;
#endif

// Create, open, play a little, seek, stop, destroy.
void FullCycle(const std::string& clip) {
  TRecordedPlayer recorded;
  THeadlessPlayer& player = recorded.Player;
  TPlaybackRecorder& recorder = recorded.Recorder;
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  ASSERT_TRUE(recorder.WaitForPosition(kSecond / 10, 10000));
  player.Seek(2 * kSecond, 0, true);
  player.Stop(true);
  ASSERT_TRUE(recorder.WaitForState(psStop, 10000));
}

// Create, open in the background, destroy at once.
void OpenAndDestroy(const std::string& clip) {
  THeadlessPlayer player;
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, false)) << player.LastErrorMessage();
}

struct TSnapshot {
  int Threads = 0;
  int Fds = 0;
  long RssKb = 0;
  long HeapInUseKb = 0;  // allocated and not freed, over all arenas and mapped chunks
};

// Once the threads of the last player have ended. Free memory the allocator
// still keeps in its per-thread arenas goes back to the system first: how
// many arenas there are depends on how many threads overlapped, which the
// machine's load decides, and a leak stays resident anyway.
TSnapshot Settled(int threadsAtMost) {
  WaitUntil([&] { return ThreadCount() <= threadsAtMost; }, 5000);
  malloc_trim(0);
  return TSnapshot{ThreadCount(), OpenFdCount(), ResidentKb(), HeapInUseKb()};
}

}  // namespace

TEST_F(PlaybackTest, HundredLifetimesLeaveNothingBehind) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  // Warm-up: SDL, the libraries' tables and the allocator's per-thread
  // arenas (made as threads come and go, until there are as many as it
  // keeps).
  for (int i = 0; i < 20; ++i) FullCycle(clip);
  const TSnapshot before = Settled(ThreadCount());

  for (int i = 0; i < kCycles && !HasFatalFailure(); ++i) {
    SCOPED_TRACE("full cycle " + std::to_string(i));
    FullCycle(clip);
  }
  for (int i = 0; i < kCycles && !HasFatalFailure(); ++i) {
    SCOPED_TRACE("open and destroy " + std::to_string(i));
    OpenAndDestroy(clip);
  }

  const TSnapshot after = Settled(before.Threads);
  std::printf("soak: %d full cycles, %d open-and-destroy: threads %d -> %d, descriptors %d -> %d, "
              "resident %ld -> %ld kB, heap in use %ld -> %ld kB\n",
              kCycles, kCycles, before.Threads, after.Threads, before.Fds, after.Fds, before.RssKb,
              after.RssKb, before.HeapInUseKb, after.HeapInUseKb);
  EXPECT_LE(after.Threads, before.Threads);
  EXPECT_LE(after.Fds, before.Fds);
  if (kMeasureMemory) {
    EXPECT_LT(after.HeapInUseKb - before.HeapInUseKb, 2 * 1024);
    EXPECT_LT(after.RssKb - before.RssKb, 16 * 1024);
  }
}
