// The logger component: component messages, the log file, OnLog delivery and
// the failure rules.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "logging/log_output.h"
#include "logging/logger.h"
#include "logging/show_information.h"
#include "tests/logging/log_collector.h"
#include "platform/thread_id.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;

namespace fs = std::filesystem;

namespace {

// Logs through a TFFLogger and checks where the output goes: to OnLog, to the log file, and for
// failures to the information hook. The fixture prepares a folder, installs the hook and creates
// the logger with the collector as its handler. Unless a test changes it, OnLog runs on the main
// thread, so lines arrive while Flush serves main-thread calls. The marker that Flush logs is an
// ordinary line and lands in the log file too.
class TRIZovedi : public TFFBaseComponent {
 public:
  std::string ClassName() const override { return "TRIZovedi"; }
};

std::string ReadFile(const fs::path& path) {
  // Binary mode keeps CR LF as it is on disk. A file that does not exist gives an empty string,
  // which lets a caller poll for a file that is still to be created.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Physical lines of a log file, split at CR LF.
std::vector<std::string> FileLines(const fs::path& path) {
  const std::string text = ReadFile(path);
  std::vector<std::string> lines;
  // Holds the position after the last CR LF found. For "a\r\nb\r\n" it moves from 0 to 3 to 6, the
  // size of the text. A lone CR or LF does not split and stays inside its line.
  size_t start = 0;
  for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last CR LF";
  return lines;
}

class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One folder per test process (CTest runs tests in parallel processes);
    // a death test's child process inherits its parent's through the
    // environment.
    if (!std::getenv("LOGGER_TEST_FOLDER"))
      setenv("LOGGER_TEST_FOLDER", ("logger_test_" + std::to_string(getpid())).c_str(), 1);
    folder_ = fs::path(TEST_BINARY_DIR) / std::getenv("LOGGER_TEST_FOLDER");
    // Removes what an earlier run with the same process id may have left, since some tests depend
    // on a file not being there.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The hook captures the fixture, so TearDown has to remove it before the fixture is destroyed.
    // The lock is needed because a report can come from the output thread.
    SetShowInformationHook([this](const std::string& text) {
      std::lock_guard<std::mutex> lock(informationLock_);
      information_.push_back(text);
    });
    logger_ = std::make_unique<TFFLogger>();
    logger_->SetName("Logger");
    logger_->OnLog = collector_.Handler();
  }
  void TearDown() override {
    // Waits for the queued lines first, while the handler and the file are still in place. The
    // folder is deleted last, when no logger is left to write into it.
    collector_.Flush(*logger_);
    logger_->SetLogToFile(false);
    logger_->SetLogFile("");
    logger_.reset();
    SetShowInformationHook(nullptr);
    fs::remove_all(folder_);
  }
  std::vector<std::string> Information() {
    std::lock_guard<std::mutex> lock(informationLock_);
    // Copied under the lock, so the caller can examine the result while further reports arrive.
    return information_;
  }

  fs::path folder_;
  TLogCollector collector_;
  std::unique_ptr<TFFLogger> logger_;
  std::mutex informationLock_;
  std::vector<std::string> information_;  // guarded by informationLock_
};

TEST_F(LoggerTest, LogFileIsAppendedToOrCreated) {
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file yet
  };
  for (const Case& c : {Case{"existing.log", "earlier line\r\n"}, Case{"missing.log", nullptr}}) {
    const fs::path path = folder_ / c.name;
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the logger opens the file.
    if (c.before) std::ofstream(path, std::ios::binary) << c.before;
    logger_->SetLogFile(path.string());
    logger_->SetLogToFile(true);
    logger_->Log(nullptr, llWarning, std::string("to ") + c.name);
    const std::vector<TLoggedLine> lines = collector_.Flush(*logger_);
    ASSERT_EQ(lines.size(), 1u);
    const std::string before = c.before ? c.before : "";
    // The marker line follows; the file holds the earlier text, our line, the marker.
    const std::string text = ReadFile(path);
    // Stops the test on a mismatch, so the substr below cannot start past the end of the text. For
    // a file that was missing, before is empty and this holds trivially.
    ASSERT_EQ(text.compare(0, before.size(), before), 0) << c.name;
    EXPECT_EQ(text.substr(before.size(), lines[0].Message.size() + 2), lines[0].Message + "\r\n");
    EXPECT_THAT(lines[0].Message, MatchesRegex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} "
                                               "\\[[0-9A-F]{8}\\]\\* \\[Warning\\] to .*\\.log"));
    // Switched off before the next round names another file.
    logger_->SetLogToFile(false);
  }
  EXPECT_TRUE(Information().empty());
}

