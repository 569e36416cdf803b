// Exact seeks through the memory path: a memory stream serving the counter
// clip lands on the picture at each target; a stream that cannot seek says
// so and falls back to the keyframe seek.

#include <gtest/gtest.h>

#include <string>

#include "memio/memory_access_adapter.h"
#include "memio/memory_stream.h"
#include "tests/engine/exact_seek_support.h"
#include "tests/memio/memio_support.h"
#include "tests/support/frame_counter.h"
#include "tests/support/log_capture.h"

namespace {

// Loads counter clip `index` into `stream`; false when it cannot be made.
bool LoadCounterClip(int index, TMemoryStream& stream) {
  const std::string clip = CounterClip(kCounterClips[index]);
  return !clip.empty() && stream.LoadFromFile(clip);
}

TEST_F(MemoryProtocolTest, ExactSeeksThroughAMemoryStreamShowThePictureAtTheTarget) {
  TMemoryStream stream;
  ASSERT_TRUE(LoadCounterClip(0, stream));
  THeadlessPlayer player;
  player.SetTriggerEventInMainThread(false);
  ASSERT_EQ(OpenPausedForSeeks(player, MemoryURL(stream.Handle())), 0);
  for (const int64_t target : CounterTargets(12)) {
    player.Seek(target, sfExact, true);
    EXPECT_EQ(SeekPicture(player), CounterPts(FrameAt(target))) << "target " << target;
  }
  player.Stop(true);
}

// The adapter answers no seek (not even the size request): the input is
// read straight through and an exact seek is refused with a warning.
TEST_F(MemoryProtocolTest, ExactSeekOnAStreamThatCannotSeekFallsBackAndSaysSo) {
  TMemoryStream backing;
  ASSERT_TRUE(LoadCounterClip(2, backing));
  TMemoryAccessAdapter adapter;
  adapter.SetTriggerEventInMainThread(false);
  adapter.OnOpen = [](TCustomEventStream*, void*, const std::string&, int) { return true; };
  adapter.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
    return backing.Read(buffer, count);
  };
  adapter.OnSeek = [](TCustomEventStream*, int64_t, TSeekOrigin) -> int64_t { return -1; };
  TLogCapture log;
  THeadlessPlayer player;
  player.SetTriggerEventInMainThread(false);
  ASSERT_GE(OpenPausedForSeeks(player, MemoryURL(adapter.EventStream()->Handle())), 0);
  player.Seek(4000000, sfExact, true);
  EXPECT_TRUE(log.Contains(llWarning, "no exact seek (the input cannot seek)"));
  player.Stop(true);
}

}  // namespace
