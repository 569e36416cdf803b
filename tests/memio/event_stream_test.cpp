// Event streams with TriggerEventInMainThread: handlers run on the main
// thread while the input thread waits, and a wait gives up when the
// connection is interrupted (the abandoned handler still runs later, on
// its own copy of the data).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "memio/event_stream.h"
#include "tests/memio/memio_support.h"
#include "platform/main_thread.h"

extern "C" {
#include <libavutil/error.h>
}

namespace {

// Polls done() without serving main-thread calls; false after 20 s.
bool WaitWithoutServing(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

struct THandlerLog {
  std::atomic<int> calls{0};
  std::atomic<int> offMain{0};
  std::atomic<int> lastCount{0};

  void Note(int count = 0) {
    ++calls;
    if (!IsMainThread()) ++offMain;
    lastCount = count;
  }
};

}  // namespace

// Open, read, write, seek and close from a worker: every handler runs on
// the main thread, which serves while it waits. Also with a connection
// that has no interrupt callback.
TEST_F(MemoryProtocolTest, HandlersRunOnTheMainThread) {
  for (bool interruptible : {true, false}) {
    SCOPED_TRACE(interruptible ? "interruptible" : "no interrupt callback");
    TCustomEventStream stream;
    THandlerLog log;
    std::vector<uint8_t> written;
    stream.OnOpen = [&](TCustomEventStream*, void*, const std::string&, int) {
      log.Note();
      return true;
    };
    stream.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
      log.Note(count);
      std::memset(buffer, 'r', static_cast<size_t>(count));
      return count;
    };
    stream.OnWrite = [&](TCustomEventStream*, const void* buffer, int count) {
      log.Note(count);
      written.assign(static_cast<const uint8_t*>(buffer), static_cast<const uint8_t*>(buffer) + count);
      return count;
    };
    stream.OnSeek = [&](TCustomEventStream*, int64_t offset, TSeekOrigin) {
      log.Note();
      return offset;
    };
    stream.OnClose = [&](TCustomEventStream*) { log.Note(); };

    TFakeConnection connection;
    TMemoryURLContext bare;  // no interrupt callback
    TMemoryConnection bareRecord;
    bare.PrivData = &bareRecord;
    void* handle = interruptible ? connection.Get() : &bare;

    std::atomic<bool> done{false};
    std::vector<int64_t> results;
    std::vector<uint8_t> readBack(5);
    std::thread worker([&] {
      const std::string url = MemoryURL(stream.Handle());
      results.push_back(MemoryOpen(handle, url.c_str(), 3));
      results.push_back(MemoryRead(handle, readBack.data(), 5));
      const unsigned char text[3] = {'a', 'b', 'c'};
      results.push_back(MemoryWrite(handle, text, 3));
      results.push_back(MemorySeek(handle, 77, SEEK_SET));
      results.push_back(MemoryClose(handle));
      done = true;
    });
    ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(results, (std::vector<int64_t>{0, 5, 3, 77, 0}));
    EXPECT_EQ(readBack, std::vector<uint8_t>(5, 'r'));
    EXPECT_EQ(written, (std::vector<uint8_t>{'a', 'b', 'c'}));
    EXPECT_EQ(log.calls, 5);
    EXPECT_EQ(log.offMain, 0);
  }
}

// An interrupted read returns AVERROR_EXIT while the main thread serves
// nothing; the handler runs once the main thread serves again, after the
// reader's buffer is gone.
TEST_F(MemoryProtocolTest, InterruptedReadGivesUpAndTheHandlerRunsLater) {
  TCustomEventStream stream;
  THandlerLog log;
  stream.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
    log.Note(count);
    std::memset(buffer, 'x', static_cast<size_t>(count));
    return count;
  };
  TFakeConnection connection;
  ASSERT_EQ(connection.Open(MemoryURL(stream.Handle()), 1), 0);  // on the main thread

  std::atomic<bool> done{false};
  std::atomic<int> result{0};
  std::thread worker([&] {
    auto buffer = std::make_unique<unsigned char[]>(4096);
    result = MemoryRead(connection.Get(), buffer.get(), 4096);
    done = true;
  });
  // The call waits for the main thread; interrupt it without serving.
  ASSERT_TRUE(WaitWithoutServing([] { return PendingMainThreadCalls() > 0; }));
  connection.Interrupt();
  ASSERT_TRUE(WaitWithoutServing([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(result, AVERROR_EXIT);
  EXPECT_EQ(log.calls, 0);

  ASSERT_TRUE(WaitUntil([&] { return log.calls == 1; }));
  EXPECT_EQ(log.lastCount, 4096);
  EXPECT_EQ(log.offMain, 0);
}

// A stream freed on the main thread while an abandoned call still waits
// for the main thread: the destructor serves it (with the handlers already
// cleared) instead of waiting for itself.
TEST_F(MemoryProtocolTest, StreamFreedWithAnAbandonedCall) {
  auto stream = std::make_unique<TCustomEventStream>();
  std::atomic<int> seeks{0};
  stream->OnSeek = [&](TCustomEventStream*, int64_t, TSeekOrigin) -> int64_t {
    ++seeks;
    return 0;
  };
  TFakeConnection connection;
  ASSERT_EQ(connection.Open(MemoryURL(stream->Handle()), 1), 0);
  std::atomic<int64_t> result{0};
  std::thread worker([&] { result = MemorySeek(connection.Get(), 5, SEEK_SET); });
  ASSERT_TRUE(WaitWithoutServing([] { return PendingMainThreadCalls() > 0; }));
  connection.Interrupt();
  worker.join();
  EXPECT_EQ(result, AVERROR_EXIT);
  stream.reset();
  EXPECT_EQ(seeks, 0);
  EXPECT_EQ(PendingMainThreadCalls(), 0);
}