TEST_F(LoggerTest, LogFileInAMissingFolderIsReportedOnceAndOnLogGoesOn) {
  logger_->SetLogFile((folder_ / "no such folder" / "x.log").string());
  logger_->SetLogToFile(true);
  logger_->Log(nullptr, llError, "first");
  // The failure on the first line has switched LogToFile off, so this line causes no second
  // report, yet it still reaches OnLog.
  logger_->Log(nullptr, llError, "second");
  EXPECT_THAT(TailsOf(collector_.Flush(*logger_)), ElementsAre("[Error] first", "[Error] second"));
  EXPECT_FALSE(logger_->LogToFile());
  const std::vector<std::string> information = Information();
  ASSERT_EQ(information.size(), 1u);
  EXPECT_THAT(information[0], HasSubstr("no such folder"));
  // Setting the switch again retries.
  fs::create_directories(folder_ / "no such folder");
  logger_->SetLogToFile(true);
  logger_->Log(nullptr, llError, "third");
  // The file is written before OnLog is called, so once the marker has arrived "third" is in the
  // file.
  collector_.Flush(*logger_);
  EXPECT_THAT(ReadFile(folder_ / "no such folder" / "x.log"), HasSubstr("[Error] third\r\n"));
}

TEST_F(LoggerTest, MainThreadEntriesCarryTheAsteriskAndOnLogRunsOnTheMainThread) {
  logger_->Log(nullptr, llInfo, "from main");
  int workerId = 0;
  std::thread([&] {
    workerId = CurrentThreadId();
    logger_->Log(nullptr, llInfo, "from worker");
  }).join();
  const std::vector<TLoggedLine> lines = collector_.Flush(*logger_);
  ASSERT_EQ(lines.size(), 2u);
  char mainTag[16], workerTag[16];
  std::snprintf(mainTag, sizeof mainTag, " [%08X]* ", static_cast<unsigned>(CurrentThreadId()));
  std::snprintf(workerTag, sizeof workerTag, " [%08X] ", static_cast<unsigned>(workerId));
  // Skips the twelve characters of "hh:nn:ss.zzz", the only part of the line that changes between
  // runs.
  EXPECT_EQ(lines[0].Message.substr(12), mainTag + std::string("[Info] from main"));
  EXPECT_EQ(lines[1].Message.substr(12), workerTag + std::string("[Info] from worker"));
  EXPECT_EQ(lines[1].ThreadId, workerId);
  // The second line was logged by a worker that has already ended; its handler call ran here,
  // while Flush was serving.
  EXPECT_TRUE(lines[0].OnMainThread && lines[1].OnMainThread);

  logger_->SetTriggerEventInMainThread(false);
  logger_->Log(nullptr, llInfo, "on the output thread");
  const std::vector<TLoggedLine> more = collector_.Flush(*logger_);
  ASSERT_EQ(more.size(), 1u);
  EXPECT_FALSE(more[0].OnMainThread);
}

