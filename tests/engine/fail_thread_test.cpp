// Fail thread: reports a failed background open through OnOpenFailed on the
// main thread, with the opening flag already clear in the handler (so it
// may open again) also when the handler throws, and frees the half-opened
// video state unless the opener waits for it.

#include "engine/threads/fail_thread.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine_libraries.h"
#include "engine_test_player.h"

namespace {

class FailThreadTest : public EngineLibrariesTest {
 protected:
  bool WaitForOpenEnd() {
    return WaitWhileServing([&] { return !EngineOf(player_).Opening(); }, 10000);
  }
  TTestPlayer player_;
};

TEST_F(FailThreadTest, ReportsOnTheMainThreadAndFreesTheVideoState) {
  std::atomic<int> calls{0};
  std::atomic<bool> onMain{false};
  std::atomic<bool> openingInHandler{true};
  player_.OnOpenFailed = [&](TFFBasePlayer*) {
    openingInHandler = EngineOf(player_).Opening();
    onMain = IsMainThread();
    ++calls;
  };
  TVideoState* is = player_.OpenVideoState();
  EngineOf(player_).SetOpening(true);
  EngineOf(player_).StartFailThread(is, TOpenOutcomeTaker::kOpenPhase);
  ASSERT_TRUE(WaitWhileServing([&] { return calls.load() == 1; }, 10000));
  EXPECT_TRUE(onMain);
  EXPECT_FALSE(openingInHandler);
  EXPECT_EQ(EngineOf(player_).CurrentVideoState(), nullptr);
}

TEST_F(FailThreadTest, ThrowingHandlerStillEndsTheOpenAndKeepsAWaitedState) {
  TLogCapture log;
  player_.SetTriggerEventInMainThread(false);
  player_.OnOpenFailed = [](TFFBasePlayer*) { throw std::runtime_error("open boom"); };
  TVideoState* is = player_.OpenVideoState();
  EngineOf(player_).SetOpening(true);
  // The waiting opener frees it.
  EngineOf(player_).StartFailThread(is, TOpenOutcomeTaker::kWaitingOpener);
  ASSERT_TRUE(WaitForOpenEnd());
  EXPECT_EQ(EngineOf(player_).CurrentVideoState(), is);
  WaitWhileServing([&] { return log.Contains(llError, "Error occurs OnOpenFailed: open boom"); },
                   10000);
  EXPECT_TRUE(log.Contains(llError, "Error occurs OnOpenFailed: open boom"));
}

}  // namespace
