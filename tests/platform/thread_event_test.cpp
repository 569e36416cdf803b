// Events, locks and the worker thread class.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "platform/event.h"
#include "platform/locks.h"
#include "platform/main_thread.h"
#include "platform/thread.h"
#include "platform/thread_id.h"

namespace {

TEST(Event, StateDecidesWaitResult) {
  struct Case {
    const char* name;
    bool initial;
    bool set;
    bool reset;
    TWaitResult expected;
  };
  const Case cases[] = {
      {"new, not signalled", false, false, false, TWaitResult::wrTimeout},
      {"new, signalled", true, false, false, TWaitResult::wrSignaled},
      {"set", false, true, false, TWaitResult::wrSignaled},
      {"set then reset", false, true, true, TWaitResult::wrTimeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEvent event(c.initial);
    if (c.set) event.SetEvent();
    if (c.reset) event.ResetEvent();
    // A zero timeout only polls the state, while 20 ms takes the path that really waits; both must
    // agree.
    EXPECT_EQ(event.WaitFor(0), c.expected);
    EXPECT_EQ(event.WaitFor(20), c.expected);
    // Manual reset: a successful wait leaves the event signalled.
    EXPECT_EQ(event.WaitFor(0), c.expected);
  }
}

TEST(Event, SetOnAnotherThreadReleasesEveryWaiter) {
  // The threads may reach their wait before or after SetEvent. Because the event stays signalled,
  // one SetEvent releases both, including a late one, and no start-up synchronisation is needed.
  TEvent event;
  std::atomic<int> released{0};
  std::thread a([&] { if (event.WaitFor() == TWaitResult::wrSignaled) ++released; });
  std::thread b([&] { if (event.WaitFor(60000) == TWaitResult::wrSignaled) ++released; });
  event.SetEvent();
  a.join();
  b.join();
  EXPECT_EQ(released, 2);
}

TEST(Locks, MutexTimesOutWhileAnotherThreadHoldsIt) {
  TMutex mutex;
  mutex.Acquire();
  // This wait takes the mutex a second time, so it needs its own Release. After that one the first
  // Acquire still holds, which is why the other thread's 10 ms wait times out; only the second
  // Release frees the mutex.
  EXPECT_EQ(mutex.WaitFor(0), TWaitResult::wrSignaled);  // re-entrant for the owner
  mutex.Release();
  TWaitResult while_held{}, after_release{};
  std::thread([&] { while_held = mutex.WaitFor(10); }).join();
  mutex.Release();
  std::thread([&] {
    after_release = mutex.WaitFor(10);
    // A successful wait means ownership, so the thread has to release the mutex itself before it
    // ends.
    if (after_release == TWaitResult::wrSignaled) mutex.Release();
  }).join();
  EXPECT_EQ(while_held, TWaitResult::wrTimeout);
  EXPECT_EQ(after_release, TWaitResult::wrSignaled);
}

TEST(Locks, CriticalSectionIsReentrantAndExclusive) {
  TCriticalSection section;
  std::lock_guard<TCriticalSection> outer(section);
  // TryEnter succeeds although the guard already holds the section, because the owner is the same
  // thread. It adds a level that Leave must take off, leaving the guard's own for the check from
  // the other thread.
  ASSERT_TRUE(section.TryEnter());
  section.Leave();
  bool taken_elsewhere = true;
  std::thread([&] {
    taken_elsewhere = section.TryEnter();
    if (taken_elsewhere) section.Leave();
  }).join();
  EXPECT_FALSE(taken_elsewhere);
}

class CountingThread : public TThread {
 public:
  // The thread has to end here, not in the base destructor: Execute uses the events and counters
  // of this class, and Terminate relies on the TerminatedSet override, all of which are gone once
  // this destructor has finished.
  ~CountingThread() override {
    Terminate();
    WaitFor();
  }
  std::atomic<pid_t> seen_id{0};
  std::atomic<int> rounds{0};
  TEvent running;
  TEvent wake;

 protected:
  void Execute() override {
    seen_id = CurrentThreadId();
    while (!Terminated()) {
      ++rounds;
      running.SetEvent();
      // The event is never reset, so a Terminate that comes between the loop test and this wait is
      // not lost: the wait returns at once and the loop sees Terminated.
      wake.WaitFor();
    }
  }
  void TerminatedSet() override { wake.SetEvent(); }
};

TEST(Thread, RunsUntilTerminatedWithItsKernelId) {
  CountingThread thread;
  EXPECT_EQ(thread.ThreadId(), 0);
  thread.Start();
  // The kernel id is 0 before Start and already known when Start returns, without waiting for
  // Execute.
  EXPECT_NE(thread.ThreadId(), 0);
  EXPECT_NE(thread.ThreadId(), CurrentThreadId());
  // Without this wait Terminate could come before the first loop test, and rounds might still be
  // 0.
  ASSERT_EQ(thread.running.WaitFor(), TWaitResult::wrSignaled);
  EXPECT_FALSE(thread.Finished());
  thread.Terminate();  // TerminatedSet wakes the blocked Execute
  thread.WaitFor();
  EXPECT_TRUE(thread.Finished());
  EXPECT_EQ(thread.seen_id, thread.ThreadId());
  EXPECT_GE(thread.rounds, 1);
  EXPECT_EQ(thread.FatalException(), nullptr);
}

TEST(Thread, ExceptionEndingExecuteIsKept) {
  TThread thread([](TThread&) { throw std::runtime_error("worker failed"); });
  thread.Start();
  thread.WaitFor();
  ASSERT_NE(thread.FatalException(), nullptr);
  try {
    // The exception is kept as an exception pointer, so rethrowing it is the way to check its type
    // and text.
    std::rethrow_exception(thread.FatalException());
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "worker failed");
  }
}

TEST(Thread, WaitingForItselfIsRefused) {
  bool refused = false;
  TThread thread([&](TThread& self) {
    try {
      // A thread waiting for its own end would block forever, so WaitFor throws std::logic_error.
      // It is caught inside the body, which lets the thread finish normally and the outer WaitFor
      // return.
      self.WaitFor();
    } catch (const std::logic_error&) {
      refused = true;
    }
  });
  thread.Start();
  thread.WaitFor();
  EXPECT_TRUE(refused);
}

}  // namespace