TEST_F(LoggerTest, ComponentMessagesArriveWholeWithTheSendersPrefix) {
  TRIZovedi player;
  player.SetName("RIZovedi");
  // With its terminator, 2047 characters just fill 2048 bytes, 2048 is the first length that does
  // not fit, and 3000 is well beyond.
  for (size_t size : {size_t{2047}, size_t{2048}, size_t{3000}}) {
    const std::string message(size, 'm');
    logger_->Log(&player, llError, message);
    const std::vector<TLoggedLine> lines = collector_.Flush(*logger_);
    ASSERT_EQ(lines.size(), 1u) << size;
    EXPECT_EQ(AfterThreadId(lines[0].Message), "[TRIZovedi.RIZovedi] [Error] " + message);
    // The handler receives the component's own address, so player has to live until Flush has
    // returned.
    EXPECT_EQ(lines[0].Sender, &player);
    EXPECT_EQ(lines[0].Level, llError);
  }
  logger_->LogFmt(&player, llWarning, "%s has %d streams", "input", 3);
  logger_->Log(&player, llVerbose, "above the logger's level");
  EXPECT_THAT(TailsOf(collector_.Flush(*logger_)),
              ElementsAre("[TRIZovedi.RIZovedi] [Warning] input has 3 streams"));
}

TEST_F(LoggerTest, MultiLineMessageContinuesOnPhysicalLinesWithoutTimeOrPrefix) {
  const fs::path path = folder_ / "multi.log";
  logger_->SetLogFile(path.string());
  logger_->SetLogToFile(true);
  // Three different breaks, LF, CR LF and CR, give four physical lines. The sender is the logger
  // itself, so its prefix uses the name set in SetUp.
  logger_->Log(logger_.get(), llInfo, "first\nsecond\r\nthird\rfourth");
  collector_.Flush(*logger_);
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 5u);  // four, then the collector's marker
  EXPECT_THAT(lines[0], MatchesRegex("[0-9:.]{12} \\[[0-9A-F]{8}\\]\\* "
                                     "\\[TFFLogger\\.Logger\\] \\[Info\\] first"));
  EXPECT_EQ(lines[1], "second");
  EXPECT_EQ(lines[2], "third");
  EXPECT_EQ(lines[3], "fourth");
}

TEST_F(LoggerTest, OnlyOneLoggerButItReplacesTheInternalOne) {
  // Written out instead of using EXPECT_THROW because the text of the exception is checked as
  // well. The failed construction must leave logger_ as the current logger.
  try {
    TFFLogger second;
    ADD_FAILURE() << "a second logger was created";
  } catch (const std::logic_error& error) {
    EXPECT_STREQ(error.what(), "Allow creating only one instance of TFFLogger.");
  }
  EXPECT_EQ(GetLogger(), logger_.get());

  logger_.reset();
  TFFLogger* internal = GetLogger();
  EXPECT_TRUE(internal->AutoCreated());
  logger_ = std::make_unique<TFFLogger>();
  EXPECT_EQ(GetLogger(), logger_.get());
  // The internal logger still exists after being replaced, but it stays muted.
  EXPECT_TRUE(internal->Muted());
  // Without a handler the logger would be muted, and the marker that TearDown waits for would
  // never arrive.
  logger_->OnLog = collector_.Handler();
}

TEST_F(LoggerTest, MutedStateFollowsTheProperties) {
  struct Case {
    bool active, onLog, toFile;
    const char* file;
    bool muted;
  };
  // The logger is muted unless it is active and has somewhere to write: a handler, or the file
  // switch together with a file name. The third row has the switch but no name and therefore stays
  // muted.
  const Case cases[] = {
      {true, true, false, "", false},  {false, true, false, "", true},
      {true, false, true, "", true},   {true, false, true, "m.log", false},
      {false, false, true, "m.log", true},
  };
  for (const Case& c : cases) {
    logger_->SetLogToFile(c.toFile);
    // An empty name is passed on as empty; joined with the folder it would become a path and no
    // longer mean "no file".
    logger_->SetLogFile(c.file[0] ? (folder_ / c.file).string() : "");
    logger_->OnLog = c.onLog ? collector_.Handler() : TLogEvent();
    logger_->SetActive(c.active);
    EXPECT_EQ(logger_->Muted(), c.muted)
        << c.active << c.onLog << c.toFile << " '" << c.file << "'";
  }
  // Assigning OnLog alone mutes and unmutes an active logger.
  logger_->SetActive(true);
  logger_->SetLogToFile(false);
  logger_->OnLog = nullptr;
  EXPECT_TRUE(logger_->Muted());
  EXPECT_FALSE(logger_->OnLog.Assigned());
  logger_->OnLog = collector_.Handler();
  EXPECT_FALSE(logger_->Muted());
  EXPECT_TRUE(logger_->OnLog.Assigned());
  // Restores a state in which the marker logged by TearDown can be delivered.
  logger_->SetLogToFile(false);
  logger_->SetActive(true);
  logger_->OnLog = collector_.Handler();
}

