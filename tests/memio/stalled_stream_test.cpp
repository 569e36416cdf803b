// A memory stream whose reads stall during playback: the adapter's OnRead
// runs on the main thread and, once the data reaches a cut, blocks there
// (an application whose source has stopped delivering). The read thread's
// wait for it gives up after one Timeout: the playback ends on a read error
// that names the time-out, in LastErrorMessage and the log, with the
// position held where the data stopped.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "memio/memory_access_adapter.h"
#include "memio/memory_stream.h"
#include "tests/engine/stalled_media.h"
#include "tests/memio/memio_support.h"
#include "tests/support/log_capture.h"

namespace {

constexpr int64_t kSecond = 1000000;
constexpr int kTimeoutMs = 2000;
// How long a blocked read waits for the playback's end before it gives up
// (a guard against hanging the test, not a measurement).
constexpr auto kBlockedAtMost = std::chrono::seconds(60);

}  // namespace

TEST_F(MemoryProtocolTest, StalledReadsEndThePlaybackOnTheTimeout) {
  for (const char* container : {"mp4", "mkv"}) {
    SCOPED_TRACE(container);
    const std::string clip = StreamableClip10s(container);
    TMemoryStream backing;
    ASSERT_TRUE(backing.LoadFromFile(clip));
    const int64_t cut = backing.Size() * 35 / 100;
    const int64_t dataEnd = MediaTimeWithinBytes(clip, cut);
    ASSERT_GT(dataEnd, kSecond);

    TPlaybackRecorder recorder;
    TMemoryAccessAdapter adapter;  // handlers on the main thread
    std::atomic<bool> blocked{false};
    adapter.OnOpen = [](TCustomEventStream*, void*, const std::string&, int) { return true; };
    adapter.OnSeek = [&](TCustomEventStream*, int64_t offset, TSeekOrigin origin) {
      return backing.Seek(offset, origin);
    };
    adapter.OnRead = [&](TCustomEventStream*, void* buffer, int count) -> int {
      const int64_t left = cut - backing.Position();
      if (left > 0) return backing.Read(buffer, static_cast<int>(std::min<int64_t>(count, left)));
      blocked = true;
      const auto since = std::chrono::steady_clock::now();
      while (recorder.CountState(psStop) == 0 && std::chrono::steady_clock::now() - since < kBlockedAtMost)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return 0;
    };
    {
      TLogCapture log;
      THeadlessPlayer player;
      recorder.Attach(player);
      player.SetTriggerEventInMainThread(false);
      player.SetTimeout(kTimeoutMs);
      const std::string url = MemoryURL(adapter.EventStream()->Handle());
      ASSERT_TRUE(player.OpenMedia(url, 0, false, false));
      ASSERT_TRUE(WaitUntil([&] { return recorder.CountState(psStop) > 0; }, 60000))
          << "the stalled playback never ended";
      EXPECT_TRUE(blocked);
      EXPECT_EQ(recorder.CountState(psEnd), 0);
      const std::string message = player.LastErrorMessage();
      EXPECT_EQ(message, "error while reading file " + url + ": connecting/reading timeout");
      EXPECT_TRUE(log.Contains(llError, message));
      EXPECT_EQ(log.Count(llInfo, "connecting/reading timeout"), 1);
      const int64_t position = recorder.LastPosition();
      EXPECT_GT(position, kSecond / 2) << "the part that came did not play";
      EXPECT_LE(position, dataEnd + kSecond / 2) << "the data stopped at " << dataEnd;
    }
  }
}
