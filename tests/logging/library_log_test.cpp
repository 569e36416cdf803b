// Capture of the media library's log output, driven through the real
// library's av_log after the loader has installed the callback.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "binding/av_util_slots.h"
#include "binding/library_loader.h"
#include "binding/lock_manager.h"
#include "logging/library_log.h"
#include "logging/log_output.h"
#include "logging/logger.h"
#include "tests/logging/log_collector.h"
#include "platform/event.h"
#include "platform/thread_id.h"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

// Sends text through the library's bound av_log and compares the lines that reach OnLog. The
// fixture creates the logger, loads the libraries and then clears the capture's state; Flush logs
// a marker and returns what was delivered before it, cut after the thread id. Expected prefixes
// contain the addresses of the fixture's own contexts. A piece without a line end stays pending
// between calls, so the order of the av_log calls within a test matters.
const char* ClassNameOf(void* object) { return (*static_cast<AVClass**>(object))->class_name; }

// Library-style contexts: the first field points to the class.
struct TProbe {
  const AVClass* Class;
};
struct TChildProbe {
  const AVClass* Class;
  // Reached through the byte offset stored in kChildClass, so it may move within the struct, but
  // it must point to another context that begins with its class.
  TProbe* Parent;
};

// The offset fields left out are zero, so a context of this class has no parent and no level shift
// of its own.
const AVClass kProbeClass = {.class_name = "probe",
                             .item_name = ClassNameOf,
                             .option = nullptr,
                             .version = LIBAVUTIL_VERSION_INT};
const AVClass kChildClass = {.class_name = "child",
                             .item_name = ClassNameOf,
                             .option = nullptr,
                             .version = LIBAVUTIL_VERSION_INT,
                             .log_level_offset_offset = 0,
                             .parent_log_context_offset = offsetof(TChildProbe, Parent)};

std::string PrefixOf(const char* name, const void* context) {
  char prefix[64];
  // The precision pads to at least eight upper-case digits and never cuts: 0xBEEF prints as
  // 0000BEEF, while 0x7FFC12345678 keeps all twelve.
  std::snprintf(prefix, sizeof prefix, "[%s @ %.8" PRIXPTR "] ", name,
                reinterpret_cast<uintptr_t>(context));
  return prefix;
}

class LibraryLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    logger_ = std::make_unique<TFFLogger>();
    // OnLog then runs on the output thread, so lines can arrive without the test serving
    // main-thread calls.
    logger_->SetTriggerEventInMainThread(false);
    logger_->OnLog = collector_.Handler();
    // A fatal failure here makes gtest skip the test body, which would otherwise call av_log
    // through an unbound slot. TearDown still runs and finds logger_ set.
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
    ClearLibraryLogState();
  }
  void TearDown() override {
    // Tests change the flags and the level. LibLogLevel is shared by the whole process, so a level
    // left at llDebug would reach the next test.
    logger_->SetFlags(3);
    logger_->SetLogLevel(llInfo);
    collector_.Flush(*logger_);
    logger_.reset();
  }
  std::vector<std::string> Flush() { return TailsOf(collector_.Flush(*logger_)); }

  TProbe a_{&kProbeClass};
  TProbe b_{&kProbeClass};
  std::string prefixA_ = PrefixOf("probe", &a_);
  std::string prefixB_ = PrefixOf("probe", &b_);
  TLogCollector collector_;
  // Only one TFFLogger may exist beside the internal one, so a test has to reset this before it
  // creates another.
  std::unique_ptr<TFFLogger> logger_;
};

TEST_F(LibraryLogTest, PiecesOfOneLineJoinWithTheContextAndLevelOfTheFirstPiece) {
  // No line end, so this piece waits. The next call comes from another context at another level
  // but on the same thread, and it completes this line without changing its prefix or tag.
  slot::av_log(&a_, AV_LOG_INFO, "first %s", "half, ");
  slot::av_log(&b_, AV_LOG_WARNING, "second half %d\n", 2);
  slot::av_log(&b_, AV_LOG_WARNING, "whole\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] first half, second half 2",
                                   prefixB_ + "[Warning] whole"));
}