TEST_F(LoggerTest, FailingHandlerIsReportedAndDeliveryGoesOn) {
  // Keeps the collector's state alive, so the lambda can pass on the messages it does not reject.
  auto good = collector_.Handler();
  logger_->SetTriggerEventInMainThread(false);
  logger_->OnLog = [good](const TFFBaseComponent* sender, int thread, TLogLevel level,
                           const std::string& message) {
    // The collector's marker does not contain "throw", so Flush still works with this handler.
    if (message.find("throw") != std::string::npos) throw std::runtime_error("handler failed");
    good(sender, thread, level, message);
  };
  logger_->Log(nullptr, llInfo, "throw");
  logger_->Log(nullptr, llInfo, "after");
  EXPECT_THAT(TailsOf(collector_.Flush(*logger_)), ElementsAre("[Info] after"));
  EXPECT_THAT(Information(), ElementsAre("handler failed"));
}

TEST_F(LoggerTest, SynchronousOutputDeliversOnThePushingThread) {
  SetSyncLogOutput(true);
  logger_->Log(nullptr, llInfo, "at once");
  // Read without Flush: under synchronous output Log returns only after the handler has run on
  // this thread.
  EXPECT_THAT(collector_.Tails(), ElementsAre("[Info] at once"));
  // A worker's line waits for the main thread. Meanwhile the main thread can
  // still log: the worker holds no logging lock while it waits.
  std::thread worker([&] { logger_->Log(nullptr, llInfo, "from a worker"); });
  while (PendingMainThreadCalls() == 0) std::this_thread::yield();
  logger_->Log(nullptr, llInfo, "main, while the worker waits");
  WaitWhileServing([&] { return collector_.Tails().size() == 3; }, 20000);
  // Joined only after its handler call has been served, because until then the worker waits for
  // this thread.
  worker.join();
  // The setting does not belong to the logger, so it would stay on for later tests.
  SetSyncLogOutput(false);
  EXPECT_THAT(TailsOf(collector_.Flush(*logger_)),
              ElementsAre("[Info] at once", "[Info] main, while the worker waits",
                          "[Info] from a worker"));
}

TEST_F(LoggerTest, LinesStillWaitingAtExitAreNotWrittenAndExitDoesNotHang) {
  // In this style the child starts the test program afresh and runs SetUp again. It uses the same
  // folder because the name comes from the inherited environment.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const fs::path path = folder_ / "exit.log";
  EXPECT_EXIT(
      {
        logger_->SetLogFile(path.string());
        logger_->SetLogToFile(true);
        // The output thread writes the first line, then waits for the main
        // thread to run OnLog, which it never does; the second line waits.
        logger_->Log(nullptr, llInfo, "written");
        logger_->Log(nullptr, llInfo, "still waiting");
        while (ReadFile(path).find("written") == std::string::npos) std::this_thread::yield();
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
  // The child leaves through std::exit without running TearDown, so its file is still there for
  // the parent to read.
  const std::vector<std::string> lines = FileLines(path);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_THAT(lines[0], ::testing::EndsWith("[Info] written"));
}

}  // namespace
