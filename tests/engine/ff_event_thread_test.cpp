// Notification thread: OnPosition and OnState reach the main thread or stay
// on the notification thread as TriggerEventInMainThread says, bursts
// collapse, psStop is raised exactly once, a throwing handler does not end
// delivery, and an event for a main thread that serves no more is dropped,
// never run on the notification thread.

#include "engine/threads/ff_event_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine_test_player.h"
#include "platform/event.h"
#include "platform/main_thread.h"

namespace {

struct TDelivery {
  std::string what;
  int64_t value;
  bool onMain;
};

// Records every OnPosition/OnState with the thread it ran on.
class TDeliveries {
 public:
  void Attach(TTestPlayer& player) {
    player.OnPosition = [this](TFFBasePlayer*, int64_t pts) { Add("position", pts); };
    player.OnState = [this](TFFBasePlayer*, TPlayState state) { Add("state", state); };
  }
  void Add(const std::string& what, int64_t value) {
    std::lock_guard<std::mutex> guard(lock_);
    list_.push_back({what, value, IsMainThread()});
  }
  size_t Count() {
    std::lock_guard<std::mutex> guard(lock_);
    return list_.size();
  }
  std::vector<TDelivery> List() {
    std::lock_guard<std::mutex> guard(lock_);
    return list_;
  }
  // Waits, serving main-thread calls, until `n` deliveries have arrived.
  bool WaitFor(size_t n) {
    return WaitWhileServing([&] { return Count() >= n; }, 10000);
  }

 private:
  std::mutex lock_;
  std::vector<TDelivery> list_;  // guarded by lock_
};

TEST(FFEventThreadTest, DeliversCollapsedBurstsInOrderOnTheChosenThread) {
  for (bool inMain : {true, false}) {
    SCOPED_TRACE(inMain ? "main thread" : "notification thread");
    TTestPlayer player;
    player.SetTriggerEventInMainThread(inMain);
    TDeliveries deliveries;
    deliveries.Attach(player);

    for (int64_t pts : {1, 2, 3}) EngineOf(player).PostNotification({nkPosition, pts});
    EngineOf(player).Workers().StartEventThread();
    ASSERT_TRUE(deliveries.WaitFor(1));
    EngineOf(player).PostPlayState(psPause);
    EngineOf(player).PostNotification({nkPosition, 10});
    EngineOf(player).PostPlayState(psResume);
    ASSERT_TRUE(deliveries.WaitFor(4));
    EngineOf(player).PostPlayState(psStop);
    ASSERT_TRUE(deliveries.WaitFor(5));
    EngineOf(player).Workers().StopEventThread();

    const std::vector<TDelivery> expected = {{"position", 3, inMain},
                                             {"state", psPause, inMain},
                                             {"position", 10, inMain},
                                             {"state", psResume, inMain},
                                             {"state", psStop, inMain}};
    const auto got = deliveries.List();
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].what, expected[i].what) << i;
      EXPECT_EQ(got[i].value, expected[i].value) << i;
      EXPECT_EQ(got[i].onMain, expected[i].onMain) << i;
    }
    EXPECT_EQ(EngineOf(player).LastDeliveredState(), psStop);
    EXPECT_EQ(EngineOf(player).LastDeliveredPosition(), 10);
  }
}

TEST(FFEventThreadTest, StopWithoutStateHandlerFinishesTheThreadSilently) {
  TTestPlayer player;
  player.SetTriggerEventInMainThread(false);
  std::atomic<int> positions{0};
  player.OnPosition = [&](TFFBasePlayer*, int64_t) { positions.fetch_add(1); };
  TPlayerEngine& engine = EngineOf(player);
  TFFEventThread thread(player, engine, engine.Notifications());
  EngineOf(player).PostPlayState(psStop);  // no OnState: nkFinished
  ASSERT_TRUE(WaitWhileServing([&] { return thread.Finished(); }, 10000));
  EXPECT_EQ(positions.load(), 0);
  EXPECT_EQ(player.PlayState(), psStop);
}

TEST(FFEventThreadTest, TerminatedBeforeStopStillRaisesStopOnce) {
  TTestPlayer player;  // handlers on the main thread
  TDeliveries deliveries;
  deliveries.Attach(player);
  EngineOf(player).Workers().StartEventThread();
  EngineOf(player).PostPlayState(psPlay);
  ASSERT_TRUE(deliveries.WaitFor(1));
  EngineOf(player).Workers().StopEventThread();  // the wait serves the final OnState

  const auto got = deliveries.List();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].what, "state");
  EXPECT_EQ(got[1].value, psStop);
  EXPECT_TRUE(got[1].onMain);
}

TEST(FFEventThreadTest, ThrowingHandlerIsLoggedAndDeliveryGoesOn) {
  TLogCapture log;
  TTestPlayer player;  // handlers on the main thread: the exception crosses back
  TDeliveries deliveries;
  player.OnPosition = [](TFFBasePlayer*, int64_t) { throw std::runtime_error("position boom"); };
  player.OnState = [&](TFFBasePlayer*, TPlayState state) {
    deliveries.Add("state", state);
    if (state == psPause) throw std::runtime_error("state boom");
  };
  EngineOf(player).Workers().StartEventThread();
  EngineOf(player).PostNotification({nkPosition, 5});
  EngineOf(player).PostPlayState(psPause);
  ASSERT_TRUE(deliveries.WaitFor(1));
  EngineOf(player).PostPlayState(psStop);
  ASSERT_TRUE(deliveries.WaitFor(2));
  EngineOf(player).Workers().StopEventThread();

  EXPECT_TRUE(log.Contains(llError, "Error occurs OnPosition: position boom"));
  EXPECT_TRUE(log.Contains(llError, "Error occurs OnState: state boom"));
  EXPECT_EQ(deliveries.List()[1].value, psStop);
}

// With the main thread serving no more (the hand-off switched off) a state
// meant for it is dropped: it never runs on the notification thread, which
// goes on and ends when stopped.
TEST(FFEventThreadTest, EventsForAMainThreadThatServesNoMoreAreDropped) {
  TTestPlayer player;  // TriggerEventInMainThread: would hand over to main
  std::atomic<int> delivered{0};
  player.OnState = [&](TFFBasePlayer*, TPlayState) { ++delivered; };
  EngineOf(player).Workers().StartEventThread();
  {
    TMainThreadCallsOff off;
    EngineOf(player).PostPlayState(psPlay);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // no serving
    EXPECT_EQ(delivered.load(), 0);
    EngineOf(player).Workers().StopEventThread();
  }
  EXPECT_EQ(delivered.load(), 0);
}

}  // namespace