TEST_F(LibraryLogTest, ParentContextIsNamedBeforeTheContext) {
  // The line reads outward in: first the prefix of a_, then that of child, then the level tag.
  TChildProbe child{&kChildClass, &a_};
  slot::av_log(&child, AV_LOG_ERROR, "from the child\n");
  EXPECT_THAT(Flush(),
              ElementsAre(prefixA_ + PrefixOf("child", &child) + "[Error] from the child"));
}

TEST_F(LibraryLogTest, TwoThreadsPrintingHalvesAlternatelyKeepTheirLinesApart) {
  // The events force the order alpha one, beta one, alpha two, beta two. A single pending line
  // shared by both threads would join alpha one with beta one.
  TEvent firstHalfA, firstHalfB, secondHalfA;
  int threadA = 0, threadB = 0;
  std::thread writerA([&] {
    threadA = CurrentThreadId();
    slot::av_log(&a_, AV_LOG_INFO, "alpha one, ");
    firstHalfA.SetEvent();
    firstHalfB.WaitFor();
    slot::av_log(&a_, AV_LOG_INFO, "alpha two\n");
    secondHalfA.SetEvent();
  });
  std::thread writerB([&] {
    threadB = CurrentThreadId();
    firstHalfA.WaitFor();
    slot::av_log(&b_, AV_LOG_INFO, "beta one, ");
    firstHalfB.SetEvent();
    secondHalfA.WaitFor();
    slot::av_log(&b_, AV_LOG_INFO, "beta two\n");
  });
  writerA.join();
  writerB.join();
  const std::vector<TLoggedLine> lines = collector_.Flush(*logger_);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(AfterThreadId(lines[0].Message), prefixA_ + "[Info] alpha one, alpha two");
  EXPECT_EQ(lines[0].ThreadId, threadA);
  EXPECT_EQ(AfterThreadId(lines[1].Message), prefixB_ + "[Info] beta one, beta two");
  EXPECT_EQ(lines[1].ThreadId, threadB);
}

TEST_F(LibraryLogTest, ThreeLinesInOneCallLeaveTheThirdPendingWithThatCallsContext) {
  // Everything up to the last line end leaves as one entry, with the inner break written as CR LF.
  // The rest, "three", waits with a_ and Info, so the later call through b_ at Error completes a
  // line still tagged Info.
  slot::av_log(&a_, AV_LOG_INFO, "one\ntwo\nthree");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] one\r\ntwo"));
  slot::av_log(&b_, AV_LOG_ERROR, " ends here\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] three ends here"));
  slot::av_log(&b_, AV_LOG_ERROR, "nothing pending\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixB_ + "[Error] nothing pending"));
}

TEST_F(LibraryLogTest, LongTextsArriveWhole) {
  // 2047 and 4095 characters plus a terminator fill 2048 and 4096 bytes, so the piece that follows
  // each is the first to need more room.
  const std::string x3000(3000, 'x'), y5000(5000, 'y'), z2047(2047, 'z'), w4095(4095, 'w');
  struct Case {
    std::vector<std::string> pieces;  // each printed with "%s", in order
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {{y5000 + "\n"}, {y5000}},                       // one call, two heap steps
      {{x3000, x3000 + "\n"}, {x3000 + x3000}},        // a resumed long line grows
      {{z2047, "\n"}, {z2047}},                        // inline buffer exactly full
      {{w4095, "!\n"}, {w4095 + "!"}},                 // first heap block exactly full
      {{"head\n" + x3000, " tail\n"}, {"head", x3000 + " tail"}},  // long remainder
  };
  for (const Case& c : cases) {
    for (const std::string& piece : c.pieces) slot::av_log(&a_, AV_LOG_INFO, "%s", piece.c_str());
    std::vector<std::string> expected;
    for (const std::string& message : c.messages) expected.push_back(prefixA_ + "[Info] " + message);
    // The texts run to thousands of characters, so a failure names its case by the first eight.
    EXPECT_EQ(Flush(), expected) << "case starting " << c.pieces[0].substr(0, 8);
  }
}

