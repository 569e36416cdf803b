// logger.h alone: the application's logger receives the lines it logs.

#include "mediasuite/logger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

TEST(LoggerApi, ALoggedLineReachesOnLog) {
  InitLogging();
  TFFLogger logger;
  // Constructing a logger is enough to make it the one GetLogger returns.
  EXPECT_EQ(GetLogger(), &logger);
  logger.SetTriggerEventInMainThread(false);  // OnLog on the output thread
  // OnLog runs on another thread, so the string is guarded by this mutex, while the atomic flag
  // lets the test poll without locking.
  std::mutex lock;
  std::string received;
  std::atomic<bool> got{false};
  logger.OnLog = [&](const TFFBaseComponent*, int, TLogLevel, const std::string& line) {
    std::lock_guard<std::mutex> guard(lock);
    received = line;
    got = true;
  };
  EXPECT_FALSE(logger.Muted());
  logger.Log(nullptr, llWarning, "from the public API test");
  // Delivery is asynchronous, so this polls for up to 1000 * 10 ms = 10 s and stops early once a
  // line arrives.
  for (int i = 0; i < 1000 && !got; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(got);
  std::lock_guard<std::mutex> guard(lock);
  EXPECT_NE(received.find("from the public API test"), std::string::npos) << received;
}
