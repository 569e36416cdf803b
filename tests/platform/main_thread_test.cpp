// Hand-off of calls to the main thread. The gtest main thread is the
// process's initial thread, so it is the main thread here.

#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/event.h"
#include "platform/thread.h"
#include "platform/thread_id.h"

namespace {

constexpr uint32_t kHangGuardMs = 10000;  // only guards against a hang

class MainThreadCalls : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(IsMainThread()); }
  void TearDown() override {
    SetMainThreadWakeUpHook(nullptr);
    SetPumpMessagesHook(nullptr);
    SetMainThreadCallsEnabled(true);
  }

  // Polls without serving until a call waits in the queue.
  static void AwaitQueuedCall() {
    while (PendingMainThreadCalls() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

TEST_F(MainThreadCalls, WorkerCallRunsOnMainThreadWhileWorkerWaits) {
  std::atomic<pid_t> ran_on{0};
  std::atomic<bool> worker_returned{false};
  std::atomic<bool> returned_before_run{false};
  std::thread worker([&] {
    EXPECT_FALSE(IsMainThread());
    CallInMainThread([&] {
      ran_on = CurrentThreadId();
      returned_before_run = worker_returned.load();
    });
    worker_returned = true;
  });
  AwaitQueuedCall();
  EXPECT_FALSE(worker_returned);

  // Another thread cannot serve the queue.
  bool served_elsewhere = true;
  std::thread([&] { served_elsewhere = ServeMainThreadCalls(); }).join();
  EXPECT_FALSE(served_elsewhere);
  EXPECT_EQ(PendingMainThreadCalls(), 1);

  EXPECT_TRUE(ServeMainThreadCalls());
  worker.join();
  EXPECT_EQ(ran_on, MainThreadId());
  EXPECT_FALSE(returned_before_run);
  EXPECT_TRUE(worker_returned);
}

TEST_F(MainThreadCalls, CallOnMainThreadRunsAtOnce) {
  pid_t ran_on = 0;
  CallInMainThread([&] { ran_on = CurrentThreadId(); });
  EXPECT_EQ(ran_on, CurrentThreadId());
  EXPECT_EQ(PendingMainThreadCalls(), 0);
}

TEST_F(MainThreadCalls, ExceptionOfTheCallIsRethrownOnTheWorker) {
  std::string caught;
  TEvent done;
  std::thread worker([&] {
    try {
      CallInMainThread([] { throw std::runtime_error("handler failed"); });
    } catch (const std::runtime_error& e) {
      caught = e.what();
    }
    done.SetEvent();
  });
  EXPECT_EQ(WaitWhileServing(done, kHangGuardMs), TWaitResult::wrSignaled);
  worker.join();
  EXPECT_EQ(caught, "handler failed");
}

// A call is never run on another thread than the main thread: switched off
// (the main thread serves no more), it is dropped.
TEST_F(MainThreadCalls, SwitchedOffCallIsDropped) {
  {
    TMainThreadCallsOff outer;
    {
      TMainThreadCallsOff inner;
      EXPECT_FALSE(MainThreadCallsEnabled());
    }
    EXPECT_FALSE(MainThreadCallsEnabled());  // restored to the previous value

    std::atomic<bool> ran{false};
    std::atomic<bool> result{true};
    TEvent done;
    std::thread worker([&] {
      result = CallInMainThread([&] { ran = true; });
      done.SetEvent();
    });
    // The main thread does not serve here.
    const TWaitResult waited = done.WaitFor(kHangGuardMs);
    ServeMainThreadCalls();  // only matters when the call wrongly queued
    worker.join();
    EXPECT_EQ(waited, TWaitResult::wrSignaled);
    EXPECT_FALSE(result.load());
    EXPECT_FALSE(ran.load());
  }
  EXPECT_TRUE(MainThreadCallsEnabled());
}

// A call already queued when the main thread switches the hand-off off is
// taken back and dropped; a call whose caller gives up (abandon) too.
TEST_F(MainThreadCalls, QueuedCallIsDroppedWhenSwitchedOffOrAbandoned) {
  for (const bool abandon : {false, true}) {
    SCOPED_TRACE(abandon ? "abandoned" : "switched off");
    std::atomic<bool> ran{false};
    std::atomic<bool> result{true};
    std::atomic<bool> giveUp{false};
    TEvent done;
    std::thread worker([&] {
      result = CallInMainThread([&] { ran = true; }, [&] { return giveUp.load(); });
      done.SetEvent();
    });
    AwaitQueuedCall();
    TWaitResult waited;
    if (abandon) {
      giveUp = true;
      waited = done.WaitFor(kHangGuardMs);  // a plain wait: no serving
    } else {
      TMainThreadCallsOff off;
      waited = done.WaitFor(kHangGuardMs);
    }
    ServeMainThreadCalls();  // only matters when the worker still waits
    worker.join();
    EXPECT_EQ(waited, TWaitResult::wrSignaled);
    EXPECT_FALSE(result.load());
    EXPECT_FALSE(ran.load());
    EXPECT_EQ(PendingMainThreadCalls(), 0);
  }
}

// Posted calls: the poster goes on at once; the main thread runs them when
// it serves, in queue order with waited-for calls; a post from the main
// thread waits for the next serving; CancelMainThreadPosts drops an owner's
// posts that have not run.
TEST_F(MainThreadCalls, PostedCallsRunWhenServedInOrderAndCanBeCancelled) {
  std::vector<int> order;  // main thread only
  int owner = 0, other = 0;
  std::thread worker([&] {
    PostToMainThread(&owner, [&] { order.push_back(1); });
    PostToMainThread(&other, [&] { order.push_back(2); });
    PostToMainThread(&owner, [&] { order.push_back(3); });
  });
  worker.join();  // returned without the main thread serving
  PostToMainThread(&other, [&] { order.push_back(4); });
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(PendingMainThreadCalls(), 4);
  CancelMainThreadPosts(&owner);
  EXPECT_EQ(PendingMainThreadCalls(), 2);
  std::thread waiter([] { CallInMainThread([] {}); });
  AwaitQueuedCall();
  while (PendingMainThreadCalls() < 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(ServeMainThreadCalls());
  waiter.join();
  EXPECT_EQ(order, (std::vector<int>{2, 4}));
  EXPECT_EQ(PendingMainThreadCalls(), 0);
}

// The main thread's wait loops serve the queue, so a worker that hands it
// calls while being waited for does not deadlock.
TEST_F(MainThreadCalls, ServingWaitsDoNotDeadlockAgainstAWorker) {
  constexpr int kCalls = 3;
  struct Case {
    const char* name;
    bool switched_off;
  };
  for (const Case& c : {Case{"hand-off on", false}, Case{"hand-off off", true}}) {
    SCOPED_TRACE(c.name);
    std::atomic<int> calls{0};
    TEvent done;
    std::atomic<bool> finished{false};
    std::thread worker([&] {
      for (int i = 0; i < kCalls; ++i) CallInMainThread([&] { ++calls; });
      done.SetEvent();
      finished = true;
    });
    {
      std::optional<TMainThreadCallsOff> off;
      if (c.switched_off) off.emplace();
      EXPECT_EQ(WaitWhileServing(done, kHangGuardMs), TWaitResult::wrSignaled);
      EXPECT_TRUE(WaitWhileServing([&] { return finished.load(); }, kHangGuardMs));
    }
    worker.join();
    // Switched off, the calls are dropped (never run on the worker).
    EXPECT_EQ(calls, c.switched_off ? 0 : kCalls);
  }
}

TEST_F(MainThreadCalls, ThreadWaitForOnMainThreadServesCalls) {
  std::atomic<pid_t> ran_on{0};
  TThread thread([&](TThread&) { CallInMainThread([&] { ran_on = CurrentThreadId(); }); });
  thread.Start();
  thread.WaitFor();
  EXPECT_EQ(ran_on, MainThreadId());
}

// The application's loop integration: the worker wakes the main thread,
// which serves; PumpMessages runs the pump hook and serves as well.
TEST_F(MainThreadCalls, HooksWakeAndPump) {
  TEvent woken;
  SetMainThreadWakeUpHook([&] { woken.SetEvent(); });
  int pumps = 0;
  SetPumpMessagesHook([&] { ++pumps; });

  std::atomic<bool> ran{false};
  std::thread worker([&] { CallInMainThread([&] { ran = true; }); });
  const TWaitResult result = woken.WaitFor(kHangGuardMs);
  EXPECT_EQ(result, TWaitResult::wrSignaled);
  AwaitQueuedCall();
  PumpMessages();
  worker.join();
  EXPECT_TRUE(ran);
  EXPECT_EQ(pumps, 1);
}

}  // namespace