TEST_F(LibraryLogTest, RepeatsAreCollapsedIntoASummaryBeforeTheNextMessage) {
  struct Case {
    int repeats;
    std::vector<std::string> lines;
  };
  const std::string again = prefixA_ + "[Info] again";
  // Of five copies the first is printed and the other four become one line with the count 4,
  // placed before "different". Of two copies the single repeat is printed as an ordinary line
  // without a count.
  const Case cases[] = {
      {5, {again, again + " (repeated 4 times)", prefixA_ + "[Info] different"}},
      {2, {again, again, prefixA_ + "[Info] different"}},
  };
  for (const Case& c : cases) {
    for (int i = 0; i < c.repeats; ++i) slot::av_log(&a_, AV_LOG_INFO, "again\n");
    slot::av_log(&a_, AV_LOG_INFO, "different\n");
    EXPECT_EQ(Flush(), c.lines) << c.repeats << " copies";
  }
}

TEST_F(LibraryLogTest, SameTextFromAnotherContextOrThreadIsNotCollapsed) {
  // The second call differs from the first only in context, the third from the second only in
  // thread. Joining the thread at once keeps the order of the lines fixed.
  slot::av_log(&a_, AV_LOG_INFO, "same\n");
  slot::av_log(&b_, AV_LOG_INFO, "same\n");
  std::thread([&] { slot::av_log(&b_, AV_LOG_INFO, "same\n"); }).join();
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] same", prefixB_ + "[Info] same",
                                   prefixB_ + "[Info] same"));
}

TEST_F(LibraryLogTest, FlagsTurnCollapsingAndTheLevelTagOff) {
  logger_->SetFlags(0);
  slot::av_log(&a_, AV_LOG_INFO, "again\n");
  slot::av_log(&a_, AV_LOG_INFO, "again\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "again", prefixA_ + "again"));
}

TEST_F(LibraryLogTest, ControlCharactersAreMaskedButTabsKept) {
  // The space after \x1f ends the escape; without it the e of "end" would be read as another hex
  // digit.
  slot::av_log(&a_, AV_LOG_INFO, "bell\x07 tab\t unit\x1f end\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] bell? tab\t unit? end"));
}

TEST_F(LibraryLogTest, NullStringPieceAddsNothingAndFlushesNothing) {
  // With a line pending: it goes back unchanged.
  slot::av_log(&a_, AV_LOG_INFO, "start, ");
  slot::av_log(nullptr, AV_LOG_QUIET, "%s", static_cast<const char*>(nullptr));
  // Flush logs its marker through the logger and not through av_log, so looking for output here
  // does not end the pending line.
  EXPECT_THAT(Flush(), IsEmpty());
  slot::av_log(&b_, AV_LOG_INFO, "end\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] start, end"));
  // Without one: an empty line without context at the quiet level is left.
  slot::av_log(nullptr, AV_LOG_QUIET, "%s", static_cast<const char*>(nullptr));
  // This call supplies the text and the line end, but the line was begun by the empty piece. It
  // therefore shows [Quiet] and no prefix, although b_ and AV_LOG_INFO are passed.
  slot::av_log(&b_, AV_LOG_INFO, "continued\n");
  EXPECT_THAT(Flush(), ElementsAre("[Quiet] continued"));
}

TEST_F(LibraryLogTest, MutedLoggerAndHigherLevelsDropEverything) {
  // Stays pending across both dropped calls. Each of those ends in a line end, so if either
  // reached the pending line, it would be completed too early or with foreign text.
  slot::av_log(&a_, AV_LOG_INFO, "kept, ");
  logger_->SetActive(false);
  slot::av_log(&a_, AV_LOG_ERROR, "dropped while muted\n");
  logger_->SetActive(true);
  slot::av_log(&a_, AV_LOG_DEBUG, "dropped above the level\n");
  slot::av_log(&a_, AV_LOG_INFO, "finished\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Info] kept, finished"));
}

