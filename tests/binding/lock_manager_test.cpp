// The lock-manager callback, called directly (the codec library of this
// platform locks internally and never calls it).

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "binding/legacy_lock_registration.h"
#include "binding/library_loader.h"
#include "binding/lock_manager.h"
#include "platform/log_sink.h"

namespace {

// Guards g_lines, because the callback also logs from the threads that the tests start.
std::mutex g_linesLock;
std::vector<std::string> g_lines;

// Stores a line as "level:text", so that a test can check the level by the prefix.
void CaptureLine(const TFFBaseComponent*, TLogLevel level, const std::string& text) {
  std::lock_guard<std::mutex> lock(g_linesLock);
  g_lines.push_back(std::to_string(level) + ":" + text);
}

// Puts the capturing sink in place for one test and restores the former one afterwards, as the
// sink is shared by the process.
class LockManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = CurrentLogSink();
    SetLogSink(CaptureLine);
    g_lines.clear();
  }
  void TearDown() override { SetLogSink(previous_); }
  std::string LastLine() {
    std::lock_guard<std::mutex> lock(g_linesLock);
    return g_lines.empty() ? "" : g_lines.back();
  }
  LogSink previous_ = nullptr;
};

TEST_F(LockManagerTest, CreateObtainReleaseDestroy) {
  void* slot = nullptr;
  // Entries are counted for the whole process, so the tests compare with the count at their start
  // and not with 0.
  int before = LockEntryCount();
  ASSERT_EQ(LockManagerCallback(&slot, AV_LOCK_CREATE), 0);
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(LockEntryCount(), before + 1);
  EXPECT_NE(LastLine().find("[lock manager] mutex ["), std::string::npos);
  EXPECT_NE(LastLine().find("] created."), std::string::npos);
  EXPECT_EQ(LastLine().rfind(std::to_string(llDebug) + ":", 0), 0u);

  // A second create on a filled slot fails but keeps the existing mutex, which the obtain below
  // still uses.
  EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_CREATE), -1);
  EXPECT_NE(LastLine().find("already exist."), std::string::npos);
  EXPECT_EQ(LastLine().rfind(std::to_string(llError) + ":", 0), 0u);

  // While held, another thread waits until the release.
  ASSERT_EQ(LockManagerCallback(&slot, AV_LOCK_OBTAIN), 0);
  EXPECT_NE(LastLine().find("] obtained."), std::string::npos);
  std::atomic<bool> otherHolds{false};
  std::thread other([&] {
    EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_OBTAIN), 0);
    otherHolds = true;
    EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_RELEASE), 0);
  });
  // Gives the other thread time to reach its obtain. If it is slower than 20 ms the check still
  // holds, so a busy machine cannot fail the test.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_FALSE(otherHolds.load());
  ASSERT_EQ(LockManagerCallback(&slot, AV_LOCK_RELEASE), 0);
  // Joining before the release above would hang, as the other thread waits for the mutex held
  // here.
  other.join();
  EXPECT_TRUE(otherHolds.load());

  ASSERT_EQ(LockManagerCallback(&slot, AV_LOCK_DESTROY), 0);
  EXPECT_NE(LastLine().find("] destroyed."), std::string::npos);
  EXPECT_EQ(LockEntryCount(), before);
}

TEST_F(LockManagerTest, ErrorsAreReportedAndFail) {
  // Obtain and release on a slot that was never created link a new entry
  // without a mutex.
  void* slot = nullptr;
  int before = LockEntryCount();
  EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_OBTAIN), -1);
  EXPECT_EQ(LastLine(), std::to_string(llError) + ":[lock manager] error, mutex not available.");
  EXPECT_EQ(LockEntryCount(), before + 1);
  EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_RELEASE), -1);
  EXPECT_EQ(LockManagerCallback(&slot, static_cast<AVLockOp>(7)), -1);
  EXPECT_EQ(LastLine(),
            std::to_string(llError) + ":[lock manager] error, invalid mutex operation 7.");
  // Destroy reports the missing mutex with -1 but still removes the entry, so the count returns to
  // its start.
  EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_DESTROY), -1);
  EXPECT_EQ(LockEntryCount(), before);

  // A release from a thread that does not own the mutex fails cleanly.
  void* owned = nullptr;
  ASSERT_EQ(LockManagerCallback(&owned, AV_LOCK_CREATE), 0);
  ASSERT_EQ(LockManagerCallback(&owned, AV_LOCK_OBTAIN), 0);
  // Joined at once, so its message is the last line when it is checked.
  std::thread([&] { EXPECT_EQ(LockManagerCallback(&owned, AV_LOCK_RELEASE), -1); }).join();
  EXPECT_NE(LastLine().find("could not release mutex"), std::string::npos);
  // The failed release left the mutex with its owner, who can still release it.
  EXPECT_EQ(LockManagerCallback(&owned, AV_LOCK_RELEASE), 0);
  EXPECT_EQ(LockManagerCallback(&owned, AV_LOCK_DESTROY), 0);
}

TEST_F(LockManagerTest, LoadingAvcodecRegistersNoneThenTheCallback) {
  ASSERT_TRUE(FFLoader().LoadLib(libAVCodec)) << FFLoader().LastErrorMessage();
  EXPECT_EQ(RegisteredLockManager(), &LockManagerCallback);
  // Loading again must keep the callback registered; only the unload clears it.
  ASSERT_TRUE(FFLoader().LoadLib(libAVCodec));
  EXPECT_EQ(RegisteredLockManager(), &LockManagerCallback);
  FFLoader().UnloadLib(libAVCodec);
  EXPECT_EQ(RegisteredLockManager(), nullptr);
  FFLoader().UnloadLibs(AllLibraries);
}

// Finalisation is one-way: keep this the last test of the file.
TEST_F(LockManagerTest, FinalizingSilencesTheCallback) {
  void* slot = nullptr;
  ASSERT_EQ(LockManagerCallback(&slot, AV_LOCK_CREATE), 0);
  // Drops the "created" line, so that anything found at the end was logged after finalization
  // began.
  g_lines.clear();
  BeginLockManagerFinalization();
  EXPECT_EQ(LockManagerCallback(&slot, AV_LOCK_DESTROY), 0);
  // Operation 9 is invalid and would normally log an error and return -1. Once finalization has
  // begun, the callback returns 0 for it without a message.
  EXPECT_EQ(LockManagerCallback(&slot, static_cast<AVLockOp>(9)), 0);
  EXPECT_TRUE(g_lines.empty());
}

}  // namespace