TEST_F(LibraryLogTest, InternalLoggerIsMutedUntilConfigured) {
  logger_.reset();
  slot::av_log(&a_, AV_LOG_ERROR, "nobody listens\n");
  TFFLogger* internal = GetLogger();
  EXPECT_TRUE(internal->AutoCreated());
  EXPECT_TRUE(internal->Muted());
  logger_ = std::make_unique<TFFLogger>();
  EXPECT_EQ(GetLogger(), logger_.get());
  // The new logger does not take over the settings of the old one, so those made in SetUp are
  // repeated.
  logger_->SetTriggerEventInMainThread(false);
  logger_->OnLog = collector_.Handler();
  slot::av_log(&a_, AV_LOG_ERROR, "now heard\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Error] now heard"));
}

TEST_F(LibraryLogTest, LevelSetBeforeLoadingTakesEffectWhenTheLoaderInstallsTheCapture) {
  // Unloading comes first so that the level is set while no library is bound. The logger keeps
  // llDebug, LibLogLevel stays at 32, and the next LoadLibs raises it to AV_LOG_DEBUG.
  FFLoader().UnloadLibs(AllLibraries);
  EXPECT_THROW(GetLogger()->InstallLibraryLog(), std::logic_error);
  logger_->SetLogLevel(llDebug);
  EXPECT_EQ(LibLogLevel.load(), 32) << "the library is not bound yet";
  ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
  EXPECT_EQ(LibLogLevel.load(), AV_LOG_DEBUG);
  slot::av_log(&a_, AV_LOG_DEBUG, "debug detail\n");
  EXPECT_THAT(Flush(), ElementsAre(prefixA_ + "[Debug] debug detail"));
}

TEST_F(LibraryLogTest, SynchronousOutputLetsTheMainThreadLogWhileAWorkerWaitsForIt) {
  // Both settings are needed to make the worker block: it delivers its own line, but the handler
  // has to run on the main thread.
  logger_->SetTriggerEventInMainThread(true);
  SetSyncLogOutput(true);
  std::thread worker([&] { slot::av_log(&a_, AV_LOG_INFO, "worker line\n"); });
  // The worker's line now waits for the main thread; the capture must not
  // keep its lock meanwhile.
  while (PendingMainThreadCalls() == 0) std::this_thread::yield();
  slot::av_log(&b_, AV_LOG_INFO, "main line\n");
  // Serving runs the worker's waiting handler call, which is why the main line is collected first.
  // Joining before this would deadlock, as the worker waits for this thread.
  WaitWhileServing([&] { return collector_.Tails().size() == 2; }, 20000);
  worker.join();
  SetSyncLogOutput(false);
  EXPECT_THAT(Flush(), ElementsAre(prefixB_ + "[Info] main line", prefixA_ + "[Info] worker line"));
}

TEST_F(LibraryLogTest, SuiteLogLinesReachTheLogger) {
  // An empty slot holds no mutex, so obtaining and destroying both return -1 and log one line
  // each, without a sender and so without a prefix.
  void* mutexSlot = nullptr;
  EXPECT_EQ(LockManagerCallback(&mutexSlot, AV_LOCK_OBTAIN), -1);
  EXPECT_EQ(LockManagerCallback(&mutexSlot, AV_LOCK_DESTROY), -1);
  const std::vector<TLoggedLine> lines = collector_.Flush(*logger_);
  ASSERT_EQ(lines.size(), 2u);
  for (const TLoggedLine& line : lines) {
    EXPECT_EQ(AfterThreadId(line.Message), "[Error] [lock manager] error, mutex not available.");
    EXPECT_EQ(line.Sender, nullptr);
  }
}

}  // namespace
